#pragma once

#include "lines/Colour.h"
#include "stream/Chunk.h"
#include "stream/RecordHeader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ravelin {

// One record as one fixed-width line:
//
//   columns  width  content
//   0-50     51     the 16 header bytes, "XX ", two spaces between groups of four
//   51-62    12     audio/video: " size=" + five hex digits + " "; others: spaces
//   63-69    7      kind label
//   70-72    3      " | "
//   73-133   61     audio/video: the payload window; others: spaces
//
// The payload window is the 19 chunk bytes from cursor - 3 to cursor + 15,
// the three bytes before the payload and its first sixteen, in groups of
// 3, 4, 4, 4 and 4. A position outside the chunk (or past the bytes the file
// delivered) shows "--": nothing outside the chunk is ever read.
inline constexpr std::size_t RecordLineWidth = 134;
inline constexpr std::size_t PayloadWindowBefore = 3;
inline constexpr std::size_t PayloadWindowAfter = 16;

// A character range of a line to colour once the line is in the text view.
// BackOffset counts from the end of the view's text after the line and its
// two-character line break were appended: always 136 - Start.
struct TColourSpan {
    int Start = 0;
    int Length = 0;
    int BackOffset = 0;
    TColour Colour;

    friend constexpr bool operator==(const TColourSpan&, const TColourSpan&) noexcept = default;
};

struct TRecordLine {
    std::array<char, RecordLineWidth> Chars{};
    std::array<TColourSpan, 4> SpanSlots{};
    std::size_t SpanCount = 0;

    std::string_view Text() const noexcept { return {Chars.data(), Chars.size()}; }
    // In the order in which they are applied.
    std::span<const TColourSpan> Spans() const noexcept
    {
        return std::span(SpanSlots).first(SpanCount);
    }
};

// The seven-character kind label and, for audio and video, its colour:
// "(aud-P)" audio subtype 3, "(audio)" other audio, "(vid-P)" video subtype 6,
// "(vid-H)" video subtype 7, "(video)" other video, "(0xTT) " for other types.
struct TRecordKind {
    std::array<char, 7> Label{};
    std::optional<TColour> Colour;

    std::string_view Text() const noexcept { return {Label.data(), Label.size()}; }
};

TRecordKind RecordKind(std::uint8_t type, std::uint8_t subtype) noexcept;

// Builds the line of one record. cursor is the payload cursor at this record
// (before its own size is added); validBytes is how much of the chunk holds
// real file bytes, ChunkSize for a whole chunk.
TRecordLine FormatRecordLine(const TRecordHeader& header, const TChunk& chunk, std::int64_t cursor,
                             std::size_t validBytes = ChunkSize) noexcept;

} // namespace ravelin
