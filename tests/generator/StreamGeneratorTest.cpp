/*
 * Tests the stream generator by reading its output back through the layout functions (RecordCount,
 * DecodeRecordHeader, FirstPayloadOffset) rather than through the generator's own view. Small
 * helpers split a generated byte vector into zero-padded chunks, read big-endian fields and walk a
 * chunk's record table with a payload cursor. Parameterised Realistic cases cross seeds, audio
 * kinds and early or later series, and check determinism, the layout of each media chunk and what
 * the first media chunk holds. Other suites cover master chunks per part, 8-bit count chunks,
 * trailing partial chunks, every adversarial kind and a Display run over each generated stream.
 * Several tests generate twice with one option changed and compare bytes, so they rely on the
 * generator being deterministic.
 */
#include "generator/StreamGenerator.h"

#include "display/DisplayRun.h"
#include "display/MemoryTextView.h"
#include "stream/Chunk.h"
#include "stream/RecordHeader.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/Recorders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ravelin {
namespace {

using TBytes = std::vector<std::uint8_t>;

// The facts below come from the notes on real streams and from the chunk
// layout, not from the generator.
constexpr std::array<std::uint8_t, 12> MasterSignature{0xF5, 0x46, 0x7A, 0xBD, 0x00, 0x00,
                                                       0x00, 0x02, 0x00, 0x02, 0x00, 0x00};
constexpr std::uint32_t MasterCountAsTable = 18165; // F5 46 read as a record count

std::size_t ChunkCount(const TBytes& stream)
{
    // Rounds up, so a trailing partial chunk counts as a chunk: 3 * ChunkSize + 5000 bytes gives
    // 4, and an empty stream gives 0.
    return (stream.size() + ChunkSize - 1) / ChunkSize;
}

// Chunk k of the stream; bytes the stream does not hold are zero.
std::unique_ptr<TChunk> ChunkAt(const TBytes& stream, std::size_t k)
{
    // Callers pass k below ChunkCount(stream), so from never passes the stream's size.
    auto chunk = std::make_unique<TChunk>();
    chunk->fill(0);
    const std::size_t from = k * ChunkSize;
    // Whole chunks copy ChunkSize bytes and the last copies only the remainder: for a 5000-byte
    // tail, count is 5000 and the zero fill covers the rest.
    const std::size_t count = std::min(ChunkSize, stream.size() - from);
    std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(from), count, chunk->begin());
    return chunk;
}

std::uint64_t BigEndian(const TChunk& chunk, std::size_t at, int width)
{
    // Most significant byte first: bytes 00 01 02 at width 3 give 0x000102, that is 258. Widths up
    // to 8 fit the 64-bit result.
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | chunk[at + static_cast<std::size_t>(i)];
    return value;
}

bool IsMaster(const TChunk& chunk)
{
    // Only the first four signature bytes are compared, which is enough to tell a master chunk
    // from a media chunk; ExpectMasterChunk checks all twelve.
    return std::equal(MasterSignature.begin(), MasterSignature.begin() + 4, chunk.begin());
}

// A decoded header together with the payload offset the table walk gave it.
struct TRecord {
    TRecordHeader Header;
    std::int64_t Payload = 0; // where an audio or video payload begins
};

// The table as the layout reads it: the cursor starts behind the table and
// moves on past audio and video payloads only.
std::vector<TRecord> Records(const TChunk& chunk, std::int64_t* payloadEnd = nullptr)
{
    // The count is clamped to MaxRecordCount, so an oversize count in bytes 0-1 never walks more
    // headers than the layout allows, and the first payload offset is computed from the clamped
    // count.
    const std::uint32_t count = std::min<std::uint32_t>(RecordCount(chunk), MaxRecordCount);
    std::vector<TRecord> records;
    std::int64_t cursor = FirstPayloadOffset(count);
    for (std::size_t i = 0; i < count; ++i) {
        TRecord record{DecodeRecordHeader(chunk, i), cursor};
        // Other types do not move the cursor even when their Size is large, as inline caption
        // records' sizes are.
        if (IsAudioOrVideo(record.Header.Type))
            cursor += record.Header.Size;
        records.push_back(record);
    }
    // payloadEnd can lie past ChunkSize when sizes run away; callers compare it with the chunk's
    // end themselves.
    if (payloadEnd)
        *payloadEnd = cursor;
    return records;
}

bool StartsWith(const TChunk& chunk, std::int64_t at, std::initializer_list<std::uint8_t> bytes)
{
    // No bounds check: callers keep at plus the list's length inside the chunk.
    return std::equal(bytes.begin(), bytes.end(), chunk.begin() + at);
}

