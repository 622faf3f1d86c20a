/*
 * Finds what a byte of a recording file is within its chunk. LocateFileByte turns the file offset
 * into a chunk number and an offset in that chunk, reads that one chunk through a run stream, and
 * takes its record count either as the recorder wrote it or from the count field. LocateByte then
 * tests the byte's place in a fixed order: past the delivered bytes, the count field, a table too
 * large to list, a record header, an audio or video payload, and otherwise padding.
 */
#include "ByteLocation.h"

#include "analysis/StreamEnds.h"
#include "run/RunStream.h"
#include "stream/RecordHeader.h"
#include "stream/RecordTypes.h"

#include <string>

namespace ravelin {

TByteLocation LocateByte(const TChunk& chunk, std::size_t delivered, std::int64_t inChunk,
                         std::uint32_t recordCount) noexcept
{
    // This test comes first, so a chunk the file holds only in part never places a byte it did not
    // deliver.
    if (inChunk < 0 || inChunk >= static_cast<std::int64_t>(delivered))
        return {TBytePlace::PastTheEnd};
    if (inChunk < static_cast<std::int64_t>(RecordTableOffset))
        return {TBytePlace::Count};
    if (recordCount > MaxRecordCount)
        return {TBytePlace::TableTooLarge};
    // The header span is sized from the records the delivered bytes can list, not from recordCount
    // alone.
    const std::size_t records = ListableRecords(recordCount, delivered);
    const auto tableEnd = static_cast<std::int64_t>(RecordHeaderOffset(records));
    // Header index is the distance into the table divided by the header size, so byte
    // RecordTableOffset + 2 * RecordHeaderSize + 3 lies in header 2.
    if (inChunk < tableEnd)
        return {TBytePlace::Header,
                static_cast<std::size_t>(inChunk - static_cast<std::int64_t>(RecordTableOffset)) /
                    RecordHeaderSize};
    // The payloads of the audio and video records follow the table back to
    // back; the others' are not located.
    std::int64_t cursor = FirstPayloadOffset(recordCount);
    for (std::size_t index = 0; index < records; ++index) {
        const TRecordHeader header = DecodeRecordHeader(chunk, index);
        // Other records' payloads do not advance the cursor, so bytes a located payload does not
        // cover fall through to Padding.
        if (!IsAudioOrVideo(header.Type))
            continue;
        // Each range is half-open: cursor is the payload's first byte and cursor + Size is its
        // first byte past.
        if (inChunk >= cursor && inChunk < cursor + std::int64_t{header.Size})
            return {TBytePlace::Payload, index};
        cursor += header.Size;
    }
    return {TBytePlace::Padding};
}

std::optional<TFileByte> LocateFileByte(std::string_view fileName, std::int64_t fileOffset,
                                        bool recorderCount)
{
    const auto byte = StreamByteAtFileOffset(fileName, fileOffset);
    if (!byte)
        return std::nullopt;
    // Opens the stream at the chunk's number, given as text, for a single chunk and with no
    // progress hook.
    const auto stream =
        TRunStream::Open({fileName}, std::to_string(byte->Chunk), nullptr, std::int64_t{1}).Stream;
    if (!stream)
        return std::nullopt;
    const TQueuedChunk read = stream->Next(0);
    if (read.Read.Error != 0 || read.Read.Delivered == 0)
        return std::nullopt;
    // When fewer bytes arrived than the count field spans, the count is taken as 0.
    const std::uint32_t count = read.Read.Delivered < RecordTableOffset ? 0
                                : recorderCount ? RecorderRecordCount(read.Chunk)
                                                : RecordCount(read.Chunk);
    return TFileByte{byte->Chunk, byte->InChunk,
                     LocateByte(read.Chunk, read.Read.Delivered, byte->InChunk, count)};
}

} // namespace ravelin
