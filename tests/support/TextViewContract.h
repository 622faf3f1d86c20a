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
#include "tests/support/ExampleChunk.h"
#include "tests/support/Listing.h"
#include "tests/support/Recorders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin::test {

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
    TRecordedLabel recordLabel, firstBytesLabel;
    TRecordedMessages messages;
    EXPECT_EQ(
        TDisplayRun().RunDisplay(settings, {this->view_, recordLabel, firstBytesLabel, messages}),
        1);

    EXPECT_EQ(DescribeView(this->harness_), ExampleRecordsListing);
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
