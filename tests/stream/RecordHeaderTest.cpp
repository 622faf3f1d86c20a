#include "stream/RecordHeader.h"

#include "tests/support/ChunkBuilder.h"

#include <gtest/gtest.h>

#include <array>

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

TEST(RecordHeader, DecodesSizeSubtypeAndType)
{
    for (const auto& c : Cases) {
        SCOPED_TRACE(testing::Message() << int(c.Bytes[0]) << ' ' << int(c.Bytes[1]) << ' '
                                        << int(c.Bytes[2]) << ' ' << int(c.Bytes[3]));
        const std::array<std::uint8_t, 16> raw{
            c.Bytes[0], c.Bytes[1], c.Bytes[2], c.Bytes[3], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        // Put it second in the table, so the index arithmetic is exercised.
        const auto chunk = test::TChunkBuilder().Record(0, 0, 0x05).RawRecord(raw).Build();
        const TRecordHeader header = DecodeRecordHeader(*chunk, 1);
        EXPECT_EQ(header.Size, c.Size);
        EXPECT_EQ(header.Subtype, c.Subtype);
        EXPECT_EQ(header.Type, c.Type);
        EXPECT_EQ(header.Raw, raw);
    }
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