TEST(Random, FollowsSplitMix64)
{
    // The published splitmix64 sequence for seed 0.
    TRandom random(0);
    EXPECT_EQ(random.Next(), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(random.Next(), 0x6E789E6AA1B965F4ULL);
    EXPECT_EQ(random.Next(), 0x06C45D188009454FULL);

    // Below maps by plain modulo once a value is above 2^64 mod bound.
    TRandom mapped(0);
    // 2^64 mod 10 is 6, so only values below 6 would be redrawn; the first value is far above that
    // and maps to itself mod 10.
    EXPECT_EQ(mapped.Below(10), 0xE220A8397B1DCDAFULL % 10);
    // Range(100, 109) spans ten values, so it takes the second splitmix64 value mod 10 and adds
    // the lower bound.
    EXPECT_EQ(mapped.Range(100, 109), 100 + 0x6E789E6AA1B965F4ULL % 10);
}

TEST(Encode, RecordHeadersDecodeBack)
{
    // Raw records bypass the builder's own encoding, so the test sees exactly what the two encode
    // functions wrote.
    const auto chunk = test::TChunkBuilder()
                           .RawRecord(EncodeRecordHeader(0x12345, 6, VideoType, 0x0102030405060708))
                           .RawRecord(EncodeInlineRecordHeader(0x01, 0x0E, 0x94, 0x2C))
                           .Build();
    const TRecordHeader video = DecodeRecordHeader(*chunk, 0);
    EXPECT_EQ(video.Size, 0x12345u);
    EXPECT_EQ(video.Subtype, 6);
    EXPECT_EQ(video.Type, VideoType);
    // The first header starts at offset 4; its bytes 8-15 hold the last value passed to
    // EncodeRecordHeader.
    EXPECT_EQ(BigEndian(*chunk, 4 + 8, 8), 0x0102030405060708u);

    // Two inline data bytes below bit 7 of byte 0: 0x94 and 0x2C spread
    // over bytes 0-2 as 8 9 | 4 2 | C E.
    const TRecordHeader caption = DecodeRecordHeader(*chunk, 1);
    EXPECT_EQ(caption.Raw[0], 0x89);
    EXPECT_EQ(caption.Raw[1], 0x42);
    EXPECT_EQ(caption.Raw[2], 0xCE);
    // An inline header's decoded size is at least 0x80000; the table walk ignores it because
    // captions are neither audio nor video.
    EXPECT_GE(caption.Size, 0x80000u);
}

struct TCase {
    std::uint64_t Seed;
    TAudioKind Audio;
    bool Early;
};

// Builds a unique, identifier-safe test name such as Ac3LaterSeed4; the largest seed prints as
// 18446744073709551615.
std::string CaseName(const testing::TestParamInfo<TCase>& info)
{
    const TAudioKind audio = info.param.Audio;
    return std::string(audio == TAudioKind::Mpeg  ? "Mpeg"
                       : audio == TAudioKind::Ac3 ? "Ac3"
                                                  : "DirecTvMpeg") +
           (info.param.Early ? "Early" : "Later") + "Seed" + std::to_string(info.param.Seed);
}

class Realistic : public testing::TestWithParam<TCase> {
protected:
    // The seed, audio kind and series come from the test parameter; only the number of media
    // chunks varies per test.
    TStreamOptions Options(int mediaChunks = 24) const
    {
        TStreamOptions options;
        options.Seed = GetParam().Seed;
        options.MediaChunks = mediaChunks;
        options.Audio = GetParam().Audio;
        options.EarlySeries = GetParam().Early;
        return options;
    }
};

TEST_P(Realistic, SameSeedSameBytesOtherSeedOtherChunks)
{
    const TStreamOptions options = Options(4);
    const TBytes stream = GenerateStream(options);
    // Two runs with the same options must give identical bytes, and WriteStream must stream those
    // same bytes.
    EXPECT_EQ(GenerateStream(options), stream);

    std::ostringstream written;
    ASSERT_TRUE(WriteStream(options, written));
    EXPECT_TRUE(written.str() == std::string(stream.begin(), stream.end()));

    // The stream's size depends on the options other than the seed, so the sizes must match; each
    // media chunk must differ, while the master chunk at index 0 is not compared.
    TStreamOptions other = options;
    other.Seed += 1;
    const TBytes otherStream = GenerateStream(other);
    ASSERT_EQ(otherStream.size(), stream.size());
    for (std::size_t k = 1; k < ChunkCount(stream); ++k)
        EXPECT_NE(*ChunkAt(stream, k), *ChunkAt(otherStream, k)) << "media chunk " << k;
}

TEST_P(Realistic, MediaChunksKeepTheLayout)
{
    const auto [seed, audio, early] = GetParam();
    const TBytes stream = GenerateStream(Options());
    const std::set<std::uint8_t> videoSubtypes =
        early ? std::set<std::uint8_t>{0x2, 0x6, 0x7, 0x8, 0xA, 0xB, 0xC}
              : std::set<std::uint8_t>{0x2, 0x7, 0x8, 0xA, 0xB, 0xC};
    const std::set<std::uint8_t> audioSubtypes =
        audio == TAudioKind::Mpeg  ? std::set<std::uint8_t>{0x2, 0x3, 0x4}
        : audio == TAudioKind::Ac3 ? std::set<std::uint8_t>{0x2, 0x9}
                                   : std::set<std::uint8_t>{0x2, 0x3};
    // MPEG audio: 576 bytes per Layer II frame; AC-3: a 14-byte PES header
    // and a 1536-byte frame; DirecTV MPEG audio: an 11-byte PES header and
    // the 576-byte frame.
    const std::uint32_t frameSize = audio == TAudioKind::Mpeg  ? 576
                                    : audio == TAudioKind::Ac3 ? 1550
                                                               : 587;
    const std::uint8_t frameSubtype = audio == TAudioKind::Mpeg  ? 0x4
                                      : audio == TAudioKind::Ac3 ? 0x9
                                                                 : 0x3;
    std::map<std::uint8_t, int> typesSeen;
    std::uint64_t lastTime = 0;
    std::uint32_t openFrame = 0; // bytes of the audio frame that is being continued

    // 24 media chunks plus the master chunk and no trailing partial chunk.
    ASSERT_EQ(stream.size(), 25 * ChunkSize);
    for (std::size_t k = 1; k < ChunkCount(stream); ++k) {
        SCOPED_TRACE("chunk " + std::to_string(k));
        const auto chunk = ChunkAt(stream, k);
        const std::uint32_t count = RecordCount(*chunk);
        EXPECT_GE(count, 70u);
        EXPECT_LE(count, 180u);
        // Bit 7 of byte 3 marks bytes 0-1 as a 16-bit count.
        EXPECT_TRUE((*chunk)[3] & 0x80) << "bytes 0-1 must be marked as a 16-bit count";

        std::int64_t payloadEnd = 0;
        const auto records = Records(*chunk, &payloadEnd);
        // Asserted before the padding scan so that begin() + payloadEnd stays inside the chunk.
        ASSERT_LE(payloadEnd, static_cast<std::int64_t>(ChunkSize));
        EXPECT_TRUE(std::all_of(chunk->begin() + payloadEnd, chunk->end(), [](auto b) {
            return b == 0;
        })) << "padding after the last payload must be zero";

        // 00 00 01 only as a start code the generator writes on purpose.
        for (std::int64_t at = FirstPayloadOffset(count); at + 3 < payloadEnd; ++at)
            if (StartsWith(*chunk, at, {0x00, 0x00, 0x01})) {
                EXPECT_TRUE(std::set<std::uint8_t>({0xE0, 0xC0, 0xBD, 0xB3, 0xB5, 0xB8, 0x00})
                                .count(chunk->begin()[at + 3]))
                    << "stray start code at " << at;
            }

        const std::uint16_t tag = static_cast<std::uint16_t>((*chunk)[2] | (*chunk)[3] << 8);
        std::optional<std::size_t> sequenceRecord;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const TRecordHeader& header = records[i].Header;
            const std::int64_t payload = records[i].Payload;
            ++typesSeen[header.Type];
            // Bytes 8-15 of each header hold its time; lastTime lives outside the chunk loop, so
            // times must not decrease across chunks either.
            const std::uint64_t time =
                BigEndian(*chunk, RecordTableOffset + RecordHeaderSize * i + 8, 8);
            EXPECT_GE(time, lastTime) << "record " << i;
            lastTime = time;

            switch (header.Type) {
            case 0x01:
            case 0x02:
                EXPECT_TRUE(header.Raw[0] & 0x80) << "captions carry their data inline";
                EXPECT_EQ(header.Subtype, 0xE);
                EXPECT_GE(header.Size, 524288u);
                break;
            case 0x03:
            // Types 3 and 5 carry no payload.
            case 0x05: EXPECT_EQ(header.Size, 0u); break;
            case VideoType:
                EXPECT_TRUE(videoSubtypes.count(header.Subtype))
                    << "video subtype " << int(header.Subtype);
                // Only the first sequence header in the chunk is named by the tag.
                if (header.Subtype == 0x7 && !sequenceRecord)
                    sequenceRecord = i;
                // Subtype 6 is the PES header alone; later recorders put it in
                // front of 7, A and B.
                if (header.Subtype == 0x6 ||
                    (!early &&
                     (header.Subtype == 0x7 || header.Subtype == 0xA || header.Subtype == 0xB))) {
                    // The payload is at least 16 bytes so the checks at offsets 0-8 and 14-15 read
                    // inside it.
                    ASSERT_GE(header.Size, 16u);
                    EXPECT_TRUE(StartsWith(*chunk, payload,
                                           {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x81, 0x80, 0x07}));
                    EXPECT_TRUE(StartsWith(*chunk, payload + 14, {0xFF, 0xFF}));
                }
                if (header.Subtype == 0x6) {
                    EXPECT_EQ(header.Size, 16u);
                }
                break;
            case AudioType:
                EXPECT_TRUE(audioSubtypes.count(header.Subtype))
                    << "audio subtype " << int(header.Subtype);
                // Subtype 3 opens an audio PES; bit 7 of its byte 6 tells which header form it is.
                if (header.Subtype == 0x3) {
                    EXPECT_TRUE(StartsWith(*chunk, payload, {0x00, 0x00, 0x01, 0xC0}));
                    // Stand-alone recorders: the MPEG-2 form alone; DirecTV:
                    // the MPEG-1 form and the frame, which may be cut.
                    if (audio == TAudioKind::DirecTvMpeg) {
                        EXPECT_LE(header.Size, 587u);
                        EXPECT_FALSE(chunk->begin()[payload + 6] & 0x80) << "MPEG-1 PES header";
                    } else {
                        EXPECT_EQ(header.Size, 16u);
                        EXPECT_TRUE(chunk->begin()[payload + 6] & 0x80) << "stand-alone PES header";
                    }
                }
                if (header.Subtype == 0x9) {
                    EXPECT_TRUE(StartsWith(*chunk, payload, {0x00, 0x00, 0x01, 0xBD}));
                }
                // A frame cut at a chunk's end goes on in continued records.
                if (header.Subtype == frameSubtype || header.Subtype == 0x3) {
                    EXPECT_TRUE(openFrame == 0 || openFrame == frameSize)
                        << "frame of " << openFrame;
                    openFrame = header.Subtype == frameSubtype ? header.Size : 0;
                } else if (header.Subtype == 0x2) {
                    EXPECT_GT(openFrame, 0u) << "continued audio without a frame";
                    openFrame += header.Size;
                }
                break;
            default: ADD_FAILURE() << "unexpected type " << int(header.Type);
            }
        }
        if (sequenceRecord)
            EXPECT_EQ(tag, 0x8000 | *sequenceRecord);
        else
            EXPECT_EQ(tag, 0xFFFF);
    }
    // Each of these six types must appear somewhere in the 24 media chunks.
    for (const std::uint8_t type :
         std::initializer_list<std::uint8_t>{0x01, 0x02, 0x03, 0x05, 0xC0, 0xE0})
        EXPECT_GT(typesSeen[type], 0) << "no record of type " << int(type);
}

