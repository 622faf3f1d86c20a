/*
 * Checks that FormatRecordLine turns a decoded header and its chunk into a fixed 134-character
 * line: the header in hex, a size and kind label, then a window of the three bytes before the
 * payload and sixteen of the payload, with coloured spans over parts of the line. RecordKind
 * supplies the label, name and colour for each type and subtype pair. DescribeLine renders a
 * line's text with its spans so whole lines can be compared as one string. The tests also check
 * the facts the line carries: kind, size, window bytes and a bitmask of which window positions the
 * chunk actually holds.
 */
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
    // With two records the payloads start at 4 + 16 * 2 = 36; the video payload is 0x12 = 18
    // bytes, so the audio payload starts at 36 + 18.
    ASSERT_EQ(bytes[36], 0x10);
    auto chunk = std::make_unique<TChunk>();
    std::copy(bytes.begin(), bytes.end(), chunk->begin());

    const TRecordHeader video = DecodeRecordHeader(*chunk, 0);
    const TRecordHeader audio = DecodeRecordHeader(*chunk, 1);
    EXPECT_EQ(DescribeLine(FormatRecordLine(video, *chunk, 36)),
              "00 01 23 E0  00 00 00 00  00 00 00 00  00 00 00 00  size=00012 (video) | "
              "00 00 00  10 11 12 13  14 15 16 17  18 19 1A 1B  1C 1D 1E 1F "
              " [red 73+8] [purple 63+7] [green 52+10]");
    const TRecordLine audioLine = FormatRecordLine(audio, *chunk, 36 + 18);
    EXPECT_EQ(DescribeLine(audioLine),
              "00 00 C3 C0  AA BB CC DD  00 00 00 00  00 00 00 00  size=0000C (aud-P) | "
              "1F 20 21  40 41 42 43  44 45 46 47  48 49 4A 4B  80 81 82 83 "
              " [red 121+15] [red 73+8] [blue 63+7] [green 52+10]");

    // The facts the line was made from.
    EXPECT_EQ(audioLine.Kind.Id, TKindId::AudioPes);
    EXPECT_EQ(audioLine.Size, 12u);
    // All 19 window positions lie inside the chunk, so each of the 19 bits is set.
    EXPECT_EQ(audioLine.Window.Present, (1u << 19) - 1);
    const std::array<std::uint8_t, 19> window{0x1F, 0x20, 0x21, 0x40, 0x41, 0x42, 0x43,
                                              0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A,
                                              0x4B, 0x80, 0x81, 0x82, 0x83};
    EXPECT_EQ(audioLine.Window.Bytes, window);
}

TEST(RecordLine, ShortPayloadSpanCoversTheBytesBeyondThePayload)
{
    // Where the red span starts for sizes 0 to 15: at the first window byte
    // past the payload, or at the space in front of it where that byte opens
    // a group (sizes 0, 4, 8, 12). 121 for size 12 is the example chunk's.
    constexpr int Starts[16] = {82,  86,  89,  92,  95,  99,  102, 105,
                                108, 112, 115, 118, 121, 125, 128, 131};
    // A single audio record of subtype 0, which the tests give every size from 0 to 20 by
    // overriding header.Size.
    const auto chunk = TChunkBuilder().Record(0, 0, 0xC0).Build();
    for (std::uint32_t size = 0; size <= 20; ++size) {
        SCOPED_TRACE(size);
        TRecordHeader header = DecodeRecordHeader(*chunk, 0);
        header.Size = size;
        const TRecordLine line = FormatRecordLine(header, *chunk, 20);
        ASSERT_EQ(line.Text().size(), 134u);
        // From size 16 on, the payload fills the whole window, so there is no short-payload span
        // and the first of the three spans starts at 73.
        if (size >= 16) {
            EXPECT_EQ(line.Spans().size(), 3u);
            EXPECT_EQ(line.Spans()[0].Start, 73);
            continue;
        }
        // To the end of the line and over its line break.
        const int start = Starts[size];
        ASSERT_EQ(line.Spans().size(), 4u);
        EXPECT_EQ(line.Spans()[0], (TColourSpan{start, 134 - start, Colours::Red, true}));
    }
}

TEST(RecordLine, OtherRecordsShowOnlyTheirHeaderAndType)
{
    // Type 0x01 with size 0xFFFFF: the extra payload bytes must not appear, so the window columns
    // are blank.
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
        TKindId Id;
        const char* Label;
        const char* Name;
        std::optional<TColour> Colour;
    };
    using enum TKindId;
    // Audio and video kinds depend on both type and subtype; any other type falls back to its hex
    // value with no colour.
    const TKindCase cases[] = {
        {0xC0, 3, AudioPes, "(aud-P)", "aud-P", Colours::Blue},
        {0xC0, 6, Audio, "(audio)", "audio", Colours::Green},
        {0xC0, 7, Audio, "(audio)", "audio", Colours::Green},
        {0xC0, 0, Audio, "(audio)", "audio", Colours::Green},
        {0xE0, 6, VideoPes, "(vid-P)", "vid-P", Colours::Red},
        {0xE0, 7, VideoSequence, "(vid-H)", "vid-H", Colours::Maroon},
        {0xE0, 3, Video, "(video)", "video", Colours::Purple},
        {0xE0, 0xB, Video, "(video)", "video", Colours::Purple},
        {0x00, 3, Other, "(0x00) ", "0x00", std::nullopt},
        {0xFF, 6, Other, "(0xFF) ", "0xFF", std::nullopt},
        {0xC1, 3, Other, "(0xC1) ", "0xC1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const TRecordKind kind = RecordKind(c.Type, c.Subtype);
        EXPECT_EQ(kind.Id, c.Id);
        EXPECT_EQ(kind.Text(), c.Label);
        EXPECT_EQ(kind.Name(), c.Name);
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
    // The window starts 3 bytes before the payload, at ChunkSize - 5, so it shows A3 to A7 and
    // then dashes for the 14 positions past the chunk.
    EXPECT_EQ(line.Text().substr(73),
              "A3 A4 A5  A6 A7 -- --  -- -- -- --  -- -- -- --  -- -- -- -- ");
    // The line's facts say the same: window bytes 0-4 are there, the rest not.
    EXPECT_EQ(line.Window.Present, 0b11111u);
    EXPECT_EQ(line.Window.Bytes[0], 0xA3);
    EXPECT_EQ(line.Window.Bytes[4], 0xA7);
    EXPECT_EQ(line.Window.Bytes[5], 0x00);
    // Far past the end, every position is outside.
    EXPECT_EQ(FormatRecordLine(header, chunk, 5 * ChunkSize).Text().substr(73, 8), "-- -- --");

    // Positions past the bytes the file delivered count as outside too.
    const TRecordLine partial = FormatRecordLine(header, chunk, ChunkSize - 5, ChunkSize - 4);
    EXPECT_EQ(partial.Text().substr(73),
              "A0 A1 A2  A3 -- -- --  -- -- -- --  -- -- -- --  -- -- -- -- ");
}

} // namespace
} // namespace ravelin
