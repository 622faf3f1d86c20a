// What the window shows around its designed controls: the Recording window,
// the listing's menu, line details and colour legend, the fields' help.

#include "Form1.h"

#include "ChunkMapView.h"
#include "ListedRecords.h"
#include "RecordingWindow.h"
#include "ScreenPlace.h"
#include "lines/RecordKind.h"

#include "ui_form1.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

#include <array>

namespace ravelin {
namespace {

// The colour as a "#rrggbb" name, the form that HTML style attributes take.
QString Html(TColour colour)
{
    return QColor(colour.R, colour.G, colour.B).name();
}

// A table row: a blank cell filled with the colour, then the description beside it.
QString LegendRow(const QString& colour, const QString& what)
{
    return QStringLiteral("<tr><td style='background:%1'>&nbsp;&nbsp;&nbsp;&nbsp;</td>"
                          "<td>&nbsp;%2</td></tr>")
        .arg(colour, what);
}

} // namespace

TRecordingWindow& TForm1::ShowRecording()
{
    // Made once, with the form as parent; a chosen problem displays its chunk with the record's
    // line in view, and a chosen range sets Offset and Count and displays it.
    if (!recording_) {
        recording_ = new TRecordingWindow(this);
        connect(recording_, &TRecordingWindow::ProblemChosen, this,
                [this](qint64 chunk, std::optional<std::size_t> record) {
                    DisplayChunk(chunk, record);
                });
        connect(recording_, &TRecordingWindow::ChunksChosen, this, &TForm1::DisplayChunks);
    }
    // Each call hands it the current StreamFileEdit text, then shows it and brings it to the
    // front.
    recording_->Show(ui_->StreamFileEdit->text());
    recording_->show();
    recording_->raise();
    recording_->activateWindow();
    return *recording_;
}

void TForm1::DisplayChunks(std::int64_t first, std::int64_t count)
{
    // The fields are set first because the run reads them.
    ui_->OffsetEdit->setText(QString::number(first));
    ui_->ChunksEdit->setText(QString::number(count));
    ConvertBtnClick();
}

void TForm1::DisplayChunk(std::int64_t chunk, std::optional<std::size_t> record)
{
    DisplayChunks(chunk, 1);
    std::optional<std::int32_t> line;
    // The line is looked up after the run, in listed_ as the run leaves it; with no record, or one
    // that LineOf doesn't find, the caret stays where the run left it.
    if (listed_ && record)
        line = listed_->LineOf(chunk, *record);
    if (line)
        PlaceCaretOnLine(*line);
}

void TForm1::PlaceCaretOnLine(int line)
{
    QPlainTextEdit& edit = *ui_->RichEdit1;
    // Listing lines are text blocks counted from 0; a line past the end leaves the view as it is.
    const QTextBlock block = edit.document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextCursor caret(block);
    edit.setTextCursor(caret);
    edit.centerCursor();
    // The line stays marked while the caret's window is not the active one.
    QTextEdit::ExtraSelection mark;
    mark.cursor = caret;
    // A fixed highlight across the full width marks the line; setting the list replaces any
    // earlier mark.
    mark.format.setBackground(QColor(0xff, 0xf2, 0xa8));
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    edit.setExtraSelections({mark});
    // Focus goes to the listing so the next keys act on it.
    edit.setFocus();
}

QString TForm1::LineDetails(int line) const
{
    // Details hold only while the document's revision matches listedRevision_; once the text
    // changes, the line numbers may not match listed_ and the tooltip stays empty.
    if (!listed_ || ui_->RichEdit1->document()->revision() != listedRevision_)
        return {};
    const TListedLine* listed = listed_->AtLine(line);
    return listed ? QString::fromStdString(DescribeLine(*listed)) : QString();
}

void TForm1::ShowListingMenu(const QPoint& at)
{
    // Qt's standard edit menu gains the window's commands; the menu is freed when it closes, and
    // the click point is mapped from the viewport to the screen.
    QMenu* menu = ui_->RichEdit1->createStandardContextMenu(at);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Find...\tCtrl+F"), this, &TForm1::OpenFind);
    menu->addAction(QStringLiteral("Go to chunk...\tCtrl+G"), this, &TForm1::GoToChunk);
    menu->addAction(QStringLiteral("Recording overview...\tCtrl+I"), this,
                    [this] { ShowRecording(); });
    menu->addAction(QStringLiteral("Colour legend"), this, &TForm1::ShowColourLegend);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(ui_->RichEdit1->viewport()->mapToGlobal(at));
}

void TForm1::ShowColourLegend()
{
    // The legend is found by object name among the form's children, so it is built once and only
    // shown again later.
    auto* legend = findChild<QDialog*>(QStringLiteral("ColourLegend"));
    if (!legend) {
        legend = new QDialog(this);
        legend->setObjectName(QStringLiteral("ColourLegend"));
        legend->setWindowTitle(QStringLiteral("Colour legend"));
        QString rows;
        // The kinds' colours come from the kind table.
        constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 5> kinds{
            {{0xC0, 3}, {0xC0, 4}, {0xE0, 6}, {0xE0, 7}, {0xE0, 8}}};
        for (const auto& [type, subtype] : kinds) {
            const TRecordKind kind = RecordKind(type, subtype);
            // The colour is read without a check, so each listed kind must have one; the label is
            // the kind's first seven characters, trimmed.
            rows += LegendRow(Html(*kind.Colour),
                              QStringLiteral("%1 label: %2 record")
                                  .arg(QLatin1String(kind.Text().data(), 7).trimmed(),
                                       QLatin1String(kind.Name())));
        }
        rows += LegendRow(Html(Colours::Green), QStringLiteral("size=: the payload size (hex)"));
        rows += LegendRow(Html(Colours::Red),
                          QStringLiteral("the three bytes before the payload, and the window "
                                         "bytes past a payload shorter than 16 bytes"));
        QString map;
        // One row per chunk class, from 0 to ChunkClassCount - 1, in the colour the chunk map
        // uses.
        for (std::size_t c = 0; c < ChunkClassCount; ++c) {
            const auto chunkClass = static_cast<TChunkClass>(c);
            map += LegendRow(ChunkClassColour(chunkClass).name(),
                             QLatin1String(ChunkClassName(chunkClass)) + QStringLiteral(" chunk"));
        }
        // Both tables share one rich-text label, owned by the legend dialog.
        auto* text = new QLabel(QStringLiteral("<b>The listing</b><table>%1</table>"
                                               "<br><b>The Recording window's chunk map</b>"
                                               "<table>%2</table>")
                                    .arg(rows, map),
                                legend);
        text->setObjectName(QStringLiteral("LegendText"));
        (new QVBoxLayout(legend))->addWidget(text);
    }
    legend->show();
    legend->raise();
}

void TForm1::SetFieldHelp()
{
    ui_->StreamFileEdit->setToolTip(QStringLiteral(
        "The stream file to read: a .ty file, a .tmf archive, a pipe or a FIFO.\n"
        "Ctrl+O chooses one and displays it; so does dropping a file on the window.\n"
        "Ctrl+I opens the Recording window: the whole recording's summary, its problems\n"
        "and a map of its chunks (also in the listing's context menu)."));
    // The same phrase about number forms goes into three tooltips.
    const QString number = QStringLiteral("a number, or hex after $ or x");
    ui_->OffsetEdit->setToolTip(
        QStringLiteral("The first chunk to list, counted from 0: %1.\n"
                       "Chunk 0 is the master chunk; Offset 1 is the first media chunk.\n"
                       "Up/Down step by one; Ctrl+PgDn/Ctrl+PgUp go one Count on or back and "
                       "display;\nCtrl+G goes to a chunk or a byte offset.")
            .arg(number));
    ui_->ChunksEdit->setToolTip(
        QStringLiteral("How many chunks to list: %1. Up/Down step by one.").arg(number));
    ui_->SizeEdit->setToolTip(
        QStringLiteral("Which payload sizes to list: * all, <n those below n, >n those above n,\n"
                       "n exactly n; n is %1.")
            .arg(number));
    ui_->AudioCheck->setToolTip(QStringLiteral("List audio records (type 0xC0)"));
    ui_->VideoCheck->setToolTip(QStringLiteral("List video records (type 0xE0)"));
    ui_->UnknownCheck->setToolTip(QStringLiteral("List records of every other type"));
    ui_->LineBreakCheck->setToolTip(QStringLiteral("A one-space line after each chunk"));
    ui_->ConvertBtn->setToolTip(QStringLiteral("List the chunks (Enter in any field, F5)"));
}

// The designed position, unless it would put the window partly off its
// screen: then as near to it as the screen allows, and no larger than the
// screen, whose controls the window's scroll bars then reach.
void TForm1::KeepOnScreen(bool again)
{
    const QScreen* screen = this->screen();
    // Runs once unless again is set, and only for a visible window in its normal state on a known
    // screen; maximised, minimised and full-screen windows are left alone.
    if ((keptOnScreen_ && !again) || !screen || !isVisible() || windowState() != Qt::WindowNoState)
        return;
    keptOnScreen_ = true;
    const QRect frame = frameGeometry();
    // frameGeometry includes the title bar and borders, so KeptOnScreen fits the whole frame into
    // the screen's available area.
    const QRect kept = KeptOnScreen(frame, screen->availableGeometry());
    if (kept == frame)
        return;
    // resize takes the inner size, so the border is taken off: a kept frame 800 wide with 16
    // pixels of border gives 784.
    resize(kept.size() - (frame.size() - size()));
    move(kept.topLeft());
}

} // namespace ravelin
