#pragma once

// A fetch for the table reads' tests and fuzz target that holds each read
// open until it is finished, as a slow disk or a hung file system would,
// and lands its bytes only then: a slot started again before its read was
// finished, or one finished that was never started, is reported as broken.
// It may refuse itself after some reads, as a sandbox refuses io_uring's
// calls mid-walk, and it may hang until the wait for it is given up.

#include "stream/PageFetch.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace ravelin::fuzz {

class THeldFetch final : public TPageFetch {
public:
    using TBroken = std::function<void(const char* what, std::size_t slot)>;

    // file: what every read is served from; it outlives the fetch.
    THeldFetch(std::span<const std::uint8_t> file, std::size_t depth, TBroken broken,
               TFetchKind kind = TFetchKind::Uring)
        : file_(file), slots_(depth), broken_(std::move(broken)), kind_(kind)
    {
    }

    TFetchKind Kind() const noexcept override { return kind_; }
    std::size_t Depth() const noexcept override { return slots_.size(); }
    void Start(std::size_t slot, std::int64_t fileOffset, std::span<std::uint8_t> into) override
    {
        if (slots_[slot].Started)
            broken_("a slot started again before its read finished", slot);
        slots_[slot] = {true, fileOffset, into};
        ++Starts;
        const auto inFlight = static_cast<std::size_t>(std::count_if(
            slots_.begin(), slots_.end(), [](const TSlot& one) { return one.Started; }));
        InFlightMost = std::max(InFlightMost, inFlight);
    }
    std::optional<TFetched> Finish(std::size_t slot, const TKeepWaiting& keepWaiting) override
    {
        TSlot& entry = slots_[slot];
        if (!entry.Started)
            broken_("a slot finished that was never started", slot);
        if (Hang) {
            while (!keepWaiting || keepWaiting()) {
            }
            return std::nullopt;
        }
        entry.Started = false;
        ++Finishes;
        const auto from = static_cast<std::size_t>(
            std::clamp<std::int64_t>(entry.Offset, 0, static_cast<std::int64_t>(file_.size())));
        const std::size_t count = std::min(entry.Into.size(), file_.size() - from);
        std::copy_n(file_.begin() + static_cast<std::ptrdiff_t>(from), count, entry.Into.begin());
        return TFetched{count, 0};
    }
    int Refused() const noexcept override { return Finishes >= RefusedAfter ? EPERM : 0; }

    std::size_t Starts = 0;
    std::size_t Finishes = 0;
    std::size_t InFlightMost = 0;
    // Refused once this many reads were finished.
    std::size_t RefusedAfter = ~std::size_t{0};
    bool Hang = false;

private:
    struct TSlot {
        bool Started = false;
        std::int64_t Offset = 0;
        std::span<std::uint8_t> Into;
    };
    std::span<const std::uint8_t> file_;
    std::vector<TSlot> slots_;
    TBroken broken_;
    TFetchKind kind_;
};

} // namespace ravelin::fuzz
