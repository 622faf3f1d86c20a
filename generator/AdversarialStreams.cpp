/*
 * Builds the streams each TAdversarialKind names, from a seed. Most kinds are laid out by hand in
 * TRawChunk, a zeroed chunk whose count and tag go in its first four bytes and whose headers go
 * into their table slots. The two cut kinds come from GenerateStream with a trailing partial
 * chunk. GenerateAdversarialStream seeds one TRandom and picks the builder by kind, but ShortSizes
 * and the cut kinds take the seed itself. The two name functions search AdversarialKindTable in
 * each direction.
 */
#include "generator/AdversarialStreams.h"

#include "generator/MasterChunk.h"
#include "generator/Random.h"
#include "generator/StreamGenerator.h"
#include "stream/Chunk.h"
#include "stream/RecordHeader.h"
#include "stream/RecordTypes.h"

#include <algorithm>
#include <cstddef>
#include <span>

namespace ravelin {
namespace {

using namespace generator;

// One hand-made chunk: headers at their table slots, then bytes anywhere.
class TRawChunk {
public:
    // Starts all zero, so any table slot or payload byte that no later step writes stays zero.
    TRawChunk() : bytes_(ChunkSize, 0) {}

    // Count and tag go little-endian into bytes 0-3, and only the count's low 16 bits are kept.
    // Builders that fill a chunk at random call this after the fill, which it then overwrites.
    void SetCount(std::uint32_t count, std::uint16_t tag = 0xFFFF)
    {
        bytes_[0] = static_cast<std::uint8_t>(count);
        bytes_[1] = static_cast<std::uint8_t>(count >> 8);
        bytes_[2] = static_cast<std::uint8_t>(tag);
        bytes_[3] = static_cast<std::uint8_t>(tag >> 8);
    }
    // Slot index sits at the same offset PayloadStart gives for a table of index records.
    void SetHeader(std::size_t index, const TRecordHeaderBytes& header)
    {
        std::copy(header.begin(), header.end(),
                  bytes_.begin() +
                      static_cast<std::ptrdiff_t>(RecordTableOffset + RecordHeaderSize * index));
    }
    std::span<std::uint8_t> From(std::size_t offset) { return std::span(bytes_).subspan(offset); }
    std::span<std::uint8_t> Range(std::size_t offset, std::size_t count)
    {
        return std::span(bytes_).subspan(offset, count);
    }
    void AppendTo(std::vector<std::uint8_t>& stream) const
    {
        // resize + copy rather than insert: GCC 12 at -O3 warns falsely
        // (-Wstringop-overflow) on the inlined insert of an empty vector.
        const std::size_t at = stream.size();
        stream.resize(at + bytes_.size());
        std::copy(bytes_.begin(), bytes_.end(), stream.begin() + static_cast<std::ptrdiff_t>(at));
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// The first byte after a table of count headers, where the payload cursor begins.
std::size_t PayloadStart(std::size_t count)
{
    return RecordTableOffset + RecordHeaderSize * count;
}

std::vector<std::uint8_t> EmptyTableStream(TRandom& random)
{
    TRawChunk chunk;
    // The fill comes first so that SetCount overwrites bytes 0-3. With N = 0, every byte a reader
    // should ignore is non-zero.
    random.FillNonZero(chunk.From(0));
    chunk.SetCount(0);
    std::vector<std::uint8_t> stream;
    chunk.AppendTo(stream);
    return stream;
}

std::vector<std::uint8_t> FullTableStream(TRandom& random)
{
    TRawChunk chunk;
    chunk.SetCount(MaxRecordCount);
    // Records cycle through six shapes by i % 6, with times one million apart. Only record 0 has a
    // size (12), so its payload is the only one.
    for (std::size_t i = 0; i < MaxRecordCount; ++i) {
        const std::uint64_t time = std::uint64_t{i} * 1'000'000;
        switch (i % 6) {
        case 0:
            chunk.SetHeader(i,
                            EncodeRecordHeader(i == 0 ? 12 : 0, ContinuedSubtype, VideoType, time));
            break;
        case 1: chunk.SetHeader(i, EncodeRecordHeader(0, MpegDataSubtype, AudioType, time)); break;
        case 2:
            chunk.SetHeader(i,
                            EncodeInlineRecordHeader(CaptionType, InlineSubtype, 0x80, 0x80, time));
            break;
        case 3: chunk.SetHeader(i, EncodeRecordHeader(0, BPictureSubtype, VideoType, time)); break;
        case 4: chunk.SetHeader(i, EncodeRecordHeader(0, AudioPesSubtype, AudioType, time)); break;
        default: chunk.SetHeader(i, EncodeRecordHeader(0, 0, DataServicesType, time)); break;
        }
    }
    // The 12 bytes behind the table: the one payload.
    random.FillNonZero(chunk.From(PayloadStart(MaxRecordCount)));
    std::vector<std::uint8_t> stream;
    chunk.AppendTo(stream);
    return stream;
}

std::vector<std::uint8_t> OversizeTableStream(TRandom& random)
{
    std::vector<std::uint8_t> stream(ChunkSize);
    const std::array<TChunkFacts, 2> media{};
    // A master chunk built from two default chunk facts leads, and the two oversize chunks follow
    // it.
    BuildMasterChunk(std::span<std::uint8_t, ChunkSize>(stream.data(), ChunkSize), 3, media);

    // 8192 records: the first 8191 headers fit and look real, the last would
    // need 4 bytes past the chunk.
    TRawChunk first;
    random.FillNonZero(first.From(0));
    // One more than MaxRecordCount. Only the first MaxRecordCount slots get headers, and the last
    // slot keeps the random fill.
    first.SetCount(MaxRecordCount + 1);
    static constexpr std::array<std::uint8_t, 4> Types{VideoType, AudioType, CaptionType,
                                                       DataServicesType};
    for (std::size_t i = 0; i < MaxRecordCount; ++i) {
        // Random sizes, subtypes below 16 and one of four types, with each record's index as its
        // time.
        const std::uint32_t size = random.Range(0, 2000);
        const auto subtype = static_cast<std::uint8_t>(random.Below(16));
        const std::uint8_t type = Types[random.Below(Types.size())];
        first.SetHeader(i, EncodeRecordHeader(size, subtype, type, i));
    }
    first.AppendTo(stream);

    TRawChunk largest;
    random.FillNonZero(largest.From(0));
    // 0xFFFF is the largest count the two count bytes hold, and this chunk has no real headers
    // behind it.
    largest.SetCount(0xFFFF);
    largest.AppendTo(stream);
    return stream;
}

// Payload bytes that count up, so a window shifted by one byte shows.
void FillCounting(std::span<std::uint8_t> bytes, std::uint64_t seed)
{
    // Each byte is (i + seed) % 255 + 1, so it is never 0. With seed 0 the bytes run 1, 2, ...,
    // 255, 1, and a window shifted by one byte differs in every byte.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i + seed) % 255 + 1);
}

std::vector<std::uint8_t> ShortSizesStream(std::uint64_t seed)
{
    TRawChunk chunk;
    constexpr std::size_t Largest = 16;
    // Three records for each size from 0 to 16, which makes 51.
    constexpr std::size_t Count = 3 * (Largest + 1);
    chunk.SetCount(Count);
    std::size_t index = 0;
    std::size_t payload = 0;
    for (std::uint32_t size = 0; size <= Largest; ++size) {
        chunk.SetHeader(index++, EncodeRecordHeader(size, ContinuedSubtype, VideoType));
        chunk.SetHeader(index++, EncodeRecordHeader(size, MpegDataSubtype, AudioType));
        // Not located: its size must not move the cursor.
        chunk.SetHeader(index++, EncodeRecordHeader(size, 0, DataServicesType));
        // Only the audio and video records take payload: 2 * (0 + 1 + ... + 16) = 272 bytes,
        // counted from PayloadStart(Count). The rest of the chunk stays zero.
        payload += 2 * std::size_t{size};
    }
    FillCounting(chunk.Range(PayloadStart(Count), payload), seed);
    std::vector<std::uint8_t> stream;
    chunk.AppendTo(stream);
    return stream;
}

std::vector<std::uint8_t> RunawaySizesStream(TRandom& random)
{
    TRawChunk chunk;
    constexpr std::size_t Count = 7;
    constexpr std::uint32_t Largest = 0xFFFFF;
    chunk.SetCount(Count);
    // The first payload ends 8 bytes before the chunk does, so the next
    // record's window runs over the end.
    const auto first = static_cast<std::uint32_t>(ChunkSize - 8 - PayloadStart(Count));
    chunk.SetHeader(0, EncodeRecordHeader(first, ContinuedSubtype, VideoType));
    // The payload cursor now stands 8 bytes before the chunk's end, and this record claims 0xFFFFF
    // bytes from there.
    chunk.SetHeader(1, EncodeRecordHeader(Largest, MpegDataSubtype, AudioType));
    chunk.SetHeader(2, EncodeRecordHeader(Largest, 0, CaptionType)); // FF FF F0 01: not located
    chunk.SetHeader(3, EncodeRecordHeader(Largest, ContinuedSubtype, VideoType));
    chunk.SetHeader(4, EncodeRecordHeader(16, MpegDataSubtype, AudioType));
    chunk.SetHeader(5, EncodeRecordHeader(Largest, SequenceSubtype, VideoType));
    chunk.SetHeader(6, EncodeRecordHeader(5, AudioPesSubtype, AudioType));
    // Non-zero bytes fill everything behind the table, so a window that wanders reads data rather
    // than zeros.
    random.FillNonZero(chunk.From(PayloadStart(Count)));
    std::vector<std::uint8_t> stream;
    chunk.AppendTo(stream);
    return stream;
}

std::vector<std::uint8_t> EveryTypeStream(TRandom& random)
{
    std::vector<std::uint8_t> stream;
    constexpr std::uint32_t LocatedSize = 16;

    // Type byte i with subtype i % 16; sizes of other records are not
    // located, so they may be anything.
    TRawChunk types;
    types.SetCount(256);
    for (std::uint32_t type = 0; type < 256; ++type) {
        const auto byte = static_cast<std::uint8_t>(type);
        // Audio and video types get the located size 16. Every other type gets its own type byte
        // as its size.
        const std::uint32_t size = IsAudioOrVideo(byte) ? LocatedSize : type;
        types.SetHeader(type, EncodeRecordHeader(size, byte & 0x0F, byte));
    }
    // 32 bytes, enough for two located payloads of 16.
    random.FillNonZero(types.Range(PayloadStart(256), 2 * std::size_t{LocatedSize}));
    types.AppendTo(stream);

    // Every subtype of audio, then of video.
    TRawChunk subtypes;
    subtypes.SetCount(32);
    std::size_t payload = 0;
    for (std::uint32_t i = 0; i < 32; ++i) {
        // Sizes run 16 to 31 by subtype, so each window has its own length. The payload is 32 * 16
        // + 2 * (0 + ... + 15) = 752 bytes.
        const std::uint32_t size = LocatedSize + i % 16;
        subtypes.SetHeader(i, EncodeRecordHeader(size, static_cast<std::uint8_t>(i % 16),
                                                 i < 16 ? AudioType : VideoType));
        payload += size;
    }
    random.FillNonZero(subtypes.Range(PayloadStart(32), payload));
    subtypes.AppendTo(stream);
    return stream;
}

// Ten whole headers and seven bytes of the eleventh.
constexpr std::size_t CutInTableBytes = RecordTableOffset + 10 * RecordHeaderSize + 7;
// 200,000 bytes in all: well behind any table of 180 records.
constexpr std::size_t CutInPayloadBytes = 200'000 - ChunkSize;

std::vector<std::uint8_t> CutStream(std::uint64_t seed, std::size_t partialBytes)
{
    TStreamOptions options;
    options.Seed = seed;
    options.MediaChunks = 1;
    options.MasterChunk = false;
    // One whole media chunk with no master chunk, then partialBytes of a further chunk. With
    // CutInPayloadBytes the stream is ChunkSize + (200,000 - ChunkSize) = 200,000 bytes.
    options.TrailingPartialBytes = partialBytes;
    return GenerateStream(options);
}

} // namespace

std::string_view AdversarialKindName(TAdversarialKind kind) noexcept
{
    // Linear search. A kind not in the table gives an empty view.
    for (const auto& entry : AdversarialKindTable)
        if (entry.Kind == kind)
            return entry.Name;
    return {};
}

std::optional<TAdversarialKind> ParseAdversarialKind(std::string_view name) noexcept
{
    // Exact match on the spelling. An unknown name gives nothing.
    for (const auto& entry : AdversarialKindTable)
        if (entry.Name == name)
            return entry.Kind;
    return std::nullopt;
}

std::vector<std::uint8_t> GenerateAdversarialStream(TAdversarialKind kind, std::uint64_t seed)
{
    // ShortSizes and the cut kinds use the seed directly, not this generator.
    TRandom random(seed);
    switch (kind) {
    case TAdversarialKind::EmptyTable: return EmptyTableStream(random);
    case TAdversarialKind::FullTable: return FullTableStream(random);
    case TAdversarialKind::OversizeTable: return OversizeTableStream(random);
    case TAdversarialKind::ShortSizes: return ShortSizesStream(seed);
    case TAdversarialKind::RunawaySizes: return RunawaySizesStream(random);
    case TAdversarialKind::EveryType: return EveryTypeStream(random);
    case TAdversarialKind::CutInTable: return CutStream(seed, CutInTableBytes);
    case TAdversarialKind::CutInPayload: return CutStream(seed, CutInPayloadBytes);
    }
    // Reached only for a value outside the named kinds, and it gives an empty stream.
    return {};
}

} // namespace ravelin