// What FFmpeg's ty demuxer looks for in the first three chunks.
TEST_P(Realistic, FirstMediaChunkHoldsWhatTheDemuxerProbes)
{
    const auto [seed, audio, early] = GetParam();
    // One media chunk after the master chunk is enough for the probe.
    const TBytes stream = GenerateStream(Options(1));
    ASSERT_TRUE(IsMaster(*ChunkAt(stream, 0)));
    const auto chunk = ChunkAt(stream, 1);
    // Byte 0 alone must already show at least five records.
    EXPECT_GE((*chunk)[0], 5);
    const auto records = Records(*chunk);
    const auto has = [&](std::uint8_t type, std::uint8_t subtype) {
        return std::any_of(records.begin(), records.end(), [&](const TRecord& r) {
            return r.Header.Type == type && r.Header.Subtype == subtype;
        });
    };
    // Early series open with a subtype 6 PES header, later ones with subtype 0xB; AC-3 streams
    // need a subtype 9 audio record, the others subtype 3.
    EXPECT_TRUE(has(VideoType, early ? 0x6 : 0xB));
    if (audio == TAudioKind::Ac3)
        EXPECT_TRUE(has(AudioType, 0x9));
    else
        EXPECT_TRUE(has(AudioType, 0x3));
}

// The largest seed makes other.Seed + 1 wrap to 0 in the determinism test.
INSTANTIATE_TEST_SUITE_P(
    Streams, Realistic,
    testing::Values(TCase{1, TAudioKind::Mpeg, false}, TCase{2, TAudioKind::Mpeg, false},
                    TCase{3, TAudioKind::Mpeg, true}, TCase{4, TAudioKind::Ac3, false},
                    TCase{5, TAudioKind::Ac3, true}, TCase{6, TAudioKind::DirecTvMpeg, false},
                    TCase{0xFFFFFFFFFFFFFFFF, TAudioKind::Mpeg, false}),
    CaseName);

