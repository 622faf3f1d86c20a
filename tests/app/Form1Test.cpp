// The real window on the offscreen platform: what the user sees and how the
// controls are wired to the Display run.

#include "Form1.h"

#include "BoxRecorder.h"
#include "RichEditBinding.h"
#include "lines/RecordLine.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/TextViewContract.h"

#include <QApplication>
#include <QCheckBox>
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
#include <QTextBlock>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravelin::test {
namespace {

TColour ColourOf(const QTextCharFormat& format)
{
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return Colours::Black;
    const QColor colour = format.foreground().color();
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

// The document as ExampleRecordsListing writes a listing, read from the
// QTextDocument itself: a block separator is the two characters of a line
// break and carries the format of the block after it.
std::string DescribeDocument(const QTextDocument& document)
{
    std::string description;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!block.next().isValid() && block.length() == 1)
            break; // the empty line after the last break
        std::vector<TColour> colours;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            colours.insert(colours.end(), static_cast<std::size_t>(it.fragment().length()),
                           ColourOf(it.fragment().charFormat()));
        if (block.next().isValid())
            colours.insert(colours.end(), 2, ColourOf(block.next().charFormat()));
        description += block.text().toStdString();
        for (std::size_t at = 0; at < colours.size();) {
            std::size_t runEnd = at + 1;
            while (runEnd < colours.size() && colours[runEnd] == colours[at])
                ++runEnd;
            if (colours[at] != Colours::Black)
                description += " [" + std::string(ColourName(colours[at])) + ' ' +
                               std::to_string(at) + '+' + std::to_string(runEnd - at) + ']';
            at = runEnd;
        }
        description += '\n';
    }
    return description;
}

void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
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

    TBoxRecorder boxes_;
    TForm1 form_{boxes_};
    TControls controls_{};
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
    const TTempFile stream(ExampleRecordsChunk());
    form_.SetStreamFile(QString::fromStdString(stream.Name()));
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
    const TTempFile stream(ExampleRecordsChunk());
    form_.SetStreamFile(QString::fromStdString(stream.Name()));
    controls_.ConvertBtn->click();

    EXPECT_TRUE(boxes_.Shown.empty());
    EXPECT_EQ(controls_.RecordLabel->text(), "Records: 2(dec)");
    EXPECT_EQ(controls_.FirstBytesLabel->text(), "First 4 bytes: 02 00 11 22");
    const QTextDocument& document = *controls_.RichEdit1->document();
    EXPECT_EQ(DescribeDocument(document), ExampleRecordsListing);

    // Everything the run added is in the one stand-in for "Fixedsys", so the
    // columns line up.
    const QString family = QFontInfo(controls_.RichEdit1->font()).family();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            EXPECT_EQ(it.fragment().charFormat().fontFamilies().toStringList(),
                      QStringList{family});
    // The view is left on the last span the run coloured.
    EXPECT_EQ(controls_.RichEdit1->textCursor().selectedText(), "size=0000C");
}

// A listing longer than the view ends with the last coloured span in sight.
TEST_F(Form1Test, DisplayLeavesTheLastSpanInSight)
{
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < 3; ++k) {
        TChunkBuilder builder;
        for (int r = 0; r < 40; ++r)
            builder.Record(20, 3, 0xC0);
        const auto chunk = builder.Bytes();
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    const TTempFile stream(bytes);
    form_.SetStreamFile(QString::fromStdString(stream.Name()));
    controls_.ChunksEdit->setText("3");
    ShowActive();
    controls_.ConvertBtn->click();
    QApplication::processEvents();

    ASSERT_EQ(controls_.RichEdit1->document()->blockCount(), 3 * 41 + 1);
    EXPECT_GT(controls_.RichEdit1->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(
        controls_.RichEdit1->viewport()->rect().contains(controls_.RichEdit1->cursorRect()));
    EXPECT_EQ(controls_.RichEdit1->textCursor().block().blockNumber(), 3 * 41 - 2);
}

TEST_F(Form1Test, TheRunsSelectionShowsOnlyWhileTheViewHasFocus)
{
    const TTempFile stream(ExampleRecordsChunk());
    form_.SetStreamFile(QString::fromStdString(stream.Name()));
    ShowActive();
    controls_.ConvertBtn->click();
    QApplication::processEvents();

    const QPalette palette = QApplication::palette();
    const auto highlighted = [&] {
        const QImage image = controls_.RichEdit1->viewport()->grab().toImage();
        int pixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                pixels += pixel == palette.color(QPalette::Active, QPalette::Highlight) ||
                          pixel == palette.color(QPalette::Inactive, QPalette::Highlight);
            }
        return pixels;
    };
    ASSERT_NE(QApplication::focusWidget(), controls_.RichEdit1);
    EXPECT_EQ(highlighted(), 0); // the coloured spans leave no highlight behind
    controls_.RichEdit1->setFocus();
    QApplication::processEvents();
    EXPECT_GT(highlighted(), 0); // "size=0000C", selected by the run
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

TEST_F(Form1Test, MissingFileShowsTheFileErrorAndEndsTheRun)
{
    const TTempFile neighbour(std::vector<std::uint8_t>{});
    const std::string missing = (neighbour.Path().parent_path() / "missing.ty").string();
    form_.SetStreamFile(QString::fromStdString(missing));
    controls_.ChunksEdit->setText("3");
    controls_.ConvertBtn->click();

    const std::vector<TShownBox> expected{
        {"Failed to open input file " + missing, "File error", TBoxIcon::None}};
    EXPECT_EQ(boxes_.Shown, expected);
    EXPECT_TRUE(controls_.RichEdit1->document()->isEmpty());
    EXPECT_EQ(controls_.RecordLabel->text(), "Records: 0");
    EXPECT_EQ(controls_.FirstBytesLabel->text(), "First 4 bytes:");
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
    const TTempFile stream(bytes);
    form_.SetStreamFile(QString::fromStdString(stream.Name()));
    controls_.ChunksEdit->setText("16");
    controls_.LineBreakCheck->setChecked(false);
    controls_.ConvertBtn->click();

    const std::vector<TShownBox> expected{
        {"RichEdit line insertion error.", "Ravelin_app_tests", TBoxIcon::Stop}};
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
