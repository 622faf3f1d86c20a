#pragma once

#include "stream/PageFetch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ravelin {

// The reads ahead of a quick walk: each chunk's first page, which holds its
// record table or most of it, up to Depth() of them in flight at once, in
// slots by chunk index, each read into a page of its own. The walk takes
// its chunks in turn; once it has taken half of those in flight, the reads
// of as many more are started, so that one system call hands the kernel
// many.
//
// A slot's read is finished before the slot is started again: the fetch
// writes into the slot's page until then. Where the fetch's way of reading
// is refused after it began (a sandbox that lets an io_uring be set up but
// refuses its system calls), the reads in flight are finished and the next
// ones are made the next way (FallbackFetchKind), with the same answer.
class TTableReads {
public:
    static constexpr std::size_t PageBytes = 4096;

    // Where a chunk's first page lies in the file, and how many of its bytes
    // the file is known to hold. OnePiece: the page lies in one run of the
    // file, so one read brings it (an archive's chunk may lie across two of
    // its members, and is then read when it is wanted).
    struct TPlace {
        std::int64_t FileOffset = 0;
        std::size_t Length = 0;
        bool OnePiece = true;
    };
    // The place of chunk `index`'s first page; none past the end the file is
    // known to reach, where reading ahead stops until it is known to reach
    // further.
    using TPlaces = std::function<std::optional<TPlace>(std::int64_t index)>;

    // What the read of a chunk's first page brought, and how many bytes it
    // asked for (fewer than the walk may want now, where the file has grown
    // since). Stopped: the wait was ended with the read still in flight.
    struct TTaken {
        TFetched Read;
        std::size_t Asked = 0;
        bool Stopped = false;
    };

    // fd: the open file, which outlives this; fallback fetches read it too.
    TTableReads(int fd, std::unique_ptr<TPageFetch> fetch, TPlaces places);
    TTableReads(const TTableReads&) = delete;
    TTableReads& operator=(const TTableReads&) = delete;
    ~TTableReads();

    // The way the reads are made now.
    TFetchKind Kind() const noexcept { return fetch_->Kind(); }
    std::size_t Depth() const noexcept { return slots_.size(); }

    // Chunk `index`'s first page: its read's result, and as much of it as
    // fits copied into `into`. A chunk asked out of turn starts the reads
    // afresh from it. None where no read of it was made (it lay across two
    // runs of the file, or past the end known when its turn came): the caller
    // reads it itself. keepWaiting is asked between slices of a wait.
    std::optional<TTaken> Take(std::int64_t index, std::span<std::uint8_t> into,
                               const TKeepWaiting& keepWaiting);
    // What the read of chunk `index`'s first page brought, waited for; the
    // page stays for Take. None as for Take, and for a chunk not about to be
    // taken.
    std::optional<TTaken> Peek(std::int64_t index, const TKeepWaiting& keepWaiting);

private:
    enum class TState : std::uint8_t { Free, InFlight, Done };
    struct TSlot {
        std::int64_t Index = -1; // the chunk whose page it holds or awaits
        std::size_t Length = 0;  // of the read
        TState State = TState::Free;
        TFetched Result;
    };
    struct alignas(PageBytes) TPage {
        std::array<std::uint8_t, PageBytes> Bytes{};
    };

    std::size_t SlotOf(std::int64_t index) const noexcept
    {
        return static_cast<std::size_t>(index) % slots_.size();
    }
    // Starts the reads of the chunks from queued_ up to `end`.
    void QueueUpTo(std::int64_t end);
    void StartSlot(std::size_t slot, std::int64_t index, const TPlace& place);
    // Waits for a slot's read; false when keepWaiting said stop first.
    bool FinishSlot(std::size_t slot, const TKeepWaiting& keepWaiting);
    // The slot that holds chunk index's read, made or in flight.
    TSlot* Holding(std::int64_t index) noexcept;
    // Finishes every read in flight and forgets them all.
    void Drain();
    // Moves to the next way of reading where this one was refused.
    void FallBackWhereRefused();

    int fd_;
    TPlaces places_;
    std::vector<TSlot> slots_;
    // A page for each slot: 256 KiB for the 64 of a walk alone. Declared
    // before the fetch that reads into them, so that it goes first.
    std::vector<TPage> pages_;
    std::unique_ptr<TPageFetch> fetch_;
    std::int64_t queued_ = 0; // the next chunk whose read is to be started
};

} // namespace ravelin
