#include "lines/RecordLine.h"

#include "stream/RecordHeader.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/ExampleChunk.h"
#include "tests/support/Listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ravelin {
namespace {

using test::DescribeLine;
using test::TChunkBuilder;

// The example chunk of the record-line format (tests/support/ExampleChunk.h).
TEST(RecordLine, TheTwoExampleLinesByteForByte)
{
    const auto bytes = test::ExampleRecordsChunk();
    ASSERT_EQ(bytes[36], 0x10);
    auto chunk = std::make_unique<TChunk>();
    std::copy(bytes.begin(), bytes.end(), chunk->begin());

    const TRecordHeader video = DecodeRecordHeader(*chunk, 0);
    const TRecordHeader audio = DecodeRecordHeader(*chunk, 1);
    EXPECT_EQ(DescribeLine(FormatRecordLine(video, *chunk, 36)),
              "00 01 23 E0  00 00 00 00  00 00 00 00  00 00 00 00  size=00012 (video) | "
              "00 00 00  10 11 12 13  14 15 16 17  18 19 1A 1B  1C 1D 1E 1F "
              " [red 73+8] [purple 63+7] [green 52+10]");
    EXPECT_EQ(DescribeLine(FormatRecordLine(audio, *chunk, 36 + 18)),
              "00 00 C3 C0  AA BB CC DD  00 00 00 00  00 00 00 00  size=0000C (aud-P) | "
              "1F 20 21  40 41 42 43  44 45 46 47  48 49 4A 4B  80 81 82 83 "
              " [red 121+15] [red 73+8] [blue 63+7] [green 52+10]");
}

// Column of window byte j: three characters a byte, one extra space after
// window bytes 2, 6, 10 and 14.
int WindowColumn(int j)
{
    return 73 + 3 * j + (j + 1) / 4;
}

TEST(RecordLine, ShortPayloadSpanCoversTheBytesBeyondThePayload)
{
    const auto chunk = TChunkBuilder().Record(0, 0, 0xC0).Build();
    for (std::uint32_t size = 0; size <= 20; ++size) {
        SCOPED_TRACE(size);
        TRecordHeader header = DecodeRecordHeader(*chunk, 0);
        header.Size = size;
        const TRecordLine line = FormatRecordLine(header, *chunk, 20);
        ASSERT_EQ(line.Text().size(), 134u);
        if (size >= 16) {
            EXPECT_EQ(line.Spans().size(), 3u);
            EXPECT_EQ(line.Spans()[0].Start, 73);
            continue;
        }
        // From the first byte past the payload, taking the space in front of
        // it where it opens a group, to the end and over the line break.
        const int firstBeyond = 3 + static_cast<int>(size);
        const int start = WindowColumn(firstBeyond) - (size % 4 == 0 ? 1 : 0);
        ASSERT_EQ(line.Spans().size(), 4u);
        const TColourSpan span = line.Spans()[0];
        EXPECT_EQ(span, (TColourSpan{start, 136 - start, 136 - start, Colours::Red}));
    }
    // The two ends of the range: size 15 is the last byte and its space plus
    // the line break; size 0 starts at column 82.
    TRecordHeader header = DecodeRecordHeader(*chunk, 0);
    header.Size = 15;
    EXPECT_EQ(FormatRecordLine(header, *chunk, 20).Spans()[0],
              (TColourSpan{131, 5, 5, Colours::Red}));
    header.Size = 0;
    EXPECT_EQ(FormatRecordLine(header, *chunk, 20).Spans()[0].Start, 82);
}

TEST(RecordLine, OtherRecordsShowOnlyTheirHeaderAndType)
{
    const auto chunk = TChunkBuilder().Record(0xFFFFF, 0, 0x01, {1, 2}).Payload({9, 9, 9}).Build();
    const TRecordLine line = FormatRecordLine(DecodeRecordHeader(*chunk, 0), *chunk, 20);
    EXPECT_EQ(DescribeLine(line), "FF FF F0 01  01 02 00 00  00 00 00 00  00 00 00 00 " +
                                      std::string(12, ' ') + "(0x01)  | " + std::string(61, ' ') +
                                      " [red 73+8] [green 52+10]");
}

TEST(RecordLine, KindLabelsAndTheirColours)
{
    struct TKindCase {
        std::uint8_t Type;
        std::uint8_t Subtype;
        const char* Label;
        std::optional<TColour> Colour;
    };
    const TKindCase cases[] = {
        {0xC0, 3, "(aud-P)", Colours::Blue},   {0xC0, 6, "(audio)", Colours::Green},
        {0xC0, 7, "(audio)", Colours::Green},  {0xC0, 0, "(audio)", Colours::Green},
        {0xE0, 6, "(vid-P)", Colours::Red},    {0xE0, 7, "(vid-H)", Colours::Maroon},
        {0xE0, 3, "(video)", Colours::Purple}, {0xE0, 0xB, "(video)", Colours::Purple},
        {0x00, 3, "(0x00) ", std::nullopt},    {0xFF, 6, "(0xFF) ", std::nullopt},
        {0xC1, 3, "(0xC1) ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const TRecordKind kind = RecordKind(c.Type, c.Subtype);
        EXPECT_EQ(kind.Text(), c.Label);
        EXPECT_EQ(kind.Colour, c.Colour);
    }
}

TEST(RecordLine, WindowShowsDashesOutsideTheChunk)
{
    TChunk chunk{};
    for (std::size_t i = ChunkSize - 8; i < ChunkSize; ++i)
        chunk[i] = static_cast<std::uint8_t>(0xA0 + (i - (ChunkSize - 8)));
    TRecordHeader header;
    header.Type = 0xE0;
    header.Size = 0xFFFFF;

    // The payload starts 2 bytes before the end of the chunk.
    const TRecordLine line = FormatRecordLine(header, chunk, ChunkSize - 2);
    EXPECT_EQ(line.Text().substr(73),
              "A3 A4 A5  A6 A7 -- --  -- -- -- --  -- -- -- --  -- -- -- -- ");
    // Far past the end, every position is outside.
    EXPECT_EQ(FormatRecordLine(header, chunk, 5 * ChunkSize).Text().substr(73, 8), "-- -- --");

    // Positions past the bytes the file delivered count as outside too.
    const TRecordLine partial = FormatRecordLine(header, chunk, ChunkSize - 5, ChunkSize - 4);
    EXPECT_EQ(partial.Text().substr(73),
              "A0 A1 A2  A3 -- -- --  -- -- -- --  -- -- -- --  -- -- -- -- ");
}

} // namespace
} // namespace ravelin
