#pragma once

// What every TTextView must do, written once against the interface and
// instantiated for each implementation (the in-memory view, the terminal
// view and the window's RichEdit1 binding), so that they cannot drift apart.
//
// An implementation takes part through a harness type H, derived from
// TTextViewCapabilities, with
//   H()                       the view with its normal capacity
//   TTextView& View()
//   std::string Text()        the whole text, line breaks as CR LF
//   TColour ColourAt(int64_t)
//   int64_t SelectionStart()  int64_t SelectionLength()
// and, as its flags say,
//   explicit H(int64_t)       the view holding at most that many characters
//   std::string FontNameAt(int64_t)
// and is instantiated with
//   INSTANTIATE_TYPED_TEST_SUITE_P(Name, TextViewContract, ::testing::Types<H>);

#include "base/Exceptions.h"
#include "display/DisplayRun.h"
#include "display/MemoryTextView.h"
#include "interfaces/TextView.h"
#include "lines/Colour.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/ExampleChunk.h"
#include "tests/support/Listing.h"
#include "tests/support/Recorders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin::test {

// What a view can do. A harness turns off what its view cannot by declaring
// the flag again as false; the shared tests then check what the view does
// promise instead. A colour the view cannot show leaves the character as it
// was, which in these tests is black.
struct TTextViewCapabilities {
    // The capacity constructor, and AddLine refusing a line past it.
    static constexpr bool HasCapacity = true;
    // A typeface per character, read with FontNameAt.
    static constexpr bool HasTypeface = true;
    // A colour per character at all.
    static constexpr bool ShowsColour = true;
    // Line breaks take colours like the other characters.
    static constexpr bool BreaksTakeColour = true;
    // SetColour on a selection reaches lines before the last one; a view
    // that writes lines out as they come can recolour only the newest.
    static constexpr bool RecoloursEarlierLines = true;
    // Clear takes back the text shown; written output stays where it went.
    static constexpr bool ClearTakesBackText = true;
};

// Where a coloured character sits, as far as the capabilities tell apart.
enum class TPlace { LastLine, LastBreak, EarlierLine, EarlierBreak };

// The colour a view with H's capabilities shows for a character that was
// given this colour.
template <typename H> constexpr TColour ShownColour(TColour colour, TPlace place)
{
    const bool lineBreak = place == TPlace::LastBreak || place == TPlace::EarlierBreak;
    const bool earlier = place == TPlace::EarlierLine || place == TPlace::EarlierBreak;
    const bool shown = H::ShowsColour && (!lineBreak || H::BreaksTakeColour) &&
                       (!earlier || H::RecoloursEarlierLines);
    return shown ? colour : Colours::Black;
}

// Characters [From, To) given one colour.
struct TColourRun {
    std::int64_t From, To;
    TColour Colour;
    TPlace Place;
};

// The colours of a text of this length that is black but for the runs, as a
// view with H's capabilities shows them.
template <typename H>
std::vector<TColour> ShownColours(std::int64_t length, std::initializer_list<TColourRun> runs)
{
    std::vector<TColour> colours(static_cast<std::size_t>(length), Colours::Black);
    for (const TColourRun& run : runs)
        std::fill(colours.begin() + run.From, colours.begin() + run.To,
                  ShownColour<H>(run.Colour, run.Place));
    return colours;
}

template <typename H> void ExpectColours(const H& harness, const std::vector<TColour>& colours)
{
    for (std::size_t at = 0; at < colours.size(); ++at)
        EXPECT_EQ(harness.ColourAt(static_cast<std::int64_t>(at)), colours[at]) << "at " << at;
}

// A view's text with the colours a view with H's capabilities would show
// for it, in the form DescribeView reads. The Display run colours only the
// line it has just added, so every character counts as in the last line.
template <typename H> class TShownAs {
public:
    explicit TShownAs(const TMemoryTextView& view) : view_(view) {}
    const std::string& Text() const { return view_.Text(); }
    TColour ColourAt(std::int64_t at) const
    {
        const char c = view_.Text().at(static_cast<std::size_t>(at));
        return ShownColour<H>(view_.ColourAt(at),
                              c == '\r' || c == '\n' ? TPlace::LastBreak : TPlace::LastLine);
    }

private:
    const TMemoryTextView& view_;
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
    ExpectColours(harness, ShownColours<TypeParam>(8, {{4, 6, Colours::Blue, TPlace::LastLine},
                                                       {6, 8, Colours::Blue, TPlace::LastBreak}}));
    if constexpr (TypeParam::HasTypeface) {
        for (std::int64_t at = 0; at < 8; ++at)
            EXPECT_EQ(harness.FontNameAt(at), "Fixedsys") << at;
    }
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

    // The red went to a line that is no longer the last.
    const auto& harness = this->harness_;
    ExpectColours(harness,
                  ShownColours<TypeParam>(14, {{2, 4, Colours::Red, TPlace::EarlierLine},
                                               {4, 6, Colours::Red, TPlace::EarlierBreak}}));
    if constexpr (TypeParam::HasTypeface) {
        EXPECT_EQ(harness.FontNameAt(6), "Fixedsys");
        EXPECT_EQ(harness.FontNameAt(7), "Courier");
        EXPECT_EQ(harness.FontNameAt(8), "Courier");
        EXPECT_EQ(harness.FontNameAt(9), "Fixedsys");
        EXPECT_EQ(harness.FontNameAt(12), "Fixedsys");
    }
}

