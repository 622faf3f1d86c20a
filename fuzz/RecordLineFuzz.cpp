// One record line from an arbitrary chunk, cursor and delivered length: the
// line is always 134 characters, its spans stay inside the line and its line
// break, and nothing outside the chunk is read (the sanitizers watch that).
#include "fuzz/FuzzTarget.h"

#include "lines/RecordLine.h"
#include "stream/RecordHeader.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ravelin;
    if (size < 8)
        return 0;
    // Bytes 0-3: the cursor; bytes 4-7: the delivered length; the rest is the chunk.
    const std::int64_t cursor = static_cast<std::int32_t>(data[0] | data[1] << 8 | data[2] << 16 |
                                                          std::uint32_t{data[3]} << 24);
    const std::size_t delivered =
        (data[4] | data[5] << 8 | std::size_t{data[6]} << 16 | std::size_t{data[7]} << 24) %
        (ChunkSize + 1);
    auto chunk = std::make_unique<TChunk>();
    std::copy_n(data + 8, std::min(size - 8, ChunkSize), chunk->begin());

    const std::size_t records = std::min<std::size_t>(RecordCount(*chunk), 64);
    for (std::size_t index = 0; index < records; ++index) {
        const TRecordLine line =
            FormatRecordLine(DecodeRecordHeader(*chunk, index), *chunk,
                             cursor + static_cast<std::int64_t>(index), delivered);
        if (line.Text().size() != RecordLineWidth)
            std::abort();
        for (const TColourSpan& span : line.Spans())
            if (span.Start < 0 || span.Length <= 0 || span.Start + span.Length > 136 ||
                span.BackOffset != 136 - span.Start)
                std::abort();
    }
    return 0;
}
