// Record lines from arbitrary chunks, cursors and delivered lengths: each
// line is always 134 characters, its spans stay inside the line and its line
// break, its window facts agree with its text, and nothing outside the chunk
// is read (the sanitizers watch that).
#include "fuzz/FuzzTarget.h"
#include "fuzz/StreamInputs.h"

#include "base/HexText.h"
#include "lines/RecordLine.h"
#include "stream/RecordHeader.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>

namespace {

using namespace ravelin;

// The line shows each present window byte in hex and "--" for the others.
bool WindowAgreesWithText(const TRecordLine& line)
{
    for (std::size_t j = 0; j < PayloadWindowBytes; ++j) {
        const auto text =
            line.Text().substr(static_cast<std::size_t>(WindowByteColumn(static_cast<int>(j))), 2);
        const auto digits = Hex2(line.Window.Bytes[j]);
        if (line.Window.Has(j) ? text != std::string_view(digits.data(), 2) : text != "--")
            return false;
    }
    return true;
}

} // namespace

std::size_t ravelin::fuzz::RunFuzzInput(std::span<const std::uint8_t> data)
{
    if (data.size() < RecordLineHeaderSize + RecordTableOffset)
        return 0;
    const TRecordLineFrame frame = RecordLineFrame(data.first<RecordLineHeaderSize>());
    const auto stream = data.subspan(RecordLineHeaderSize);

    std::size_t work = 0;
    auto chunk = std::make_unique<TChunk>();
    for (std::size_t at = 0; at < stream.size() && at < 4 * ChunkSize; at += ChunkSize) {
        const auto bytes = stream.subspan(at, std::min(ChunkSize, stream.size() - at));
        chunk->fill(0);
        std::copy(bytes.begin(), bytes.end(), chunk->begin());

        // A short last chunk delivers no more than it holds.
        const std::size_t delivered = std::min(frame.Delivered, bytes.size());
        const std::uint32_t count = RecordCount(*chunk);
        std::int64_t cursor = FirstPayloadOffset(count) + frame.CursorShift;
        const std::size_t records = std::min<std::size_t>(count, 64);
        for (std::size_t index = 0; index < records; ++index) {
            const TRecordHeader header = DecodeRecordHeader(*chunk, index);
            const TRecordLine line = FormatRecordLine(header, *chunk, cursor, delivered);
            if (line.Text().size() != RecordLineWidth || line.Size != header.Size)
                std::abort();
            if (IsAudioOrVideo(header.Type) && !WindowAgreesWithText(line))
                std::abort();
            // Inside the line; only a span that reaches its end goes on over the break.
            constexpr int Width = static_cast<int>(RecordLineWidth);
            for (const TColourSpan& span : line.Spans())
                if (span.Start < 0 || span.Length <= 0 || span.Start + span.Length > Width ||
                    (span.OverLineBreak && span.Start + span.Length != Width))
                    std::abort();
            work += static_cast<std::size_t>(std::popcount(line.Window.Present));
            if (IsAudioOrVideo(header.Type))
                cursor += header.Size;
        }
    }
    return work;
}
