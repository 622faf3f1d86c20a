// The reads ahead of a quick walk, against a fetch that holds each read
// open until it is finished, as a slow disk or a hung file system would:
// a slot started again before its read finished, or a page taken before
// its read landed, shows as a wrong byte or a failure here.

#include "stream/TableReads.h"

#include "fuzz/HeldFetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace ravelin::test {
namespace {

constexpr std::size_t Page = TTableReads::PageBytes;
constexpr std::int64_t ChunkStride = 0x20000;

// A file in memory whose chunk k's first page is filled with k + 1.
std::vector<std::uint8_t> Pages(std::int64_t chunks)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(chunks * ChunkStride));
    for (std::int64_t k = 0; k < chunks; ++k)
        std::fill_n(bytes.begin() + k * ChunkStride, Page, static_cast<std::uint8_t>(k + 1));
    return bytes;
}

// A fetch that lands each read only when it is finished; a broken rule
// fails the test.
std::unique_ptr<fuzz::THeldFetch> HeldFetch(const std::vector<std::uint8_t>& file,
                                            std::size_t depth)
{
    return std::make_unique<fuzz::THeldFetch>(file, depth, [](const char* what, std::size_t slot) {
        ADD_FAILURE() << what << ": slot " << slot;
    });
}

// Each chunk's first page at 131072 * k, as long as `length(k)` says.
TTableReads::TPlaces Places(std::int64_t chunks,
                            const std::function<std::size_t(std::int64_t)>& length)
{
    return [chunks, length](std::int64_t index) -> std::optional<TTableReads::TPlace> {
        if (index >= chunks)
            return std::nullopt;
        return TTableReads::TPlace{index * ChunkStride, length(index), true};
    };
}

// Takes chunk `index` and checks what came: `asked` bytes, or as many as
// the read was started for.
void ExpectPage(TTableReads& reads, std::int64_t index, std::optional<std::size_t> expected = Page)
{
    std::vector<std::uint8_t> page(Page, 0xEE);
    const auto taken = reads.Take(index, page, {});
    ASSERT_TRUE(taken) << "chunk " << index;
    const std::size_t asked = expected.value_or(taken->Asked);
    EXPECT_FALSE(taken->Stopped);
    EXPECT_EQ(taken->Asked, asked);
    EXPECT_EQ(taken->Read.Done, asked);
    EXPECT_TRUE(std::all_of(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(asked),
                            [&](std::uint8_t b) { return b == index + 1; }))
        << "chunk " << index;
}

TEST(TableReads, ARingShallowerThanTheWalkWrapsRoundWithEveryPageRight)
{
    const auto file = Pages(40);
    auto fetch = HeldFetch(file, 4);
    fuzz::THeldFetch& fake = *fetch;
    TTableReads reads(-1, std::move(fetch), Places(40, [](std::int64_t) { return Page; }));
    for (std::int64_t k = 0; k < 40; ++k) {
        ExpectPage(reads, k);
        // The next one is already on its way.
        if (k + 1 < 40) {
            EXPECT_TRUE(reads.Peek(k + 1, {}));
        }
    }
    EXPECT_EQ(fake.Starts, 40U);
    EXPECT_EQ(fake.InFlightMost, 4U);
}

// A page asked for while the file was shorter (the last chunk known, still
// being written) is taken as it was read, and its slot only comes round
// again once that read is finished.
TEST(TableReads, APageAskedForWhileTheFileWasShorterIsFinishedFirst)
{
    const auto file = Pages(40);
    auto fetch = HeldFetch(file, 4);
    fuzz::THeldFetch& fake = *fetch;
    std::int64_t known = 2;
    std::vector<std::size_t> asked(40);
    TTableReads reads(-1, std::move(fetch),
                      [&](std::int64_t index) -> std::optional<TTableReads::TPlace> {
                          if (index >= known)
                              return std::nullopt;
                          const std::size_t length = index + 1 == known ? 1000 : Page;
                          asked[static_cast<std::size_t>(index)] = length;
                          return TTableReads::TPlace{index * ChunkStride, length, true};
                      });
    for (std::int64_t k = 0; k < 40; ++k) {
        ExpectPage(reads, k, std::nullopt);
        known = std::min<std::int64_t>(40, 2 + 2 * k);
    }
    EXPECT_EQ(fake.Finishes, fake.Starts);
    EXPECT_GE(std::count(asked.begin(), asked.end(), 1000), 3);
    EXPECT_GT(std::count(asked.begin(), asked.end(), Page), 5);
}

// A chunk taken out of turn starts the reads afresh from it; one passed over
// (the walk went on past it) has its read finished before its slot is
// started again.
TEST(TableReads, AChunkOutOfTurnOrPassedOverLeavesNoReadBehind)
{
    const auto file = Pages(40);
    TTableReads reads(-1, HeldFetch(file, 4), Places(40, [](std::int64_t) { return Page; }));
    for (const std::int64_t k : {0, 2, 3, 4, 30, 31, 5, 6, 7, 8, 9, 39, 2})
        ExpectPage(reads, k);
}

// Refused after five reads, the fetch's reads in flight are finished and the
// rest come the next way (here from the file on disk), with the same bytes.
TEST(TableReads, ARefusedFetchGivesWayToTheNextWithTheSameBytes)
{
    const auto file = Pages(40);
    const int fd = ::memfd_create("pages", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    auto fetch = HeldFetch(file, 4);
    fetch->RefusedAfter = 5;
    TTableReads reads(fd, std::move(fetch), Places(40, [](std::int64_t) { return Page; }));
    EXPECT_EQ(reads.Kind(), TFetchKind::Uring);
    for (std::int64_t k = 0; k < 40; ++k)
        ExpectPage(reads, k);
    EXPECT_EQ(reads.Kind(), TFetchKind::Threads);
    ::close(fd);
}

TEST(TableReads, AStopEndsTheWaitForAReadThatDoesNotCome)
{
    const auto file = Pages(4);
    auto fetch = HeldFetch(file, 4);
    fetch->Hang = true;
    TTableReads reads(-1, std::move(fetch), Places(4, [](std::int64_t) { return Page; }));
    std::vector<std::uint8_t> page(Page);
    int asked = 0;
    const auto taken = reads.Take(0, page, [&] { return ++asked < 3; });
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->Stopped);
    EXPECT_EQ(asked, 3);
}

// Chunks past the end known, or lying across two runs of the file, are not
// read ahead: the caller reads them.
TEST(TableReads, APageNotReadAheadIsLeftToTheCaller)
{
    const auto file = Pages(8);
    auto fetch = HeldFetch(file, 4);
    TTableReads reads(-1, std::move(fetch), [](std::int64_t index) {
        return index >= 6
                   ? std::nullopt
                   : std::optional(TTableReads::TPlace{index * ChunkStride, Page, index != 2});
    });
    std::vector<std::uint8_t> page(Page);
    for (std::int64_t k = 0; k < 8; ++k)
        EXPECT_EQ(reads.Take(k, page, {}).has_value(), k != 2 && k < 6) << "chunk " << k;
}

} // namespace
} // namespace ravelin::test