// partChunks counts the master chunk and the whole media chunks of its part; media lists the
// part's media chunks in order, so media[j - 1] is chunk j of the part.
void ExpectMasterChunk(const TChunk& master, std::uint64_t partChunks,
                       const std::vector<const TChunk*>& media)
{
    EXPECT_TRUE(std::equal(MasterSignature.begin(), MasterSignature.end(), master.begin()));
    EXPECT_EQ(RecordCount(master), MasterCountAsTable);
    // Bytes 12-14 hold the part's chunk count, including the master chunk itself.
    EXPECT_EQ(BigEndian(master, 12, 3), partChunks);
    EXPECT_EQ(BigEndian(master, 20, 4), 2u) << "bitmap bytes per entry";
    // One entry of timestamp and bitmap per 16 chunks, counted from the master chunk.
    const std::uint64_t entries = (partChunks + 15) / 16;
    EXPECT_EQ(BigEndian(master, 28, 4), entries * 10);
    for (std::uint64_t entry = 0; entry < entries; ++entry) {
        const std::size_t at = 32 + 10 * entry;
        // Entry 0's group begins with the master chunk, so its time comes from chunk 1, the first
        // media chunk.
        const std::uint64_t firstMedia = std::max<std::uint64_t>(1, 16 * entry);
        if (firstMedia <= media.size()) {
            EXPECT_EQ(BigEndian(master, at, 8), BigEndian(*media[firstMedia - 1], 4 + 8, 8))
                << "the group's first record time";
        }
        for (std::uint64_t bit = 0; bit < 16; ++bit) {
            const std::uint64_t partChunk = 16 * entry + bit;
            // Bit b of the group sits in byte b / 8 of the bitmap, least significant bit first; a
            // chunk is flagged exactly when its tag bytes 2-3 are not both FF, and the master
            // chunk and chunks past the part are never flagged.
            const bool flagged = (master[at + 8 + bit / 8] >> (bit % 8)) & 1;
            const bool sequence =
                partChunk >= 1 && partChunk <= media.size() &&
                !((*media[partChunk - 1])[2] == 0xFF && (*media[partChunk - 1])[3] == 0xFF);
            EXPECT_EQ(flagged, sequence) << "chunk " << partChunk << " of the part";
        }
    }
    // Bytes 15-19, 24-27 and everything after the entries must stay zero.
    EXPECT_TRUE(
        std::all_of(master.begin() + 12 + 3, master.begin() + 20, [](auto b) { return b == 0; }));
    EXPECT_TRUE(
        std::all_of(master.begin() + 24, master.begin() + 28, [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(master.begin() + 32 + 10 * entries, master.end(),
                            [](auto b) { return b == 0; }));
}

// The first recorders' chunks are their 16-bit twins but for bytes 0-3: the
// count in byte 0 alone, byte 1 naming the sequence header's record (FF for
// none), bytes 2-3 clear.
TEST(EightBit, CountsInByteZeroAlone)
{
    TStreamOptions options;
    options.Seed = 11;
    options.MediaChunks = 6;
    // The same seed with and without EightBitCounts must differ only in bytes 0-3 of media chunks.
    const TBytes sixteen = GenerateStream(options);
    options.EightBitCounts = true;
    const TBytes eight = GenerateStream(options);
    ASSERT_EQ(eight.size(), sixteen.size());
    EXPECT_EQ(*ChunkAt(eight, 0), *ChunkAt(sixteen, 0)); // the master chunk
    for (std::size_t k = 1; k < ChunkCount(eight); ++k) {
        SCOPED_TRACE("chunk " + std::to_string(k));
        const auto ours = ChunkAt(eight, k);
        const auto twin = ChunkAt(sixteen, k);
        const std::uint16_t tag = static_cast<std::uint16_t>((*twin)[2] | (*twin)[3] << 8);
        EXPECT_EQ((*ours)[0], RecordCount(*twin));
        // Byte 1 keeps the low seven bits of the 16-bit tag: tag 0x8005 gives 05, and FFFF gives
        // FF.
        EXPECT_EQ((*ours)[1], tag == 0xFFFF ? 0xFF : tag & 0x7F);
        EXPECT_EQ((*ours)[2], 0);
        EXPECT_EQ((*ours)[3], 0);
        EXPECT_TRUE(std::equal(ours->begin() + 4, ours->end(), twin->begin() + 4));
    }
}

TEST(Master, OpensTheStreamAsTheNotesDescribe)
{
    TStreamOptions options;
    options.Seed = 11;
    options.MediaChunks = 20;
    options.TrailingPartialBytes = 5000; // a cut chunk is not counted in its part
    const TBytes stream = GenerateStream(options);
    // Master chunk, 20 media chunks and the cut chunk.
    ASSERT_EQ(ChunkCount(stream), 22u);
    std::vector<std::unique_ptr<TChunk>> chunks;
    std::vector<const TChunk*> media;
    // Only the 21 whole chunks go into the check; the cut one stays out.
    for (std::size_t k = 0; k < 21; ++k) {
        chunks.push_back(ChunkAt(stream, k));
        if (k > 0)
            media.push_back(chunks.back().get());
    }
    ExpectMasterChunk(*chunks[0], 21, media);
    // A byte 3 other than FF means the chunk's tag names a sequence header.
    EXPECT_TRUE(std::any_of(media.begin(), media.end(), [](auto c) { return (*c)[3] != 0xFF; }))
        << "some chunk should hold a sequence header";

    options.MasterChunk = false;
    const TBytes plain = GenerateStream(options);
    // Without a master chunk the stream loses exactly one chunk, and its first chunk no longer
    // starts with the signature.
    EXPECT_EQ(plain.size(), stream.size() - ChunkSize);
    EXPECT_FALSE(IsMaster(*ChunkAt(plain, 0)));
}

TEST(Master, OpensEveryPartOf4096Chunks)
{
    TStreamOptions options;
    // The first part is the master chunk and 4095 media chunks, 4096 in all; chunk 4096 opens the
    // second part and chunk 4097 is its only media chunk.
    options.MediaChunks = 4096; // 4095 in the first part, one in the second
    std::map<std::uint64_t, int> delivered;
    std::map<std::uint64_t, TChunk> kept;
    GenerateStreamChunks(options, [&](std::uint64_t number, std::span<const std::uint8_t> bytes) {
        ASSERT_EQ(bytes.size(), ChunkSize);
        ++delivered[number];
        // Only the chunks on either side of the part boundary are kept for the byte checks.
        if (number == 0 || number == 4095 || number == 4096 || number == 4097)
            std::copy(bytes.begin(), bytes.end(), kept[number].begin());
    });
    // Each chunk number from 0 to 4097 is delivered exactly once.
    EXPECT_EQ(delivered.size(), 4098u);
    EXPECT_EQ(delivered.rbegin()->first, 4097u);
    EXPECT_TRUE(
        std::all_of(delivered.begin(), delivered.end(), [](auto& d) { return d.second == 1; }));
    // StreamLength must match the delivered chunks without generating them.
    EXPECT_EQ(StreamLength(options), 4098 * ChunkSize);

    EXPECT_EQ(BigEndian(kept[0], 12, 3), 4096u);
    EXPECT_FALSE(IsMaster(kept[4095]));
    ExpectMasterChunk(kept[4096], 2, {&kept[4097]});
}

TEST(Partial, TailIsTheNextChunkCut)
{
    // Lengths that cut the 4-byte count, the table and the payload area, up to one byte short of a
    // whole chunk.
    for (const std::size_t partial : {std::size_t{1}, std::size_t{3}, std::size_t{4},
                                      std::size_t{32767}, std::size_t{68928}, ChunkSize - 1}) {
        SCOPED_TRACE("partial " + std::to_string(partial));
        TStreamOptions options;
        options.Seed = 5;
        options.MediaChunks = 2;
        options.TrailingPartialBytes = partial;
        const TBytes stream = GenerateStream(options);
        // Master chunk, two media chunks and the partial tail.
        EXPECT_EQ(stream.size(), 3 * ChunkSize + partial);
        EXPECT_EQ(stream.size() % ChunkSize, partial);
        EXPECT_EQ(StreamLength(options), stream.size());

        options.TrailingPartialBytes = 0;
        const TBytes whole = GenerateStream(options);
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), stream.begin()))
            << "whole chunks unchanged";
        options.MediaChunks = 3;
        const TBytes longer = GenerateStream(options);
        // The tail equals the start of the third media chunk generated when MediaChunks is 3, so
        // cutting does not change the chunk's bytes.
        EXPECT_TRUE(std::equal(stream.begin() + 3 * ChunkSize, stream.end(),
                               longer.begin() + 3 * ChunkSize));
    }

    TStreamOptions tiny;
    tiny.MediaChunks = 0;
    tiny.MasterChunk = false;
    tiny.TrailingPartialBytes = 3;
    EXPECT_EQ(GenerateStream(tiny).size(), 3u);
    // A tail longer than a chunk is capped at ChunkSize - 1 bytes.
    tiny.TrailingPartialBytes = 10 * ChunkSize; // cut to a chunk less one byte
    EXPECT_EQ(GenerateStream(tiny).size(), ChunkSize - 1);
}

