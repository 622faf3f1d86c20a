#include "TableReads.h"

#include <algorithm>
#include <utility>

namespace ravelin {

TTableReads::TTableReads(int fd, std::unique_ptr<TPageFetch> fetch, TPlaces places)
    : fd_(fd), places_(std::move(places)), slots_(std::max<std::size_t>(fetch->Depth(), 1)),
      pages_(slots_.size()), fetch_(std::move(fetch))
{
}

TTableReads::~TTableReads()
{
    // The fetch waits for, or cancels, what it still reads into the pages.
    fetch_.reset();
}

std::optional<TTableReads::TTaken>
TTableReads::Take(std::int64_t index, std::span<std::uint8_t> into, const TKeepWaiting& keepWaiting)
{
    const auto depth = static_cast<std::int64_t>(slots_.size());
    // The walk asks for its chunks in turn; any other order starts afresh.
    if (index < queued_ - depth || index > queued_) {
        Drain();
        queued_ = index;
    }
    // Refilled once half the pages are taken, so that one system call hands
    // the kernel many reads: of a file in the page cache, each takes less
    // time than the call.
    if (queued_ - index <= depth / 2)
        QueueUpTo(index + depth);
    TSlot* slot = Holding(index);
    if (!slot)
        return std::nullopt;
    const std::size_t at = SlotOf(index);
    if (slot->State == TState::InFlight && !FinishSlot(at, keepWaiting))
        return TTaken{{}, slot->Length, true};
    const TTaken taken{slot->Result, slot->Length, false};
    const std::size_t copied = std::min(taken.Read.Done, into.size());
    std::copy_n(pages_[at].Bytes.begin(), copied, into.begin());
    *slot = TSlot{};
    FallBackWhereRefused();
    return taken;
}

std::optional<TTableReads::TTaken> TTableReads::Peek(std::int64_t index,
                                                     const TKeepWaiting& keepWaiting)
{
    const auto depth = static_cast<std::int64_t>(slots_.size());
    if (index < queued_ - depth || index > queued_)
        return std::nullopt;
    if (index == queued_)
        QueueUpTo(index + 1);
    TSlot* slot = Holding(index);
    if (!slot)
        return std::nullopt;
    if (slot->State == TState::InFlight && !FinishSlot(SlotOf(index), keepWaiting))
        return TTaken{{}, slot->Length, true};
    const TTaken taken{slot->Result, slot->Length, false};
    FallBackWhereRefused();
    return taken;
}

void TTableReads::QueueUpTo(std::int64_t end)
{
    for (; queued_ < end; ++queued_) {
        const std::optional<TPlace> place = places_(queued_);
        if (!place)
            return;
        StartSlot(SlotOf(queued_), queued_, *place);
    }
}

void TTableReads::StartSlot(std::size_t slot, std::int64_t index, const TPlace& place)
{
    TSlot& entry = slots_[slot];
    // A slot comes round again once its chunk was taken, or passed over by
    // a walk that went on past it. Were it still read into, starting it
    // again would let the old read land on the new one's page, and its
    // completion stand for the new read's: a read passed over is finished
    // first, and its page let go.
    if (entry.State == TState::InFlight)
        FinishSlot(slot, {});
    entry = TSlot{};
    entry.Index = index;
    entry.Length = std::min(place.Length, PageBytes);
    if (!place.OnePiece || entry.Length == 0)
        return;
    entry.State = TState::InFlight;
    fetch_->Start(slot, place.FileOffset, std::span(pages_[slot].Bytes).first(entry.Length));
}

bool TTableReads::FinishSlot(std::size_t slot, const TKeepWaiting& keepWaiting)
{
    TSlot& entry = slots_[slot];
    const std::optional<TFetched> read = fetch_->Finish(slot, keepWaiting);
    if (!read)
        return false;
    entry.Result = *read;
    entry.State = TState::Done;
    return true;
}

TTableReads::TSlot* TTableReads::Holding(std::int64_t index) noexcept
{
    TSlot& slot = slots_[SlotOf(index)];
    return slot.Index == index && slot.State != TState::Free ? &slot : nullptr;
}

void TTableReads::Drain()
{
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        if (slots_[slot].State == TState::InFlight)
            FinishSlot(slot, {});
        slots_[slot] = TSlot{};
    }
}

void TTableReads::FallBackWhereRefused()
{
    if (fetch_->Refused() == 0)
        return;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot)
        if (slots_[slot].State == TState::InFlight)
            FinishSlot(slot, {});
    fetch_ = MakePageFetch(fd_, slots_.size(), FallbackFetchKind(fetch_->Kind()));
}

} // namespace ravelin
