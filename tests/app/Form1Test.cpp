// The real window on the offscreen platform: what the user sees and how the
// controls are wired to the Display run.

#include "Form1.h"

#include "BoxRecorder.h"
#include "RichEditBinding.h"
#include "RichEditFormats.h"
#include "RichEditLines.h"
#include "display/MemoryTextView.h"
#include "lines/RecordLine.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/Recorders.h"
#include "tests/support/TextViewContract.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ravelin::test {
namespace {

using richedit::ColourOf;

// RichEdit1 as the user sees it, for DescribeView: the document's text, each
// character in the colour the edit paints it in, which is its format in the
// document with its block layout's formats over it. Line breaks are not
// painted; for them it takes the colour the view answers for. Read after a
// paint: blocks out of sight have no layout formats. Of a document of its
// own (text pasted from the clipboard) it reads the formats, breaks black.
class TPaintedView {
public:
    explicit TPaintedView(QPlainTextEdit& edit)
    {
        const TRichEditBinding view(edit);
        Read(*edit.document(), &view);
    }
    explicit TPaintedView(const QTextDocument& document) { Read(document, nullptr); }

    const std::string& Text() const { return text_; }
    TColour ColourAt(std::int64_t at) const { return colours_.at(static_cast<std::size_t>(at)); }

private:
    void Read(const QTextDocument& document, const TRichEditBinding* view)
    {
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (block.blockNumber() > 0) {
                const auto at = static_cast<std::int64_t>(text_.size());
                text_ += "\r\n";
                for (const std::int64_t half : {at, at + 1})
                    colours_.push_back(view ? view->ColourAt(half) : Colours::Black);
            }
            const QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                for (int at = fragment.position(); at < fragment.position() + fragment.length();
                     ++at) {
                    QTextCharFormat format = fragment.charFormat();
                    const int column = at - block.position();
                    for (const QTextLayout::FormatRange& range : ranges)
                        if (column >= range.start && column < range.start + range.length)
                            format.merge(range.format);
                    colours_.push_back(ColourOf(format));
                }
            }
            text_ += block.text().toStdString();
        }
    }

    std::string text_;
    std::vector<TColour> colours_;
};

// The lines of ExampleRecordsListing without their colour runs.
std::vector<std::string> ExampleRecordsLines()
{
    std::vector<std::string> lines;
    std::string_view rest = ExampleRecordsListing;
    for (auto end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
        const std::string_view line = rest.substr(0, end);
        lines.emplace_back(line.substr(0, line.find(" [")));
        rest.remove_prefix(end + 1);
    }
    return lines;
}

