/*
 * Turns stream options into a file's chunks and hands each chunk to a sink; GenerateStream copies
 * them into memory and WriteStream writes them to an ostream. WholeChunkCount and PartialBytes fix
 * the layout. GenerateStreamChunks then walks every chunk slot. TMediaChunker fills the media
 * chunks, and each part's master chunk is built from the facts of its media chunks once they have
 * all gone out.
 */
#include "generator/StreamGenerator.h"

#include "generator/MasterChunk.h"
#include "generator/MediaChunker.h"
#include "generator/Series3Chunks.h"

#include <algorithm>
#include <memory>

namespace ravelin {

TRecordHeaderBytes EncodeInlineRecordHeader(std::uint8_t type, std::uint8_t subtype,
                                            std::uint8_t data0, std::uint8_t data1,
                                            std::uint64_t timestamp) noexcept
{
    // 0x80000 sets the bit that marks inline data; data0 0x12 and data1 0x34 give size 0x81234.
    return EncodeRecordHeader(0x80000 | std::uint32_t{data0} << 8 | data1, subtype, type,
                              timestamp);
}

namespace {

using namespace generator;

std::uint64_t MediaChunkCount(const TStreamOptions& options) noexcept
{
    return options.MediaChunks > 0 ? static_cast<std::uint64_t>(options.MediaChunks) : 0;
}

std::size_t PartialBytes(const TStreamOptions& options) noexcept
{
    // This is capped one byte below a chunk, so the trailing piece is never a whole chunk.
    return std::min(options.TrailingPartialBytes, ChunkSize - 1);
}

std::uint64_t WholeChunkCount(const TStreamOptions& options) noexcept
{
    const std::uint64_t media = MediaChunkCount(options);
    if (options.Series3)
        return media + 1;
    if (!options.MasterChunk)
        return media;
    // Each part is one master chunk plus up to N = ChunksPerPart - 1 media chunks, and there is at
    // least one part: N media chunks make N + 1 chunks, N + 1 make N + 3, and 0 make 1.
    const std::uint64_t mediaPerPart = ChunksPerPart - 1;
    const std::uint64_t parts =
        std::max<std::uint64_t>(1, (media + mediaPerPart - 1) / mediaPerPart);
    return media + parts;
}

} // namespace

std::uint64_t StreamLength(const TStreamOptions& options) noexcept
{
    return WholeChunkCount(options) * ChunkSize + PartialBytes(options);
}

void GenerateStreamChunks(const TStreamOptions& options, const TChunkSink& sink)
{
    TRandom random(options.Seed);
    if (options.Series3) {
        // One heap buffer serves every chunk, so each sink call must be done with it before the
        // next build overwrites it.
        const auto buffer = std::make_unique<TChunk>();
        const std::span<std::uint8_t, ChunkSize> chunk(*buffer);
        const std::uint64_t whole = WholeChunkCount(options);
        // The master records the whole-chunk count, itself included. A trailing cut chunk is built
        // in full, and only its first bytes go out.
        BuildSeries3Master(chunk, whole);
        sink(0, chunk);
        for (std::uint64_t number = 1; number < whole; ++number) {
            BuildSeries3Chunk(chunk, random);
            sink(number, chunk);
        }
        if (const std::size_t partial = PartialBytes(options); partial > 0) {
            BuildSeries3Chunk(chunk, random);
            sink(whole, chunk.first(partial));
        }
        return;
    }
    TMediaChunker chunker(options, random);
    const auto buffer = std::make_unique<TChunk>();
    const std::span<std::uint8_t, ChunkSize> chunk(*buffer);
    const std::uint64_t whole = WholeChunkCount(options);
    const std::size_t partial = PartialBytes(options);

    std::vector<TChunkFacts> part;
    std::uint64_t partStart = 0;
    bool partOpen = false;
    // Builds the open part's master chunk into the shared buffer after the part's media chunks
    // have gone out, and sends it to the part's first slot. Its count covers the part's chunks,
    // master included, and is never below 1.
    const auto closePart = [&](std::uint64_t end, std::size_t bytes) {
        BuildMasterChunk(chunk, std::max<std::uint64_t>(1, end - partStart), part);
        sink(partStart, chunk.first(bytes));
        partOpen = false;
    };

    // There is one slot more than the whole chunks when the file ends in a cut chunk; that slot
    // has number == whole.
    const std::uint64_t slots = whole + (partial > 0 ? 1 : 0);
    for (std::uint64_t number = 0; number < slots; ++number) {
        const bool last = number == whole;
        // Slot 0 and every ChunksPerPart-th slot belong to a master chunk. The previous part is
        // closed first, then a new part starts collecting facts; the master itself is written only
        // when this part closes.
        if (options.MasterChunk && number % ChunksPerPart == 0) {
            if (partOpen)
                closePart(number, ChunkSize);
            part.clear();
            partStart = number;
            partOpen = true;
            if (last) // the file ends inside this part's master chunk
                closePart(number, partial);
            continue;
        }
        // The cut slot is built in full, so its bytes are the ones an uncut chunk there would
        // begin with.
        const TChunkFacts facts = chunker.Next(chunk);
        if (last) {
            // A cut chunk is not a chunk of its part: the master chunk leaves it out.
            sink(number, chunk.first(partial));
        } else {
            part.push_back(facts);
            sink(number, chunk.first(ChunkSize));
        }
    }
    // Closes the last part, counting chunks up to whole, so a cut chunk is left out.
    if (partOpen)
        closePart(whole, ChunkSize);
}

std::vector<std::uint8_t> GenerateStream(const TStreamOptions& options)
{
    // The vector is sized up front. Master chunks arrive after their part's media chunks and land
    // at number * ChunkSize whatever the order.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(StreamLength(options)));
    GenerateStreamChunks(options, [&](std::uint64_t number, std::span<const std::uint8_t> chunk) {
        std::copy(chunk.begin(), chunk.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(number * ChunkSize));
    });
    return bytes;
}

bool WriteStream(const TStreamOptions& options, std::ostream& out)
{
    // A master chunk comes after its part: its place is held by zeros, as not
    // every stream can seek past its end.
    const std::vector<char> zeros(ChunkSize, 0);
    // end is the length of the file written so far.
    std::uint64_t end = 0;
    GenerateStreamChunks(options, [&](std::uint64_t number, std::span<const std::uint8_t> chunk) {
        const std::uint64_t at = number * ChunkSize;
        // A chunk beyond end, such as chunk 1 arriving before its master chunk 0, first gets the
        // gap filled with zeros; the master overwrites them later.
        if (at > end) {
            out.seekp(static_cast<std::streamoff>(end));
            while (end < at) {
                const std::uint64_t count = std::min<std::uint64_t>(ChunkSize, at - end);
                out.write(zeros.data(), static_cast<std::streamsize>(count));
                end += count;
            }
        }
        out.seekp(static_cast<std::streamoff>(at));
        out.write(reinterpret_cast<const char*>(chunk.data()),
                  static_cast<std::streamsize>(chunk.size()));
        end = std::max<std::uint64_t>(end, at + chunk.size());
    });
    out.flush();
    // A failed seek or write leaves the stream's fail state set, so one check covers them all.
    return static_cast<bool>(out);
}

} // namespace ravelin
