// The text-view contract for the RichEdit1 binding, and what only the
// binding has to get right: text that did not come from AddLine.

#include "tests/support/TextViewContract.h"
#include "RichEditBinding.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

class TRichEditHarness : public TTextViewCapabilities {
public:
    TRichEditHarness() : binding_(edit_) {}
    explicit TRichEditHarness(std::int64_t capacity) : binding_(edit_, capacity) {}

    TTextView& View() { return binding_; }
    TRichEditBinding& Binding() { return binding_; }
    QPlainTextEdit& Edit() { return edit_; }
    std::string Text() const { return binding_.Text(); }
    TColour ColourAt(std::int64_t at) const { return binding_.ColourAt(at); }
    std::string FontNameAt(std::int64_t at) const { return binding_.FontNameAt(at); }
    std::int64_t SelectionStart() const { return binding_.SelectionStart(); }
    std::int64_t SelectionLength() const { return binding_.SelectionLength(); }

private:
    QPlainTextEdit edit_;
    TRichEditBinding binding_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(RichEdit, TextViewContract, ::testing::Types<TRichEditHarness>);

TEST(TextViewRichEdit, TypedTextCountsItsLineBreaksAsTwo)
{
    QPlainTextEdit edit;
    edit.setPlainText("ab\ncd"); // as typed: no break after the last line
    TRichEditBinding view(edit);
    EXPECT_EQ(view.TextLength(), 6);

    view.Select(4, 2);
    view.Publish();
    EXPECT_EQ(edit.textCursor().selectedText(), "cd");

    // The new line goes below the typed one.
    view.AddLine("x");
    EXPECT_EQ(view.Text(), "ab\r\ncd\r\nx\r\n");
    EXPECT_EQ(view.TextLength(), 11);
}

TEST(TextViewRichEdit, PositionsMapToTheRightLineInALongText)
{
    // Lines of differing lengths, so a position mapped through the wrong line
    // lands on the wrong character.
    TRichEditHarness harness;
    TTextView& view = harness.View();
    std::vector<std::int64_t> lineStarts;
    for (int line = 0; line < 300; ++line) {
        lineStarts.push_back(view.TextLength());
        view.AddLine(std::string(static_cast<std::size_t>(line % 7), '.') + "L" +
                     std::to_string(line));
    }
    const QTextDocument& document = *harness.Edit().document();
    for (int line = 0; line < 300; ++line) {
        const auto column = static_cast<std::int64_t>(line % 7);
        view.Select(lineStarts[static_cast<std::size_t>(line)] + column, 1);
        harness.Binding().Publish();
        const QTextCursor cursor = harness.Edit().textCursor();
        ASSERT_EQ(cursor.selectedText(), "L") << line;
        ASSERT_EQ(document.findBlock(cursor.selectionStart()).blockNumber(), line);
        ASSERT_EQ(harness.SelectionStart(), lineStarts[static_cast<std::size_t>(line)] + column);
    }
}

} // namespace
} // namespace ravelin::test
