/*
 * Puts into words why a run listed no record. EmptyViewText returns nothing when lines were
 * listed. When chunks were shown, it gives one reason per listed chunk from ChunkText and counts
 * the rest. Otherwise it reads the Count and Offset fields, calling chunksHeld only to say the
 * offset lies past the end. Last, it adds a note when the labels still show an earlier chunk.
 */
#include "EmptyView.h"

#include "base/IntegerText.h"
#include "stream/Chunk.h"

#include <algorithm>

namespace ravelin {
namespace {

// The tests run in order and the first that holds gives the text, so a master chunk with an
// oversized count is still called a master chunk.
std::string ChunkText(const TListedChunk& chunk, bool recorderCounts,
                      std::optional<std::int64_t> series3)
{
    const std::string number = std::to_string(chunk.Number);
    if (series3 && chunk.Number > *series3)
        return "Chunk " + number + " lies behind the Series 3 master chunk " +
               std::to_string(*series3) +
               ": it holds transport-stream fragments, not a record table, and is not judged "
               "(its first bytes read as the count " +
               std::to_string(chunk.RecordCount) + ").";
    // Compares as many of the chunk's first bytes as the signature holds.
    if (std::equal(MasterChunkSignature.begin(), MasterChunkSignature.end(),
                   chunk.FirstBytes.begin()))
        return "Chunk " + number +
               " is a master chunk: it holds the recording's index, not a record table (its "
               "first bytes read as the count " +
               std::to_string(chunk.RecordCount) +
               "). Offset 1 is the first media chunk of a recording.";
    // Said only while the listing reads bytes 0-1, and only when that reading is too large and
    // differs from the recorder's own count.
    if (chunk.RecordCount > MaxRecordCount && !recorderCounts &&
        chunk.RecorderCount != chunk.RecordCount)
        return "Chunk " + number +
               " counts its records in byte 0 alone, as the first recorders "
               "did (bit 7 of byte 3 is clear): the recorder wrote " +
               std::to_string(chunk.RecorderCount) +
               " records, while bytes 0-1, which the "
               "listing reads, make " +
               std::to_string(chunk.RecordCount) +
               ", more than a chunk holds. \"Record counts as the recorder wrote them\" in the "
               "listing's menu lists them.";
    if (chunk.RecordCount > MaxRecordCount)
        return "Chunk " + number + ": its record count " + std::to_string(chunk.RecordCount) +
               " is more than a chunk holds (" + std::to_string(MaxRecordCount) +
               "), so its table is too large to list. The chunk was overwritten.";
    if (chunk.RecordCount == 0)
        return "Chunk " + number + " holds no records.";
    return "Every record of chunk " + number + " (" + std::to_string(chunk.RecordCount) +
           ") was filtered out by the kinds checked and the Packet Size.";
}

} // namespace

std::string EmptyViewText(const TDisplaySettings& settings, const TListedRecords& listed,
                          std::optional<std::int64_t> labelsChunk,
                          const std::function<std::optional<std::int64_t>()>& chunksHeld,
                          std::optional<std::int64_t> series3)
{
    if (!listed.Lines().empty())
        return {};
    if (listed.ChunksShown() > 0) {
        std::string text;
        // Reasons stand one per line.
        for (const TListedChunk& chunk : listed.Chunks())
            text += (text.empty() ? "" : "\n") + ChunkText(chunk, listed.RecorderCounts(), series3);
        // With 12 chunks shown and 3 of them listed, a line is added for the other 9.
        const std::int64_t more =
            listed.ChunksShown() - static_cast<std::int64_t>(listed.Chunks().size());
        if (more > 0)
            text +=
                "\n... and " + std::to_string(more) + " more chunks, none with a record listed.";
        return text;
    }

    std::int32_t offset = 0;
    std::int32_t count = 0;
    std::string text;
    // A Count that parses but is 0 or less reads nothing, and the Offset is then not looked at.
    if (TryStrToInt(settings.CountText, count) && count <= 0) {
        text = "Count is " + std::to_string(count) + ": no chunk was read.";
    } else if (TryStrToInt(settings.OffsetText, offset)) {
        // A negative Offset is read from chunk 0.
        const std::int64_t first = std::max(offset, 0);
        // chunksHeld runs only here; a file holding 5 chunks reads "chunks (0 to 4).", and one
        // holding 1 reads "chunk (0).".
        if (const auto held = chunksHeld(); held && first >= *held)
            text = "Chunk " + std::to_string(first) + " is past the end: the file holds " +
                   std::to_string(*held) +
                   (*held == 1   ? " chunk (0)."
                    : *held == 0 ? " chunks."
                                 : " chunks (0 to " + std::to_string(*held - 1) + ").");
    }
    if (text.empty())
        text = "No chunk was read.";
    if (labelsChunk)
        text += " The labels still show chunk " + std::to_string(*labelsChunk) +
                ", from an earlier run.";
    return text;
}

} // namespace ravelin