TEST(Adversarial, NamesRoundTrip)
{
    std::set<std::string_view> names;
    for (const auto kind : AdversarialKinds) {
        names.insert(AdversarialKindName(kind));
        EXPECT_EQ(ParseAdversarialKind(AdversarialKindName(kind)), kind);
    }
    EXPECT_EQ(names.size(), AdversarialKinds.size());
    // A spelling that differs from every name and the empty string both parse to nothing.
    EXPECT_FALSE(ParseAdversarialKind("Empty-Table"));
    EXPECT_FALSE(ParseAdversarialKind(""));
}

TEST(Adversarial, SameSeedSameBytes)
{
    for (const auto kind : AdversarialKinds) {
        const TBytes stream = GenerateAdversarialStream(kind, 9);
        EXPECT_EQ(GenerateAdversarialStream(kind, 9), stream) << AdversarialKindName(kind);
        // Changing the seed must change the bytes of every kind.
        EXPECT_NE(GenerateAdversarialStream(kind, 10), stream) << AdversarialKindName(kind);
    }
}

TEST(Adversarial, TablesOfNoneAllAndTooMany)
{
    const TBytes empty = GenerateAdversarialStream(TAdversarialKind::EmptyTable, 1);
    ASSERT_EQ(empty.size(), ChunkSize);
    EXPECT_EQ(RecordCount(*ChunkAt(empty, 0)), 0u);
    // Nothing past the zero count may look like a table, so no byte from offset 4 on is zero.
    EXPECT_TRUE(std::all_of(empty.begin() + 4, empty.end(), [](auto b) { return b != 0; }))
        << "bytes behind the count that look like anything but a table";

    const TBytes full = GenerateAdversarialStream(TAdversarialKind::FullTable, 1);
    ASSERT_EQ(full.size(), ChunkSize);
    const auto fullChunk = ChunkAt(full, 0);
    // Bytes FF 1F give 8191 records; FirstPayloadOffset(8191) is 4 + 16 * 8191 = 131060, so the
    // table nearly fills the chunk.
    EXPECT_EQ((*fullChunk)[0], 0xFF);
    EXPECT_EQ((*fullChunk)[1], 0x1F);
    std::int64_t end = 0;
    Records(*fullChunk, &end);
    EXPECT_EQ(FirstPayloadOffset(8191), 131060);
    EXPECT_LE(end, static_cast<std::int64_t>(ChunkSize));

    const TBytes oversize = GenerateAdversarialStream(TAdversarialKind::OversizeTable, 1);
    ASSERT_EQ(oversize.size(), 3 * ChunkSize);
    const auto master = ChunkAt(oversize, 0);
    const auto second = ChunkAt(oversize, 1);
    const auto third = ChunkAt(oversize, 2);
    ExpectMasterChunk(*master, 3, {second.get(), third.get()});
    // Counts of 8192 and 65535 claim more headers than the chunk can hold; Records clamps them
    // when the chunks are walked.
    EXPECT_EQ(RecordCount(*second), 8192u);
    EXPECT_EQ(RecordCount(*third), 65535u);
}