// Three chunks in which every line differs from its neighbours: kinds in
// turn, short payloads among them.
std::vector<std::uint8_t> MixedChunks()
{
    std::vector<std::uint8_t> bytes;
    const std::array<std::uint8_t, 3> types{0xC0, 0xE0, 0x01};
    for (std::uint32_t k = 0; k < 3; ++k) {
        TChunkBuilder builder;
        for (std::uint32_t r = 0; r < 40; ++r)
            builder.Record((r * 7 + k) % 24, 3, types[r % 3]);
        const auto chunk = builder.Bytes();
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    return bytes;
}

void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// The form's child of class T with this object name; the test stops here,
// naming what is missing, when the form has none.
template <typename T> void FindControl(const QWidget& form, const char* name, T*& control)
{
    control = form.findChild<T*>(QString::fromLatin1(name));
    ASSERT_NE(control, nullptr) << "Form1 has no " << T::staticMetaObject.className() << " named "
                                << name;
}

// The controls as the tests reach them: by the object names of form1.ui.
struct TControls {
    QScrollArea* FormScroll;
    QWidget* FormClient;
    QLineEdit *StreamFileEdit, *OffsetEdit, *ChunksEdit, *SizeEdit;
    QCheckBox *AudioCheck, *VideoCheck, *UnknownCheck, *LineBreakCheck;
    QPushButton* ConvertBtn;
    QLabel *RecordLabel, *FirstBytesLabel, *Label1, *Label2, *Label3, *Label4, *Label5;
    QPlainTextEdit* RichEdit1;
};

class Form1Test : public ::testing::Test {
protected:
    // A control that is missing fails the test before its body runs.
    void SetUp() override
    {
        TControls& c = controls_;
        FindControl(form_, "FormScroll", c.FormScroll);
        FindControl(form_, "FormClient", c.FormClient);
        FindControl(form_, "StreamFileEdit", c.StreamFileEdit);
        FindControl(form_, "OffsetEdit", c.OffsetEdit);
        FindControl(form_, "ChunksEdit", c.ChunksEdit);
        FindControl(form_, "SizeEdit", c.SizeEdit);
        FindControl(form_, "AudioCheck", c.AudioCheck);
        FindControl(form_, "VideoCheck", c.VideoCheck);
        FindControl(form_, "UnknownCheck", c.UnknownCheck);
        FindControl(form_, "LineBreakCheck", c.LineBreakCheck);
        FindControl(form_, "ConvertBtn", c.ConvertBtn);
        FindControl(form_, "RecordLabel", c.RecordLabel);
        FindControl(form_, "FirstBytesLabel", c.FirstBytesLabel);
        FindControl(form_, "Label1", c.Label1);
        FindControl(form_, "Label2", c.Label2);
        FindControl(form_, "Label3", c.Label3);
        FindControl(form_, "Label4", c.Label4);
        FindControl(form_, "Label5", c.Label5);
        FindControl(form_, "RichEdit1", c.RichEdit1);
    }

    void ShowActive()
    {
        form_.show();
        QApplication::setActiveWindow(&form_);
        QApplication::processEvents();
    }
    bool RunHappened() const { return !controls_.RichEdit1->document()->isEmpty(); }

    // Puts a stream file of these bytes into the file field; the file lasts
    // as long as the test.
    void OpenStream(std::span<const std::uint8_t> bytes)
    {
        stream_.emplace(bytes);
        form_.SetStreamFile(QString::fromStdString(stream_->Name()));
    }
    // A run as the user starts one: the window shown and active, Display
    // clicked, and the events that follow handled.
    void ShowAndDisplay()
    {
        ShowActive();
        controls_.ConvertBtn->click();
        QApplication::processEvents();
    }
    void DisplayExample()
    {
        OpenStream(ExampleRecordsChunk());
        ShowAndDisplay();
    }

    TBoxRecorder boxes_;
    TForm1 form_{boxes_};
    TControls controls_{};
    std::optional<TTempFile> stream_;
};

TEST_F(Form1Test, StartsWithTheDesignedControls)
{
    EXPECT_EQ(form_.windowTitle(), "Ravelin V0.2");
    EXPECT_EQ(form_.objectName(), "Form1");
    EXPECT_EQ(form_.frameGeometry(), QRect(196, 123, 790, 434));

    struct TControl {
        QWidget* Widget;
        const char* Name;
        QRect Geometry;
    };
    // RichEdit1 is already 760 wide: the resize rule ran before the first show.
    const std::vector<TControl> controls{
        {controls_.StreamFileEdit, "StreamFileEdit", {40, 48, 225, 21}},
        {controls_.OffsetEdit, "OffsetEdit", {296, 64, 73, 21}},
        {controls_.ChunksEdit, "ChunksEdit", {376, 64, 49, 21}},
        {controls_.AudioCheck, "AudioCheck", {456, 16, 81, 17}},
        {controls_.VideoCheck, "VideoCheck", {456, 48, 81, 17}},
        {controls_.UnknownCheck, "UnknownCheck", {456, 80, 81, 17}},
        {controls_.SizeEdit, "SizeEdit", {560, 48, 57, 21}},
        {controls_.LineBreakCheck, "LineBreakCheck", {656, 16, 97, 17}},
        {controls_.ConvertBtn, "ConvertBtn", {648, 88, 75, 25}},
        {controls_.RichEdit1, "RichEdit1", {10, 136, 760, 249}},
    };
    for (const TControl& control : controls)
        EXPECT_EQ(control.Widget->geometry(), control.Geometry) << control.Name;
    // Labels size themselves to their captions; their places are the design's.
    struct TLabel {
        QLabel* Label;
        QPoint Place;
        const char* Caption;
    };
    for (const TLabel& label : {TLabel{controls_.Label1, {40, 32}, "Stream filename"},
                                TLabel{controls_.Label2, {328, 24}, "Chunks:"},
                                TLabel{controls_.Label4, {296, 48}, "Offset"},
                                TLabel{controls_.Label5, {376, 48}, "Count"},
                                TLabel{controls_.Label3, {560, 24}, "Packet Size"},
                                TLabel{controls_.RecordLabel, {40, 112}, "Records: 0"},
                                TLabel{controls_.FirstBytesLabel, {216, 112}, "First 4 bytes:"}}) {
        EXPECT_EQ(label.Label->pos(), label.Place) << label.Caption;
        EXPECT_EQ(label.Label->text(), label.Caption);
    }

    EXPECT_EQ(controls_.StreamFileEdit->text(), R"(c:\video\TiVo\TyStream.ty)");
    EXPECT_EQ(controls_.OffsetEdit->text(), "0");
    EXPECT_EQ(controls_.ChunksEdit->text(), "1");
    EXPECT_EQ(controls_.SizeEdit->text(), "*");
    for (QCheckBox* check : {controls_.AudioCheck, controls_.VideoCheck, controls_.UnknownCheck,
                             controls_.LineBreakCheck})
        EXPECT_TRUE(check->isChecked()) << check->objectName().toStdString();
    EXPECT_EQ(controls_.ConvertBtn->text(), "Display");
    EXPECT_TRUE(controls_.ConvertBtn->isDefault());
    EXPECT_TRUE(controls_.RichEdit1->document()->isEmpty());
    EXPECT_EQ(controls_.RichEdit1->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(controls_.RichEdit1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(controls_.RichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // 11-pixel fonts; the listing's is fixed-pitch whatever stood in for Fixedsys.
    EXPECT_EQ(form_.font().pixelSize(), 11);
    for (QWidget* fixed : std::vector<QWidget*>{controls_.RichEdit1, controls_.RecordLabel,
                                                controls_.FirstBytesLabel}) {
        EXPECT_EQ(fixed->font().pixelSize(), 11);
        const QFontMetrics metrics(fixed->font());
        for (const char* glyph : {"i", "W", "(", "|", "0"})
            EXPECT_EQ(metrics.horizontalAdvance(glyph), metrics.horizontalAdvance(" ")) << glyph;
    }
}

TEST_F(Form1Test, FocusStartsInTheFileFieldAndTabFollowsTheDesignOrder)
{
    ShowActive();
    ASSERT_EQ(QApplication::focusWidget(), controls_.StreamFileEdit);
    EXPECT_EQ(controls_.StreamFileEdit->selectedText(), controls_.StreamFileEdit->text());

    const std::vector<QWidget*> order{controls_.OffsetEdit,     controls_.ChunksEdit,
                                      controls_.AudioCheck,     controls_.VideoCheck,
                                      controls_.UnknownCheck,   controls_.SizeEdit,
                                      controls_.LineBreakCheck, controls_.ConvertBtn,
                                      controls_.RichEdit1,      controls_.StreamFileEdit};
    for (QWidget* next : order) {
        PressKey(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
        // Entering an edit by keyboard selects its whole text.
        if (auto* edit = qobject_cast<QLineEdit*>(next)) {
            EXPECT_EQ(edit->selectedText(), edit->text()) << edit->objectName().toStdString();
        }
    }
    // Tab leaves RichEdit1 too rather than going into its text.
    EXPECT_TRUE(controls_.RichEdit1->tabChangesFocus());
}

// Tab reaching Display shows on the button, and leaving it takes the sign
// away again.
TEST_F(Form1Test, DisplayShowsWhenTabGivesItTheFocus)
{
    ShowActive();
    QPushButton& button = *controls_.ConvertBtn;
    const QImage unfocused = button.grab().toImage();
    for (int presses = 0; presses < 10 && QApplication::focusWidget() != &button; ++presses)
        PressKey(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &button);
    EXPECT_NE(button.grab().toImage(), unfocused);
    PressKey(&button, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), controls_.RichEdit1);
    EXPECT_EQ(button.grab().toImage(), unfocused);
}

// Processes events until the condition holds, for what a window manager does
// in its own time; false when it did not happen within a few seconds.
bool EventuallyHolds(const std::function<bool()>& condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.hasExpired(5000))
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// The designed 790 x 434 is the outer size, frame included, whatever frame the
// platform draws: the offscreen platform's own, a window manager's (the ctest
// App.Form1UnderX.openbox runs this under openbox, with
// RAVELIN_WINDOW_MANAGER set) or none (App.Form1UnderX.none). The resize rule
// reads the frame too, maximised and back.
TEST_F(Form1Test, TheFrameHasTheDesignedOuterSize)
{
    const QSize designed(790, 434);
    const auto ruled = [&] {
        const QSize outer = form_.frameGeometry().size();
        return controls_.RichEdit1->size() == QSize(outer.width() - 30, outer.height() - 185);
    };
    form_.show();
    const bool managed = !qEnvironmentVariableIsEmpty("RAVELIN_WINDOW_MANAGER");
    if (managed) {
        ASSERT_TRUE(EventuallyHolds([&] { return form_.frameGeometry() != form_.geometry(); }))
            << "the window manager never framed the window";
    }
    EXPECT_TRUE(EventuallyHolds([&] { return form_.frameGeometry().size() == designed; }))
        << form_.frameGeometry().width() << 'x' << form_.frameGeometry().height();
    EXPECT_EQ(form_.frameGeometry().topLeft(), QPoint(196, 123));
    EXPECT_EQ(controls_.RichEdit1->size(), QSize(760, 249));

    form_.showMaximized();
    // Without a window manager nothing maximises the window.
    EventuallyHolds([&] { return form_.frameGeometry().size() != designed; });
    QApplication::processEvents();
    EXPECT_TRUE(ruled()) << "maximised: frame " << form_.frameGeometry().width() << 'x'
                         << form_.frameGeometry().height() << ", view "
                         << controls_.RichEdit1->width() << 'x' << controls_.RichEdit1->height();

    form_.showNormal();
    EXPECT_TRUE(EventuallyHolds([&] { return form_.frameGeometry().size() == designed; }));
    QApplication::processEvents();
    EXPECT_TRUE(ruled());
}

TEST_F(Form1Test, ResizeRuleFollowsTheOuterSize)
{
    ShowActive();
    const QSize frame = form_.frameGeometry().size() - form_.size();
    struct TCase {
        int Width, Height;
        QSize View;
        bool Scrolls; // the window's own scroll bars: controls reach past the client area
    };
    for (const TCase& c : {TCase{790, 434, {760, 249}, false}, TCase{500, 434, {470, 249}, true},
                           TCase{790, 196, {760, 11}, false}, TCase{790, 195, {760, 10}, false},
                           TCase{790, 120, {760, 10}, true}}) {
        // The offscreen platform draws a frame of its own, as a window manager would.
        form_.resize(QSize(c.Width, c.Height) - frame);
        QApplication::processEvents();
        ASSERT_EQ(form_.frameGeometry().size(), QSize(c.Width, c.Height));
        EXPECT_EQ(controls_.RichEdit1->size(), c.View) << c.Width << 'x' << c.Height;
        EXPECT_EQ(controls_.RichEdit1->pos(), QPoint(10, 136));
        const bool scrolls = controls_.FormScroll->horizontalScrollBar()->maximum() > 0 ||
                             controls_.FormScroll->verticalScrollBar()->maximum() > 0;
        EXPECT_EQ(scrolls, c.Scrolls) << c.Width << 'x' << c.Height;
    }
}

TEST_F(Form1Test, EnterAloneRunsTheDisplayFromEveryFieldBoxAndTheButton)
{
    OpenStream(ExampleRecordsChunk());
    ShowActive();

    for (QWidget* control : std::vector<QWidget*>{
             controls_.StreamFileEdit, controls_.OffsetEdit, controls_.ChunksEdit,
             controls_.SizeEdit, controls_.AudioCheck, controls_.VideoCheck, controls_.UnknownCheck,
             controls_.LineBreakCheck, controls_.ConvertBtn}) {
        for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
            controls_.RichEdit1->clear();
            PressKey(control, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_TRUE(RunHappened()) << control->objectName().toStdString() << ' ' << key;
        }
    }

    struct TCase {
        QWidget* Control;
        int Key;
        Qt::KeyboardModifiers Modifiers;
    };
    for (const TCase& c : {TCase{controls_.SizeEdit, Qt::Key_Return, Qt::ShiftModifier},
                           TCase{controls_.SizeEdit, Qt::Key_Return, Qt::ControlModifier},
                           TCase{controls_.SizeEdit, Qt::Key_Return, Qt::AltModifier},
                           TCase{controls_.ConvertBtn, Qt::Key_Return, Qt::ShiftModifier},
                           TCase{controls_.SizeEdit, Qt::Key_Escape, Qt::NoModifier},
                           TCase{controls_.ConvertBtn, Qt::Key_Escape, Qt::NoModifier}}) {
        controls_.RichEdit1->clear();
        PressKey(c.Control, c.Key, c.Modifiers);
        EXPECT_FALSE(RunHappened()) << c.Control->objectName().toStdString() << ' ' << c.Key
                                    << " with " << c.Modifiers.toInt();
    }
    EXPECT_TRUE(form_.isVisible());

    // In RichEdit1 Enter is a line break, not the default button.
    controls_.RichEdit1->clear();
    controls_.RichEdit1->setFocus();
    PressKey(controls_.RichEdit1, Qt::Key_Return);
    EXPECT_EQ(controls_.RichEdit1->document()->blockCount(), 2);
    EXPECT_EQ(controls_.RichEdit1->toPlainText(), "\n");
    EXPECT_TRUE(boxes_.Shown.empty());
}

TEST_F(Form1Test, DisplayListsTheExampleRecordsInColour)
{
    DisplayExample();

    EXPECT_TRUE(boxes_.Shown.empty());
    EXPECT_EQ(controls_.RecordLabel->text(), "Records: 2(dec)");
    EXPECT_EQ(controls_.FirstBytesLabel->text(), "First 4 bytes: 02 00 11 22");
    EXPECT_EQ(DescribeView(TPaintedView(*controls_.RichEdit1)), ExampleRecordsListing);
    const QTextDocument& document = *controls_.RichEdit1->document();

    // Everything the run added is in the one stand-in for "Fixedsys", so the
    // columns line up.
    const QString family = QFontInfo(controls_.RichEdit1->font()).family();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            EXPECT_EQ(it.fragment().charFormat().fontFamilies().toStringList(),
                      QStringList{family});
    // The last span the run coloured is selected no more.
    EXPECT_EQ(controls_.RichEdit1->textCursor().selectedText(), "");
}

// The colours belong to the characters: what the user types, a line split
// with Enter and joined again with Backspace leave every other line as it
// was and move the colours with their characters.
TEST_F(Form1Test, UserEditsMoveTheColoursWithTheirCharacters)
{
    DisplayExample();
    QPlainTextEdit& edit = *controls_.RichEdit1;
    edit.setFocus();
    const auto placeCaret = [&](int block, int column) {
        QTextCursor caret = edit.textCursor();
        caret.setPosition(edit.document()->findBlockByNumber(block).position() + column);
        edit.setTextCursor(caret);
    };
    const auto shown = [&] {
        QApplication::processEvents();
        return DescribeView(TPaintedView(edit));
    };
    const std::vector<std::string> lines = ExampleRecordsLines();
    ASSERT_EQ(lines.size(), 3U);
    const std::string& video = lines[0];
    const std::string audio = lines[1] + " [green 52+10] [blue 63+7] [red 73+8] [red 121+15]\n";
    ASSERT_EQ(shown(), video + " [green 52+10] [purple 63+7] [red 73+8]\n" + audio + " \n");

    // Enter inside "size=00012": the new break takes the colour before it.
    placeCaret(0, 60);
    PressKey(&edit, Qt::Key_Return);
    const std::string split = video.substr(0, 60) + " [green 52+10]\n" + video.substr(60) +
                              " [green 0+2] [purple 3+7] [red 13+8]\n";
    EXPECT_EQ(shown(), split + audio + " \n");

    // Typed at the start of a line, in the colour of the line's first character.
    placeCaret(2, 0);
    PressKey(&edit, Qt::Key_X, Qt::NoModifier, QStringLiteral("X"));
    EXPECT_EQ(shown(),
              split + "X" + lines[1] + " [green 53+10] [blue 64+7] [red 74+8] [red 122+15]\n \n");

    // Backspace at the start of the split-off line joins it to the line before.
    placeCaret(1, 0);
    PressKey(&edit, Qt::Key_Backspace);
    EXPECT_EQ(shown(), video + " [green 52+10] [purple 63+7] [red 73+8]\nX" + lines[1] +
                           " [green 53+10] [blue 64+7] [red 74+8] [red 122+15]\n \n");
    EXPECT_TRUE(boxes_.Shown.empty());
}

// Undo brings removed text back with the colours it had, and redo takes it
// away again: the whole listing (Ctrl+A, Delete), and part of two lines
// replaced by a typed character.
TEST_F(Form1Test, UndoAndRedoKeepTheColoursWithTheText)
{
    DisplayExample();
    QPlainTextEdit& edit = *controls_.RichEdit1;
    edit.setFocus();
    const auto shown = [&] {
        QApplication::processEvents();
        return DescribeView(TPaintedView(edit));
    };
    const std::string listed = shown();

    PressKey(&edit, Qt::Key_A, Qt::ControlModifier);
    PressKey(&edit, Qt::Key_Delete);
    EXPECT_EQ(shown(), "");
    PressKey(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(), listed);
    PressKey(&edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shown(), "");
    PressKey(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(), listed);

    QTextCursor across = edit.textCursor();
    across.setPosition(edit.document()->findBlockByNumber(0).position() + 55);
    across.setPosition(edit.document()->findBlockByNumber(1).position() + 70,
                       QTextCursor::KeepAnchor);
    edit.setTextCursor(across);
    PressKey(&edit, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    EXPECT_NE(shown(), listed);
    PressKey(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(), listed);
}

// Selects and copies characters 50 to 82 of the example's audio line (line
// 1): the end of the size, its label and the first payload bytes.
void CopyOfTheAudioLine(QPlainTextEdit& edit)
{
    QTextCursor selection = edit.textCursor();
    const int audio = edit.document()->findBlockByNumber(1).position();
    selection.setPosition(audio + 50);
    selection.setPosition(audio + 83, QTextCursor::KeepAnchor);
    edit.setTextCursor(selection);
    edit.copy();
}

// What the user copies is the text, and in the clipboard's HTML the colours
// it shows.
TEST_F(Form1Test, CopiedTextKeepsTheColoursShown)
{
    OpenStream(ExampleRecordsChunk());
    controls_.ConvertBtn->click();
    QPlainTextEdit& edit = *controls_.RichEdit1;
    CopyOfTheAudioLine(edit);

    const QMimeData& copied = *QApplication::clipboard()->mimeData();
    const std::string text = ExampleRecordsLines()[1].substr(50, 33);
    EXPECT_EQ(copied.text().toStdString(), text);
    QTextDocument pasted;
    pasted.setHtml(copied.html());
    EXPECT_EQ(DescribeView(TPaintedView(pasted)), text + " [green 2+10] [blue 13+7] [red 23+8]\n");
}

// The document's characters [from, to) in the colours the view shows over
// them, for DescribeView; line breaks black, as a pasted document has them.
class TShownRange {
public:
    TShownRange(QPlainTextEdit& edit, int from, int to)
    {
        const TRichEditBinding view(edit);
        const TRichEditLines& lines = *TRichEditLines::Find(edit);
        const QString text = edit.document()->toRawText();
        for (int at = from; at < to; ++at) {
            if (text[at] == QChar::ParagraphSeparator) {
                text_ += "\r\n";
                colours_.insert(colours_.end(), 2, Colours::Black);
                continue;
            }
            text_ += text[at].toLatin1();
            colours_.push_back(view.ColourAt(lines.FromDocument(at)));
        }
    }

    const std::string& Text() const { return text_; }
    TColour ColourAt(std::int64_t at) const { return colours_.at(static_cast<std::size_t>(at)); }

private:
    std::string text_;
    std::vector<TColour> colours_;
};

// The whole listing copied, or most of it, or a few lines: the clipboard's
// HTML is at most three times the text, and pasted shows the text and the
// colours the view shows. Typed text with characters HTML escapes is among
// it.
TEST_F(Form1Test, CopiedListingsKeepTheirColoursInCompactHtml)
{
    OpenStream(MixedChunks());
    controls_.ChunksEdit->setText("3");
    ShowAndDisplay();
    QPlainTextEdit& edit = *controls_.RichEdit1;
    QTextCursor typing(edit.document()->findBlockByNumber(5));
    typing.movePosition(QTextCursor::EndOfBlock);
    typing.insertText("<&> ");
    const QTextDocument& document = *edit.document();
    const int end = document.characterCount() - 1;
    const int line3 = document.findBlockByNumber(3).position();

    struct TCase {
        const char* Name;
        int From, To;
    };
    for (const TCase& c :
         {TCase{"all", 0, end}, TCase{"most, from inside a line", line3 + 7, end},
          TCase{"a few lines, from a break", line3 - 1, line3 + 900},
          TCase{"lines with their breaks", line3, document.findBlockByNumber(7).position()}}) {
        QTextCursor selection(edit.document());
        selection.setPosition(c.From);
        selection.setPosition(c.To, QTextCursor::KeepAnchor);
        edit.setTextCursor(selection);
        edit.copy();

        const QMimeData& copied = *QApplication::clipboard()->mimeData();
        const TShownRange shown(edit, c.From, c.To);
        QString text = copied.text();
        EXPECT_EQ(text.replace('\n', "\r\n").toStdString(), shown.Text()) << c.Name;
        const QString html = copied.html();
        EXPECT_LE(html.toUtf8().size(), 3 * copied.text().toUtf8().size()) << c.Name;
        QTextDocument pasted;
        pasted.setHtml(html);
        const TPaintedView pastedView(pasted);
        EXPECT_EQ(pastedView.Text(), shown.Text()) << c.Name; // a last break too
        EXPECT_EQ(DescribeView(pastedView), DescribeView(shown)) << c.Name;
    }
}

// A paste of a whole listing's size goes in in slices: every line arrives
// once, in order, CR LF pairs and characters outside the BMP whole where a
// slice ends, and one undo takes it all back.
TEST_F(Form1Test, ALargePasteGoesInWholeAndUndoesInOneStep)
{
    OpenStream(MixedChunks());
    ShowAndDisplay();
    QPlainTextEdit& edit = *controls_.RichEdit1;
    const QString before = edit.toPlainText();
    const int end = edit.document()->characterCount() - 1;
    const std::string colours = DescribeView(TShownRange(edit, 0, end));

    QString pasted;
    QString expected;
    for (int line = 0; pasted.size() < qsizetype{3} << 20; ++line) {
        const QString text =
            QString::number(line) + QString(" \u00E9\U0001D11E ").repeated(line % 7);
        pasted += text + (line % 2 ? "\r\n" : "\n");
        expected += text + "\n";
    }
    auto* mime = new QMimeData;
    mime->setText(pasted);
    QApplication::clipboard()->setMimeData(mime);
    edit.setFocus();
    edit.selectAll();
    PressKey(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(edit.toPlainText() == expected) << "the pasted text differs";
    EXPECT_EQ(edit.textCursor().position(), expected.size());

    PressKey(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(edit.toPlainText() == before) << "one undo did not bring the listing back";
    EXPECT_EQ(DescribeView(TShownRange(edit, 0, end)), colours);
}

// What Copy puts on the clipboard is made from the selection as it was,
// and only when a receiver asks for it: nothing made is held before that.
TEST_F(Form1Test, ACopyIsMadeWhenAskedFromTheSelectionAsItWas)
{
    DisplayExample();
    QPlainTextEdit& edit = *controls_.RichEdit1;
    CopyOfTheAudioLine(edit);

    const QMimeData& copied = *QApplication::clipboard()->mimeData();
    EXPECT_TRUE(copied.hasText());
    EXPECT_TRUE(copied.hasHtml());
    EXPECT_TRUE(copied.QMimeData::formats().isEmpty())
        << "held before anyone asked: " << copied.QMimeData::formats().join(' ').toStdString();

    // Another listing in the view before the paste.
    OpenStream(MixedChunks());
    controls_.ConvertBtn->click();
    ASSERT_NE(edit.toPlainText().toStdString().substr(0, 60),
              ExampleRecordsLines()[0].substr(0, 60));
    const std::string text = ExampleRecordsLines()[1].substr(50, 33);
    EXPECT_EQ(copied.text().toStdString(), text);
    QTextDocument pasted;
    pasted.setHtml(copied.html());
    EXPECT_EQ(DescribeView(TPaintedView(pasted)), text + " [green 2+10] [blue 13+7] [red 23+8]\n");
}

// After Display a listing longer than the view shows its first line, the
// caret at its start, and no selection the run's colouring left behind.
TEST_F(Form1Test, DisplayShowsTheFirstLineWithTheCaretAtItsStart)
{
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < 3; ++k) {
        TChunkBuilder builder;
        for (int r = 0; r < 40; ++r)
            builder.Record(20, 3, 0xC0);
        const auto chunk = builder.Bytes();
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    OpenStream(bytes);
    controls_.ChunksEdit->setText("3");
    ShowAndDisplay();

    ASSERT_EQ(controls_.RichEdit1->document()->blockCount(), 3 * 41 + 1);
    EXPECT_EQ(controls_.RichEdit1->verticalScrollBar()->value(), 0);
    EXPECT_EQ(controls_.RichEdit1->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(controls_.RichEdit1->textCursor().position(), 0);
    EXPECT_FALSE(controls_.RichEdit1->textCursor().hasSelection());
}

std::vector<std::string> SplitLines(const std::string& description)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < description.size();) {
        const std::size_t end = description.find('\n', start);
        lines.push_back(description.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The colours go to the lines the edit paints: wherever the view is scrolled
// to, the lines in sight show theirs.
TEST_F(Form1Test, LinesComingIntoSightShowTheirColours)
{
    OpenStream(MixedChunks());
    controls_.ChunksEdit->setText("3");
    TMemoryTextView reference;
    TRecordedLabel records, firstBytes;
    TRecordedMessages messages;
    TDisplayRun().RunDisplay(form_.Settings(), {reference, records, firstBytes, messages});
    const std::vector<std::string> expected = SplitLines(DescribeView(reference));

    ShowAndDisplay();
    QPlainTextEdit& edit = *controls_.RichEdit1;
    QScrollBar& scroll = *edit.verticalScrollBar();
    for (const int value : {scroll.value(), 0, scroll.maximum() / 2}) {
        scroll.setValue(value);
        QApplication::processEvents();
        const int first = edit.cursorForPosition(QPoint(0, 0)).blockNumber();
        const int last =
            edit.cursorForPosition(QPoint(0, edit.viewport()->height() - 1)).blockNumber();
        ASSERT_EQ(first, value);
        ASSERT_LT(first + 5, last);
        const std::vector<std::string> shown = SplitLines(DescribeView(TPaintedView(edit)));
        ASSERT_EQ(shown.size(), expected.size());
        for (int line = first; line <= last; ++line)
            EXPECT_EQ(shown[static_cast<std::size_t>(line)],
                      expected[static_cast<std::size_t>(line)])
                << "line " << line << ", scrolled to " << value;
    }
    // The lines are wider than the view.
    EXPECT_GT(edit.horizontalScrollBar()->maximum(), 0);
}

// The run colours through selections, and leaves none highlighted, with the
// focus in the view or not; and the listing keeps its black on white under
// a dark desktop theme.
TEST_F(Form1Test, TheListingShowsNoSelectionAndKeepsItsColoursUnderADarkTheme)
{
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    QApplication::setPalette(dark);
    DisplayExample();

    const QPalette palette = QApplication::palette();
    const auto count = [&](const std::function<bool(const QColor&)>& wanted) {
        const QImage image = controls_.RichEdit1->viewport()->grab().toImage();
        int pixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                pixels += wanted(image.pixelColor(x, y));
        return pixels;
    };
    const auto highlighted = [&](const QColor& pixel) {
        return pixel == palette.color(QPalette::Active, QPalette::Highlight) ||
               pixel == palette.color(QPalette::Inactive, QPalette::Highlight);
    };
    ASSERT_NE(QApplication::focusWidget(), controls_.RichEdit1);
    EXPECT_EQ(count(highlighted), 0);
    controls_.RichEdit1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(count(highlighted), 0);
    // White ground, and the uncoloured header bytes in black.
    EXPECT_EQ(controls_.RichEdit1->viewport()->grab().toImage().pixelColor(2, 2),
              QColor(Qt::white));
    EXPECT_GT(count([](const QColor& pixel) { return pixel == QColor(Qt::black); }), 0);
    QApplication::setPalette(before);
}

TEST_F(Form1Test, MalformedCountShowsTheConversionError)
{
    controls_.ChunksEdit->setText("abc");
    controls_.RichEdit1->setPlainText("from before");
    controls_.ConvertBtn->click();

    const std::vector<TShownBox> expected{
        {"'abc' is not a valid integer value.", "Ravelin_app_tests", TBoxIcon::Stop}};
    EXPECT_EQ(boxes_.Shown, expected);
    EXPECT_TRUE(controls_.RichEdit1->document()->isEmpty()); // cleared before the count was read
    EXPECT_EQ(controls_.RecordLabel->text(), "Records: 0");
}

// The size field's text goes to the run as UTF-8, and the ten characters
// after "<" are cut as characters: the box quotes them whole.
TEST_F(Form1Test, ANonAsciiSizeShowsWholeCharactersInTheError)
{
    OpenStream(ExampleRecordsChunk());
    controls_.SizeEdit->setText(QStringLiteral("<123456789\u00FC"));
    controls_.ConvertBtn->click();

    const std::vector<TShownBox> expected{
        {"'123456789\xC3\xBC' is not a valid integer value.", "Ravelin_app_tests", TBoxIcon::Stop}};
    EXPECT_EQ(boxes_.Shown, expected);
}

TEST_F(Form1Test, MissingFileShowsTheFileErrorAndEndsTheRun)
{
    const TTempFile neighbour(std::vector<std::uint8_t>{});
    const std::string missing = (neighbour.Path().parent_path() / "missing.ty").string();
    form_.SetStreamFile(QString::fromStdString(missing));
    controls_.ChunksEdit->setText("3");
    controls_.ConvertBtn->click();

    // The designed text, and below it the system's reason.
    const std::vector<TShownBox> expected{{"Failed to open input file " + missing, "File error",
                                           TBoxIcon::None, "No such file or directory"}};
    EXPECT_EQ(boxes_.Shown, expected);
    EXPECT_TRUE(controls_.RichEdit1->document()->isEmpty());
    EXPECT_EQ(controls_.RecordLabel->text(), "Records: 0");
    EXPECT_EQ(controls_.FirstBytesLabel->text(), "First 4 bytes:");
}

// A read that fails is no end of the stream: the box says why. (Reading
// /proc/self/mem at 0 fails; the run's own test holds what it listed before
// a failure in the middle.)
TEST_F(Form1Test, AFailedReadShowsItsReasonAndEndsTheRun)
{
    form_.SetStreamFile("/proc/self/mem");
    controls_.ChunksEdit->setText("3");
    controls_.ConvertBtn->click();

    const std::vector<TShownBox> expected{
        {"Failed to read input file /proc/self/mem: Input/output error", "File error",
         TBoxIcon::None}};
    EXPECT_EQ(boxes_.Shown, expected);
    EXPECT_TRUE(controls_.RichEdit1->document()->isEmpty());
    EXPECT_EQ(controls_.RecordLabel->text(), "Records: 0");
}

TEST_F(Form1Test, AFullViewEndsTheRunWithTheInsertionError)
{
    // Chunks of 8191 records of an "other" type: 136 characters a line, so
    // 16 chunks pass the view's capacity in the last one.
    TChunkBuilder builder;
    for (std::size_t record = 0; record < MaxRecordCount; ++record)
        builder.Record(0, 0, 0x01);
    const std::vector<std::uint8_t> chunk = builder.Bytes();
    std::vector<std::uint8_t> bytes;
    for (int copy = 0; copy < 16; ++copy)
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    OpenStream(bytes);
    controls_.ChunksEdit->setText("16");
    controls_.LineBreakCheck->setChecked(false);
    controls_.ConvertBtn->click();

    // The designed text, and below it where the view filled: chunk 15, the
    // sixteenth.
    const std::vector<TShownBox> expected{
        {"RichEdit line insertion error.", "Ravelin_app_tests", TBoxIcon::Stop,
         "The view filled in chunk 15: the lines before it are listed. Display fewer chunks, or "
         "from a later Offset, to see the rest."}};
    EXPECT_EQ(boxes_.Shown, expected);
    // Every line that fitted stayed, and only whole lines.
    const QTextDocument& document = *controls_.RichEdit1->document();
    constexpr std::int64_t LineLength = RecordLineWidth + 2;
    EXPECT_EQ(document.blockCount() - 1, RichEditCapacity / LineLength);
    EXPECT_EQ(document.lastBlock().previous().length() - 1, static_cast<int>(RecordLineWidth));
}

TEST_F(Form1Test, ADroppedFileGoesIntoTheFileField)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/data/recordings/show.ty")});
    for (QWidget* target : std::vector<QWidget*>{controls_.RichEdit1->viewport(),
                                                 controls_.OffsetEdit, controls_.FormClient}) {
        controls_.StreamFileEdit->clear();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted()) << target->objectName().toStdString();
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_EQ(controls_.StreamFileEdit->text(), "/data/recordings/show.ty")
            << target->objectName().toStdString();
    }
    // The path did not land in the edit it was dropped on.
    EXPECT_EQ(controls_.OffsetEdit->text(), "0");
}

} // namespace
} // namespace ravelin::test
