#pragma once

#include "lines/Colour.h"
#include "lines/LineColumns.h"
#include "lines/RecordKind.h"
#include "stream/Chunk.h"
#include "stream/RecordHeader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ravelin {

// A character range of a line to colour once the line is in the text view:
// Length characters from column Start, and, where OverLineBreak says so, the
// line break the view puts after the line too (such a span runs to the end of
// the line).
struct TColourSpan {
    int Start = 0;
    int Length = 0;
    TColour Colour;
    bool OverLineBreak = false;

    friend constexpr bool operator==(const TColourSpan&, const TColourSpan&) noexcept = default;
};

// The 19 chunk bytes around the start of an audio or video record's payload
// (cursor - 3 to cursor + 15), and which of them lie inside the bytes of the
// chunk the file delivered: a position outside shows "--" in the line, and
// nothing outside the chunk is ever read. Other records have no window.
struct TPayloadWindow {
    std::array<std::uint8_t, PayloadWindowBytes> Bytes{}; // 0 where absent
    std::uint32_t Present = 0;                            // bit j: byte j lies inside

    bool Has(std::size_t j) const noexcept { return (Present >> j) & 1; }
    // The bytes from the cursor on: the first of the payload.
    static constexpr std::size_t PayloadStart = PayloadWindowBefore;
};

// One record as one fixed-width line (the layout is in LineColumns.h), with
// the facts it was made from, so that other renderings need not read the
// text back.
struct TRecordLine {
    // Not zeroed first: the formatter writes every character, and only the
    // first SpanCount slots hold spans.
    std::array<char, RecordLineWidth> Chars;
    std::array<TColourSpan, 4> SpanSlots;
    std::size_t SpanCount = 0;
    TRecordKind Kind;
    std::uint32_t Size = 0; // the header's size, shown for audio and video
    TPayloadWindow Window;  // audio and video only

    std::string_view Text() const noexcept { return {Chars.data(), Chars.size()}; }
    // In the order in which they are applied.
    std::span<const TColourSpan> Spans() const noexcept
    {
        return std::span(SpanSlots).first(SpanCount);
    }
};

// Builds the line of one record. cursor is the payload cursor at this record
// (before its own size is added); validBytes is how much of the chunk holds
// real file bytes, ChunkSize for a whole chunk.
TRecordLine FormatRecordLine(const TRecordHeader& header, const TChunk& chunk, std::int64_t cursor,
                             std::size_t validBytes = ChunkSize) noexcept;

} // namespace ravelin
