#include "stream/RecordHeader.h"

#include "tests/support/ChunkBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace ravelin {
namespace {

struct THeaderCase {
    std::array<std::uint8_t, 4> Bytes;
    std::uint32_t Size;
    std::uint8_t Subtype;
    std::uint8_t Type;
};

// The decoding examples of the record-header layout: size in the top 20 bits,
// subtype in the low nibble of byte 2, type in byte 3.
constexpr THeaderCase Cases[] = {
    {{0x12, 0x34, 0x56, 0xE0}, 0x12345, 6, 0xE0}, {{0x00, 0x00, 0x13, 0xC0}, 1, 3, 0xC0},
    {{0xFF, 0xFF, 0xF0, 0x01}, 0xFFFFF, 0, 0x01}, {{0x00, 0x01, 0x23, 0xE0}, 18, 3, 0xE0},
    {{0x00, 0x00, 0xC3, 0xC0}, 12, 3, 0xC0},
};

// Decodes raw as the second header of a chunk's table, so that the index
// arithmetic is exercised too, and checks the fields.
void ExpectDecodes(const TRecordHeaderBytes& raw, std::uint32_t size, std::uint8_t subtype,
                   std::uint8_t type)
{
    const auto chunk = test::TChunkBuilder().Record(0, 0, 0x05).RawRecord(raw).Build();
    const TRecordHeader header = DecodeRecordHeader(*chunk, 1);
    EXPECT_EQ(header.Size, size);
    EXPECT_EQ(header.Subtype, subtype);
    EXPECT_EQ(header.Type, type);
    EXPECT_EQ(header.Raw, raw);
}

TEST(RecordHeader, DecodesSizeSubtypeAndType)
{
    for (const auto& c : Cases) {
        SCOPED_TRACE(testing::Message() << int(c.Bytes[0]) << ' ' << int(c.Bytes[1]) << ' '
                                        << int(c.Bytes[2]) << ' ' << int(c.Bytes[3]));
        const std::array<std::uint8_t, 16> raw{
            c.Bytes[0], c.Bytes[1], c.Bytes[2], c.Bytes[3], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        ExpectDecodes(raw, c.Size, c.Subtype, c.Type);
    }
}

struct TEncodeCase {
    std::uint32_t Size;
    std::uint8_t Subtype;
    std::uint8_t Type;
    std::uint64_t Timestamp;
};

// Each field at its smallest and largest, and sizes on the nibble and byte
// borders of bytes 0-2, where a shift off by four would show.
constexpr TEncodeCase EncodeCases[] = {
    {0, 0, 0x00, 0},
    {0xFFFFF, 0xF, 0xFF, 0xFFFFFFFFFFFFFFFF},
    {1, 0x3, AudioType, 1},
    {0xF, 0x0, VideoType, 0x0102030405060708},
    {0x10, 0xF, 0x01, 0x8000000000000000},
    {0xFFF, 0x6, VideoType, 0xFF},
    {0x1000, 0x9, AudioType, 0x0100},
    {0x7FFFF, 0xE, 0x02, 7'200'000'000'000}, // two hours in nanoseconds
    {0x80000, 0x1, 0x05, 0x7FFFFFFFFFFFFFFF},
};

TEST(RecordHeader, EncodeIsTheInverseOfDecode)
{
    for (const auto& c : EncodeCases) {
        SCOPED_TRACE(testing::Message() << "size " << c.Size << " subtype " << int(c.Subtype)
                                        << " type " << int(c.Type));
        const TRecordHeaderBytes raw = EncodeRecordHeader(c.Size, c.Subtype, c.Type, c.Timestamp);
        ExpectDecodes(raw, c.Size, c.Subtype, c.Type);
        EXPECT_EQ(raw[4] | raw[5] | raw[6] | raw[7], 0);
        std::uint64_t timestamp = 0;
        for (std::size_t i = 8; i < RecordHeaderSize; ++i)
            timestamp = timestamp << 8 | raw[i]; // big-endian
        EXPECT_EQ(timestamp, c.Timestamp);
    }

    // And the other way: the decoding examples encode back to their bytes.
    for (const auto& c : Cases) {
        const TRecordHeaderBytes raw = EncodeRecordHeader(c.Size, c.Subtype, c.Type);
        EXPECT_TRUE(std::equal(c.Bytes.begin(), c.Bytes.end(), raw.begin())) << c.Size;
    }
}

TEST(RecordHeader, EncodeKeepsOnlyTheBitsTheTableHolds)
{
    EXPECT_EQ(EncodeRecordHeader(0x123456, 0x1A, 0xE0), EncodeRecordHeader(0x23456, 0xA, 0xE0));
}

TEST(RecordHeader, CountIsLittleEndianAndTheLastTableEntryDecodes)
{
    TChunk chunk{};
    for (auto [b0, b1, count] : {std::array{3u, 0u, 3u}, {0u, 1u, 256u}, {0xFFu, 0x1Fu, 8191u}}) {
        chunk[0] = static_cast<std::uint8_t>(b0);
        chunk[1] = static_cast<std::uint8_t>(b1);
        EXPECT_EQ(RecordCount(chunk), count);
    }
    // Entry 8190 ends at byte 131059, inside the chunk.
    chunk[4 + 16 * 8190 + 3] = 0xC0;
    chunk[4 + 16 * 8190 + 15] = 0xAB;
    const TRecordHeader last = DecodeRecordHeader(chunk, MaxRecordCount - 1);
    EXPECT_EQ(last.Type, 0xC0);
    EXPECT_EQ(last.Raw[15], 0xAB);
    EXPECT_EQ(MaxRecordCount, 8191u);
}

} // namespace
} // namespace ravelin
