#pragma once

// What every TTextView must do, written once against the interface and
// instantiated for each implementation (the in-memory view and the window's
// RichEdit1 binding), so that the two cannot drift apart.
//
// An implementation takes part through a harness type H with
//   H()                       the view with its normal capacity
//   explicit H(int64_t)       the view holding at most that many characters
//   TTextView& View()
//   std::string Text()        the whole text, line breaks as CR LF
//   TColour ColourAt(int64_t) std::string FontNameAt(int64_t)
//   int64_t SelectionStart()  int64_t SelectionLength()
// and is instantiated with
//   INSTANTIATE_TYPED_TEST_SUITE_P(Name, TextViewContract, ::testing::Types<H>);

#include "base/Exceptions.h"
#include "display/DisplayRun.h"
#include "display/TextView.h"
#include "lines/Colour.h"
#include "tests/support/ChunkBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin::test {

// The example chunk of the record-line format: a video record of size 18
// (subtype 3) and an audio record of size 12 (subtype 3), their payloads 10..21
// and 40..4B, then 80..87.
inline std::vector<std::uint8_t> ExampleRecordsChunk()
{
    const std::uint8_t video[16] = {0x00, 0x01, 0x23, 0xE0};
    const std::uint8_t audio[16] = {0x00, 0x00, 0xC3, 0xC0, 0xAA, 0xBB, 0xCC, 0xDD};
    TChunkBuilder builder;
    builder.Tag(0x11, 0x22).RawRecord(video).RawRecord(audio);
    for (std::uint8_t byte = 0x10; byte <= 0x21; ++byte)
        builder.Payload({byte});
    for (std::uint8_t byte = 0x40; byte <= 0x4B; ++byte)
        builder.Payload({byte});
    builder.Payload({0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87});
    return builder.Bytes();
}

// Its listing with line breaks on: each line, then the runs of characters
// that are not black ("[red 121+15]" reaches over the line break).
inline constexpr std::string_view ExampleRecordsListing =
    "00 01 23 E0  00 00 00 00  00 00 00 00  00 00 00 00  size=00012 (video) | "
    "00 00 00  10 11 12 13  14 15 16 17  18 19 1A 1B  1C 1D 1E 1F "
    " [green 52+10] [purple 63+7] [red 73+8]\n"
    "00 00 C3 C0  AA BB CC DD  00 00 00 00  00 00 00 00  size=0000C (aud-P) | "
    "1F 20 21  40 41 42 43  44 45 46 47  48 49 4A 4B  80 81 82 83 "
    " [green 52+10] [blue 63+7] [red 73+8] [red 121+15]\n"
    " \n";

// A harness's text with its colours, in the form of ExampleRecordsListing.
template <typename H> std::string DescribeListing(const H& harness)
{
    const std::string text = harness.Text();
    std::string description;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const std::size_t breakEnd = std::min(lineEnd + 2, text.size());
        description.append(text, lineStart, lineEnd - lineStart);
        for (std::size_t at = lineStart; at < breakEnd;) {
            const TColour colour = harness.ColourAt(static_cast<std::int64_t>(at));
            std::size_t runEnd = at + 1;
            while (runEnd < breakEnd &&
                   harness.ColourAt(static_cast<std::int64_t>(runEnd)) == colour)
                ++runEnd;
            if (colour != Colours::Black)
                description += " [" + std::string(ColourName(colour)) + ' ' +
                               std::to_string(at - lineStart) + '+' + std::to_string(runEnd - at) +
                               ']';
            at = runEnd;
        }
        description += '\n';
        lineStart = breakEnd;
    }
    return description;
}

class TSilentMessages final : public TMessageSink {
public:
    void ShowMessage(std::string_view text, std::string_view) override { Shown.emplace_back(text); }
    std::vector<std::string> Shown;
};

class TIgnoredLabel final : public TLabelView {
public:
    void SetCaption(std::string_view) override {}
};

template <typename H> class TextViewContract : public ::testing::Test {
protected:
    H harness_;
    TTextView& view_ = harness_.View();
};

TYPED_TEST_SUITE_P(TextViewContract);

TYPED_TEST_P(TextViewContract, AddLineAppendsLinesWithTwoCharacterBreaks)
{
    TTextView& view = this->view_;
    EXPECT_EQ(view.TextLength(), 0);
    view.AddLine("abc");
    EXPECT_EQ(view.TextLength(), 5);
    view.AddLine("");
    EXPECT_EQ(view.TextLength(), 7);
    view.AddLine("x y");
    EXPECT_EQ(view.TextLength(), 12);
    EXPECT_EQ(this->harness_.Text(), "abc\r\n\r\nx y\r\n");
}

TYPED_TEST_P(TextViewContract, FormatOnAnEmptySelectionAppliesToTheTextAddedNext)
{
    TTextView& view = this->view_;
    view.SetColour(Colours::Black);
    view.SetFontName("Fixedsys");
    view.AddLine("ab");
    view.Select(view.TextLength(), 0);
    view.SetColour(Colours::Blue);
    view.AddLine("cd");

    const auto& harness = this->harness_;
    for (std::int64_t at = 0; at < 4; ++at)
        EXPECT_EQ(harness.ColourAt(at), Colours::Black) << at;
    for (std::int64_t at = 4; at < 8; ++at)
        EXPECT_EQ(harness.ColourAt(at), Colours::Blue) << at;
    for (std::int64_t at = 0; at < 8; ++at)
        EXPECT_EQ(harness.FontNameAt(at), "Fixedsys") << at;
}