TYPED_TEST_P(TextViewContract, SelectionsInTheLastLineTakeTheirColoursExactly)
{
    TTextView& view = this->view_;
    view.SetColour(Colours::Black);
    view.AddLine("abcd");   // 0-3, break 4-5
    view.AddLine("efghij"); // 6-11, break 12-13

    // Runs that touch, one inside another, and one over the line break.
    struct TSpan {
        std::int64_t Start, Length;
        TColour Colour;
    };
    for (const TSpan& span : {TSpan{6, 1, Colours::Green}, TSpan{7, 3, Colours::Red},
                              TSpan{8, 1, Colours::Purple}, TSpan{10, 4, Colours::Blue}}) {
        view.Select(span.Start, span.Length);
        view.SetColour(span.Colour);
    }
    EXPECT_EQ(this->harness_.SelectionStart(), 10);
    EXPECT_EQ(this->harness_.SelectionLength(), 4);
    view.AddLine("k"); // 14, break 15-16
    EXPECT_EQ(view.TextLength(), 17);
    EXPECT_EQ(this->harness_.Text(), "abcd\r\nefghij\r\nk\r\n");

    ExpectColours(this->harness_,
                  ShownColours<TypeParam>(17, {{6, 7, Colours::Green, TPlace::LastLine},
                                               {7, 8, Colours::Red, TPlace::LastLine},
                                               {8, 9, Colours::Purple, TPlace::LastLine},
                                               {9, 10, Colours::Red, TPlace::LastLine},
                                               {10, 12, Colours::Blue, TPlace::LastLine},
                                               {12, 14, Colours::Blue, TPlace::LastBreak}}));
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
    const std::string kept = TypeParam::ClearTakesBackText ? "" : "abcd\r\n";
    EXPECT_EQ(this->harness_.Text(), kept);
    EXPECT_EQ(this->harness_.SelectionStart(), 0);
    EXPECT_EQ(this->harness_.SelectionLength(), 0);
    view.AddLine("x");
    EXPECT_EQ(view.TextLength(), 3);
    EXPECT_EQ(this->harness_.Text(), kept + "x\r\n");
}

TYPED_TEST_P(TextViewContract, ALineBeyondTheCapacityIsRefusedWhole)
{
    if constexpr (!TypeParam::HasCapacity) {
        GTEST_SKIP() << "the view has no capacity";
    } else {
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

    using H = TypeParam;
    if constexpr (H::ShowsColour && H::BreaksTakeColour) {
        EXPECT_EQ(DescribeView(this->harness_), ExampleRecordsListing);
    } else {
        // Held to the in-memory view's run, with the colours this view can show.
        TMemoryTextView reference;
        TRecordedLabel referenceRecords, referenceFirstBytes;
        TDisplayRun().RunDisplay(settings,
                                 {reference, referenceRecords, referenceFirstBytes, messages});
        ASSERT_EQ(DescribeView(reference), ExampleRecordsListing);
        EXPECT_EQ(DescribeView(this->harness_), DescribeView(TShownAs<H>(reference)));
    }
    EXPECT_TRUE(messages.Shown.empty());
    // The run leaves the selection on the last span it coloured: "size=0000C".
    // A view that shows no colour says so, and the run selects nothing in it.
    EXPECT_EQ(this->view_.ShowsColour(), H::ShowsColour);
    EXPECT_EQ(this->harness_.SelectionStart(), H::ShowsColour ? 136 + 52 : 0);
    EXPECT_EQ(this->harness_.SelectionLength(), H::ShowsColour ? 10 : 0);
}

REGISTER_TYPED_TEST_SUITE_P(TextViewContract, AddLineAppendsLinesWithTwoCharacterBreaks,
                            FormatOnAnEmptySelectionAppliesToTheTextAddedNext,
                            SelectionTakesTheFormatExactly,
                            SelectionsInTheLastLineTakeTheirColoursExactly,
                            SelectStaysInsideTheText, ClearEmptiesTheView,
                            ALineBeyondTheCapacityIsRefusedWhole,
                            DisplayRunListsTheExampleRecordsInColour);

} // namespace ravelin::test