TEST(Adversarial, SizesAroundTheShortPayloadSpan)
{
    const TBytes stream = GenerateAdversarialStream(TAdversarialKind::ShortSizes, 1);
    ASSERT_EQ(stream.size(), ChunkSize);
    const auto chunk = ChunkAt(stream, 0);
    std::int64_t end = 0;
    std::map<std::uint8_t, std::set<std::uint32_t>> sizes;
    std::uint64_t otherSizes = 0;
    // Audio and video sizes move the cursor, so together they must cover every size from 0 to 16;
    // other records' sizes are only summed.
    for (const auto& record : Records(*chunk, &end)) {
        if (IsAudioOrVideo(record.Header.Type))
            sizes[record.Header.Type].insert(record.Header.Size);
        else
            otherSizes += record.Header.Size;
    }
    std::set<std::uint32_t> all;
    for (std::uint32_t size = 0; size <= 16; ++size)
        all.insert(size);
    EXPECT_EQ(sizes[AudioType], all);
    EXPECT_EQ(sizes[VideoType], all);
    EXPECT_GT(otherSizes, 0u) << "other records with sizes that must not move the cursor";
    // Payloads fill the area from the table on; zeros follow.
    EXPECT_TRUE(std::none_of(chunk->begin() + FirstPayloadOffset(RecordCount(*chunk)),
                             chunk->begin() + end, [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(chunk->begin() + end, chunk->end(), [](auto b) { return b == 0; }));
}

TEST(Adversarial, RunawaySizesCarryTheCursorPastTheChunk)
{
    const TBytes stream = GenerateAdversarialStream(TAdversarialKind::RunawaySizes, 1);
    ASSERT_EQ(stream.size(), ChunkSize);
    const auto chunk = ChunkAt(stream, 0);
    std::int64_t end = 0;
    const auto records = Records(*chunk, &end);
    const auto chunkEnd = static_cast<std::int64_t>(ChunkSize);
    // The cursor passes the chunk's end by more than the largest 20-bit size.
    EXPECT_GT(end, chunkEnd + 0xFFFFF);
    bool straddles = false, past = false, largestOther = false;
    for (const auto& record : records) {
        if (IsAudioOrVideo(record.Header.Type)) {
            // A 16-byte payload window straddles the end when its payload begins inside the chunk
            // but ends beyond it.
            straddles |= record.Payload < chunkEnd && record.Payload + 16 > chunkEnd;
            past |= record.Payload > chunkEnd;
        }
        largestOther |= record.Header.Raw[0] == 0xFF && record.Header.Raw[1] == 0xFF &&
                        record.Header.Raw[2] == 0xF0 && record.Header.Raw[3] == 0x01;
    }
    EXPECT_TRUE(straddles) << "a payload window over the chunk's end";
    EXPECT_TRUE(past) << "a payload that starts past the chunk";
    EXPECT_TRUE(largestOther) << "FF FF F0 01: size 0xFFFFF on a record that is not located";
}

TEST(Adversarial, EveryTypeAndSubtype)
{
    const TBytes stream = GenerateAdversarialStream(TAdversarialKind::EveryType, 1);
    std::set<int> types;
    std::set<int> audioSubtypes, videoSubtypes;
    for (std::size_t k = 0; k < ChunkCount(stream); ++k) {
        const auto chunk = ChunkAt(stream, k);
        std::int64_t end = 0;
        for (const auto& record : Records(*chunk, &end)) {
            types.insert(record.Header.Type);
            if (record.Header.Type == AudioType)
                audioSubtypes.insert(record.Header.Subtype);
            if (record.Header.Type == VideoType)
                videoSubtypes.insert(record.Header.Subtype);
        }
        EXPECT_LE(end, static_cast<std::int64_t>(ChunkSize));
    }
    // Over all chunks every one of the 256 types appears, and audio and video records use all 16
    // subtypes each.
    EXPECT_EQ(types.size(), 256u);
    EXPECT_EQ(audioSubtypes.size(), 16u);
    EXPECT_EQ(videoSubtypes.size(), 16u);
}

TEST(Adversarial, FilesCutInsideTheLastChunk)
{
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        const TBytes inTable = GenerateAdversarialStream(TAdversarialKind::CutInTable, seed);
        ASSERT_GT(inTable.size(), ChunkSize);
        // Bytes of chunk 1 that the file holds: at least the 4-byte count, fewer than the table
        // needs, and not on a 16-byte header boundary.
        const std::size_t tableBytes = inTable.size() - ChunkSize;
        const auto cutTable = ChunkAt(inTable, 1);
        EXPECT_GE(tableBytes, 4u);
        EXPECT_LT(tableBytes, static_cast<std::size_t>(FirstPayloadOffset(RecordCount(*cutTable))));
        EXPECT_NE((tableBytes - 4) % 16, 0u) << "the cut falls inside a header";

        const TBytes inPayload = GenerateAdversarialStream(TAdversarialKind::CutInPayload, seed);
        EXPECT_EQ(inPayload.size(), 200'000u);
        const auto cutPayload = ChunkAt(inPayload, 1);
        std::int64_t end = 0;
        Records(*cutPayload, &end);
        // A 200000-byte file holds 68928 bytes of chunk 1; its table must end before that and its
        // payloads must run past it.
        EXPECT_LT(FirstPayloadOffset(RecordCount(*cutPayload)), 200'000 - 131'072);
        EXPECT_GT(end, 200'000 - 131'072);
    }
}

// A Display run over every kind of generated stream lists only whole
// 134-character lines and separators (the sanitizer build checks that no
// byte outside a chunk is read on the way).
TEST(Display, RunsOverGeneratedStreams)
{
    TStreamOptions options;
    options.MediaChunks = 3;
    options.EarlySeries = true;
    options.TrailingPartialBytes = 50'000;
    // An early-series stream with three media chunks and a 50000-byte cut chunk, next to one
    // stream of each adversarial kind.
    std::vector<std::pair<std::string, TBytes>> streams{{"realistic", GenerateStream(options)}};
    for (const auto kind : AdversarialKinds)
        streams.emplace_back(std::string(AdversarialKindName(kind)),
                             GenerateAdversarialStream(kind, 3));

    for (const auto& [name, stream] : streams) {
        SCOPED_TRACE(name);
        const test::TTempFile file(stream);
        TDisplaySettings settings;
        settings.FileName = file.Name();
        settings.CountText = "100";
        TMemoryTextView view;
        test::TRecordedLabel records, firstBytes;
        test::TRecordedMessages messages;
        // A count of 100 is more than any of these streams has chunks, so each run goes to the end
        // of its file.
        const std::int32_t shown =
            TDisplayRun().RunDisplay(settings, {view, records, firstBytes, messages});
        EXPECT_TRUE(messages.Shown.empty());
        std::size_t recordLines = 0;
        for (const auto line : view.Lines()) {
            // A line holding one space separates chunks; every other line is a 134-character
            // record line.
            if (line == " ")
                continue;
            EXPECT_EQ(line.size(), 134u) << line;
            ++recordLines;
        }
        if (name == "realistic") {
            // The master chunk lists nothing; the three whole media chunks
            // list every record.
            std::size_t expected = 0;
            for (std::size_t k = 1; k <= 3; ++k)
                expected += RecordCount(*ChunkAt(stream, k));
            const auto cut = ChunkAt(stream, 4);
            // The cut chunk lists only headers that lie wholly inside the file: (50000 - 4) / 16 =
            // 3124, unless its count is smaller.
            expected += std::min<std::size_t>(RecordCount(*cut), (50'000 - 4) / 16);
            EXPECT_EQ(recordLines, expected);
            EXPECT_EQ(shown, 5); // the master chunk, three whole chunks and the cut one
        }
    }
}

} // namespace
} // namespace ravelin
