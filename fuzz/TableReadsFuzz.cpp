// The reads ahead of a quick walk (TTableReads), driven in any order a walk
// could take: its chunks in turn, a look at the next one, a chunk out of
// turn, the file's known end moving (a recording growing, a file cut), and
// a fetch that refuses itself after some reads and gives way to real
// reads of the same file. Every page taken holds the file's bytes, and the
// fetch never sees a slot started again before its read finished.
//   byte 0, bits 0-5: how many reads in flight, less one
//   byte 0, bit 6:    the fetch stands for a polled ring (else a plain one)
//   byte 1:           refused after this many reads (0: never)
//   byte 2:           the chunks the file is first known to hold, modulo 48, plus one
//   then a byte an operation, bits 0-1 what and bits 2-7 n:
//     0 take the next chunk in turn, 1 look at the one after it, 2 take
//     chunk n, 3 the file is known to end 64 * n bytes into chunk n % 48
#include "fuzz/FuzzTarget.h"
#include "fuzz/HeldFetch.h"

#include "base/WriteAll.h"
#include "stream/TableReads.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace ravelin;

constexpr std::int64_t Chunks = 48;
// Pages two apart: the reads ahead know nothing of chunks but where pages lie.
constexpr std::int64_t Stride = 2 * static_cast<std::int64_t>(TTableReads::PageBytes);
constexpr std::size_t Page = TTableReads::PageBytes;

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

// Chunk k's first page: bytes that differ from chunk to chunk and within it.
std::uint8_t FileByte(std::int64_t at)
{
    return static_cast<std::uint8_t>((at / Stride) * 7 + (at % Stride) * 13 + 1);
}

} // namespace

std::size_t ravelin::fuzz::RunFuzzInput(std::span<const std::uint8_t> data)
{
    if (data.size() < 3)
        return 0;
    // The file in memory and as a file, the first page of each chunk given.
    std::vector<std::uint8_t> file(static_cast<std::size_t>(Chunks * Stride));
    for (std::int64_t k = 0; k < Chunks; ++k)
        for (std::size_t i = 0; i < Page; ++i)
            file[static_cast<std::size_t>(k * Stride) + i] =
                FileByte(k * Stride + static_cast<std::int64_t>(i));
    const int fd = ::memfd_create("pages", MFD_CLOEXEC);
    Require(fd >= 0 && ::ftruncate(fd, static_cast<off_t>(file.size())) == 0);
    for (std::int64_t k = 0; k < Chunks; ++k)
        Require(::pwrite(fd, file.data() + k * Stride, Page, static_cast<off_t>(k * Stride)) ==
                static_cast<ssize_t>(Page));

    const std::size_t depth = std::size_t{1} + (data[0] & 63);
    const TFetchKind kind = (data[0] & 0x40) != 0 ? TFetchKind::UringPolled : TFetchKind::Uring;
    auto held = std::make_unique<THeldFetch>(
        file, depth, [](const char*, std::size_t) { std::abort(); }, kind);
    if (data[1] != 0)
        held->RefusedAfter = data[1];
    std::int64_t known = (data[2] % Chunks + 1) * Stride;
    std::size_t work = 0;
    {
        TTableReads reads(
            fd, std::move(held), [&](std::int64_t index) -> std::optional<TTableReads::TPlace> {
                const std::int64_t at = index * Stride;
                if (index < 0 || at >= known)
                    return std::nullopt;
                return TTableReads::TPlace{
                    at, static_cast<std::size_t>(std::min<std::int64_t>(Page, known - at)), true};
            });

        std::int64_t next = 0;
        std::vector<std::uint8_t> page(Page);
        const auto take = [&](std::int64_t index) {
            const std::int64_t at = index * Stride;
            const std::size_t wanted =
                static_cast<std::size_t>(std::clamp<std::int64_t>(known - at, 0, Page));
            const auto taken = reads.Take(index, std::span(page).first(wanted), {});
            next = index + 1;
            if (!taken)
                return;
            // What the read asked for the file held, and every byte of it that
            // was wanted came as the file has it.
            Require(!taken->Stopped && taken->Read.Error == 0 && taken->Read.Done == taken->Asked);
            const std::size_t copied = std::min(taken->Read.Done, wanted);
            for (std::size_t i = 0; i < copied; ++i)
                Require(page[i] == FileByte(at + static_cast<std::int64_t>(i)));
            ++work;
        };
        for (const std::uint8_t op : data.subspan(3)) {
            const int n = op >> 2;
            switch (op & 3) {
            case 0: take(next); break;
            case 1:
                if (const auto peeked = reads.Peek(next, {}))
                    Require(!peeked->Stopped && peeked->Read.Done == peeked->Asked);
                break;
            case 2: take(n % Chunks); break;
            case 3: known = (n % Chunks) * Stride + 64 * std::int64_t{n}; break;
            }
        }
        // Refused, it read the rest the next way.
        if (data[1] != 0 && work > data[1])
            Require(reads.Kind() != kind);
    }
    ::close(fd);
    return work;
}
