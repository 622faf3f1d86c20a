#include "display/MemoryTextView.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

namespace ravelin {
namespace {

TEST(MemoryTextView, LineBreaksCountTwoAndSelectionsClampToTheText)
{
    TMemoryTextView view;
    view.AddLine("abc");
    view.AddLine("");
    EXPECT_EQ(view.TextLength(), 7);
    EXPECT_EQ(view.Text(), "abc\r\n\r\n");
    EXPECT_EQ(view.Lines(), (std::vector<std::string_view>{"abc", ""}));

    view.Select(5, 10);
    EXPECT_EQ(view.SelectionStart(), 5);
    EXPECT_EQ(view.SelectionLength(), 2);
    view.Select(-3, 2);
    EXPECT_EQ(view.SelectionStart(), 0);
    EXPECT_EQ(view.SelectionLength(), 2);
}

TEST(MemoryTextView, EmptySelectionSetsTheFormatOfInsertedText)
{
    TMemoryTextView view;
    view.SetColour(Colours::Blue);
    view.SetFontName("Fixedsys");
    view.AddLine("ab");
    view.Select(1, 2); // "b" and the CR
    view.SetColour(Colours::Red);
    view.SetFontName("Other");
    // A colour set on a non-empty selection does not carry on to new text.
    view.AddLine("c");

    const TColour expected[] = {Colours::Blue, Colours::Red,  Colours::Red, Colours::Blue,
                                Colours::Blue, Colours::Blue, Colours::Blue};
    ASSERT_EQ(view.TextLength(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view.ColourAt(i), expected[i]);
        EXPECT_EQ(view.FontNameAt(i), (i == 1 || i == 2) ? "Other" : "Fixedsys");
    }

    view.Clear();
    EXPECT_EQ(view.TextLength(), 0);
    EXPECT_EQ(view.SelectionLength(), 0);
}

TEST(MemoryTextView, RefusesALineBeyondItsCapacityAndKeepsItsText)
{
    TMemoryTextView view(10);
    view.AddLine("12345678"); // exactly 10 with its line break
    try {
        view.AddLine("");
        FAIL() << "accepted";
    } catch (const EOutOfResources& error) {
        EXPECT_EQ(error.Message(), "RichEdit line insertion error");
    }
    EXPECT_EQ(view.Text(), "12345678\r\n");
}

} // namespace
} // namespace ravelin