TYPED_TEST_P(TextViewContract, SelectionTakesTheFormatExactly)
{
    TTextView& view = this->view_;
    view.SetColour(Colours::Black);
    view.SetFontName("Fixedsys");
    view.AddLine("abcd"); // 0-3, break 4-5
    view.AddLine("efgh"); // 6-9, break 10-11

    // Over a line break, as the short-payload span does.
    view.Select(2, 4);
    EXPECT_EQ(this->harness_.SelectionStart(), 2);
    EXPECT_EQ(this->harness_.SelectionLength(), 4);
    view.SetColour(Colours::Red);
    view.Select(7, 2);
    view.SetFontName("Courier");
    view.AddLine("ij"); // the selection's formats do not reach new text

    const auto& harness = this->harness_;
    const std::vector<TColour> colours{
        Colours::Black, Colours::Black, Colours::Red,   Colours::Red,   Colours::Red,
        Colours::Red,   Colours::Black, Colours::Black, Colours::Black, Colours::Black,
        Colours::Black, Colours::Black, Colours::Black, Colours::Black};
    for (std::size_t at = 0; at < colours.size(); ++at)
        EXPECT_EQ(harness.ColourAt(static_cast<std::int64_t>(at)), colours[at]) << at;
    EXPECT_EQ(harness.FontNameAt(6), "Fixedsys");
    EXPECT_EQ(harness.FontNameAt(7), "Courier");
    EXPECT_EQ(harness.FontNameAt(8), "Courier");
    EXPECT_EQ(harness.FontNameAt(9), "Fixedsys");
    EXPECT_EQ(harness.FontNameAt(12), "Fixedsys");
}

TYPED_TEST_P(TextViewContract, SelectStaysInsideTheText)
{
    TTextView& view = this->view_;
    view.AddLine("abcd");
    view.AddLine("efgh");
    struct TCase {
        std::int64_t Start, Length, SelectionStart, SelectionLength;
    };
    for (const TCase& c : {TCase{8, 100, 8, 4}, TCase{100, 5, 12, 0}, TCase{-3, 2, 0, 2},
                           TCase{6, -1, 6, 0}, TCase{0, 12, 0, 12}}) {
        view.Select(c.Start, c.Length);
        EXPECT_EQ(this->harness_.SelectionStart(), c.SelectionStart) << c.Start << '+' << c.Length;
        EXPECT_EQ(this->harness_.SelectionLength(), c.SelectionLength)
            << c.Start << '+' << c.Length;
    }
}

TYPED_TEST_P(TextViewContract, ClearEmptiesTheView)
{
    TTextView& view = this->view_;
    view.AddLine("abcd");
    view.Select(1, 2);
    view.Clear();
    EXPECT_EQ(view.TextLength(), 0);
    EXPECT_EQ(this->harness_.Text(), "");
    EXPECT_EQ(this->harness_.SelectionStart(), 0);
    EXPECT_EQ(this->harness_.SelectionLength(), 0);
    view.AddLine("x");
    EXPECT_EQ(this->harness_.Text(), "x\r\n");
}

TYPED_TEST_P(TextViewContract, ALineBeyondTheCapacityIsRefusedWhole)
{
    TypeParam small(20);
    TTextView& view = small.View();
    view.AddLine("12345678");
    view.AddLine("abcdefgh"); // exactly 20 with both breaks
    EXPECT_EQ(view.TextLength(), 20);
    try {
        view.AddLine("");
        FAIL() << "a line past the capacity was taken";
    } catch (const EOutOfResources& error) {
        EXPECT_EQ(error.Message(), LineInsertionError);
    }
    EXPECT_EQ(view.TextLength(), 20);
    EXPECT_EQ(small.Text(), "12345678\r\nabcdefgh\r\n");
}

TYPED_TEST_P(TextViewContract, DisplayRunListsTheExampleRecordsInColour)
{
    const TTempFile stream(ExampleRecordsChunk());
    TDisplaySettings settings;
    settings.FileName = stream.Name();
    TIgnoredLabel recordLabel, firstBytesLabel;
    TSilentMessages messages;
    RunDisplay(settings, this->view_, recordLabel, firstBytesLabel, messages);

    EXPECT_EQ(DescribeListing(this->harness_), ExampleRecordsListing);
    EXPECT_TRUE(messages.Shown.empty());
    // The run leaves the selection on the last span it coloured: "size=0000C".
    EXPECT_EQ(this->harness_.SelectionStart(), 136 + 52);
    EXPECT_EQ(this->harness_.SelectionLength(), 10);
}

REGISTER_TYPED_TEST_SUITE_P(TextViewContract, AddLineAppendsLinesWithTwoCharacterBreaks,
                            FormatOnAnEmptySelectionAppliesToTheTextAddedNext,
                            SelectionTakesTheFormatExactly, SelectStaysInsideTheText,
                            ClearEmptiesTheView, ALineBeyondTheCapacityIsRefusedWhole,
                            DisplayRunListsTheExampleRecordsInColour);

} // namespace ravelin::test
