#include "Form1.h"

#include "ColourLegend.h"
#include "FocusFrameStyle.h"
#include "FormGeometry.h"
#include "FormKeys.h"
#include "LabelBinding.h"
#include "ListedRecords.h"
#include "ListingFind.h"
#include "ListingView.h"
#include "MessageBoxes.h"
#include "PublishingMessages.h"
#include "RecordingWindow.h"
#include "RichEditBinding.h"
#include "RunProgressDialog.h"
#include "base/Exceptions.h"
#include "base/IntegerText.h"
#include "display/DisplayRun.h"
#include "stream/RecordingFiles.h"

#include "ui_form1.h"

#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <limits>

namespace ravelin {

namespace {

// The designed typeface where the system has it, else the stand-in of the
// same kind: "MS Sans Serif" becomes the general sans-serif font, "Fixedsys"
// the fixed-pitch one, so the listing's columns still line up.
QFont DesignFont(const QFont& designed, QFontDatabase::SystemFont standIn)
{
    QFont font =
        QFontDatabase::hasFamily(designed.family()) ? designed : QFontDatabase::systemFont(standIn);
    font.setPixelSize(DesignFontHeight);
    return font;
}

std::string ToLocal(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

std::int32_t ToChunkNumber(std::int64_t value)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

TForm1::TForm1(TMessageBoxes& boxes, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::Form1>()), boxes_(boxes),
      progressDelay_(ProgressDelay), goTo_(*this)
{
    ui_->setupUi(this);
    geometry_ = std::make_unique<TFormGeometry>(*this, *ui_->RichEdit1, *ui_->FormClient);
    find_ = std::make_unique<TListingFind>(*this, *ui_->RichEdit1);
    listing_ = std::make_unique<TListingView>(*ui_->RichEdit1, DesignFontHeight);
    keys_ = std::make_unique<TFormKeys>(
        TFormKeys::TFields{ui_->StreamFileEdit, ui_->OffsetEdit, ui_->ChunksEdit, ui_->SizeEdit,
                           ui_->AudioCheck, ui_->VideoCheck, ui_->UnknownCheck, ui_->LineBreakCheck,
                           ui_->ConvertBtn},
        *ui_->RichEdit1, *ui_->OffsetEdit, *ui_->ChunksEdit, *ui_->ConvertBtn,
        TFormKeys::TActions{
            .Display = [this] { ConvertBtnClick(); },
            .StepOn = [this](int direction) { StepChunks(direction); },
            .GoTo = [this] { GoToChunk(); },
            .Find = [this] { find_->Open(); },
            .FindOn = [this](bool backward) { find_->Repeat(backward); },
            .Recording = [this] { ShowRecording(); },
            .Zoom = [this](int steps) { Zoom(steps); },
            .ZoomToDesign = [this] { Zoom(-ZoomSteps()); },
        });
    ApplyDesignFonts();

    // The labels size themselves to their captions, as in the design.
    for (QLabel* label : ui_->FormClient->findChildren<QLabel*>())
        label->adjustSize();

    new TFocusFrameStyle(*ui_->ConvertBtn);
    connect(ui_->ConvertBtn, &QPushButton::clicked, this, &TForm1::ConvertBtnClick);
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, &TForm1::ChooseStreamFile);
    ui_->RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_->RichEdit1, &QWidget::customContextMenuRequested, this, &TForm1::ShowListingMenu);
    SetFieldHelp();
    // Line details and field help show while the Recording window is the
    // active one too.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    // Enter (the default button) and file drops are taken wherever they land.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    FormResize();
    ui_->StreamFileEdit->setFocus();
    ui_->StreamFileEdit->selectAll();
}

TForm1::~TForm1() = default;

void TForm1::ApplyDesignFonts()
{
    setFont(DesignFont(font(), QFontDatabase::GeneralFont));
    for (QWidget* fixed :
         std::array<QWidget*, 3>{ui_->RecordLabel, ui_->FirstBytesLabel, ui_->RichEdit1})
        fixed->setFont(DesignFont(fixed->font(), QFontDatabase::FixedFont));
}

TDisplaySettings TForm1::Settings() const
{
    TDisplaySettings settings;
    settings.FileName = QFile::encodeName(ui_->StreamFileEdit->text()).toStdString();
    settings.OffsetText = ToLocal(ui_->OffsetEdit->text());
    settings.CountText = ToLocal(ui_->ChunksEdit->text());
    settings.SizeExpression = ToLocal(ui_->SizeEdit->text());
    settings.ShowAudio = ui_->AudioCheck->isChecked();
    settings.ShowVideo = ui_->VideoCheck->isChecked();
    settings.ShowOther = ui_->UnknownCheck->isChecked();
    settings.LineBreaks = ui_->LineBreakCheck->isChecked();
    return settings;
}

void TForm1::ConvertBtnClick()
{
    // Nothing may leave a slot: what ends the run is shown here, once the
    // view has shown what the run did and the progress dialog is gone.
    // Cancel ends the run by EAbort, which shows nothing.
    const TDisplaySettings settings = Settings();
    auto listed = std::make_unique<TListedRecords>(settings.LineBreaks);
    ui_->RichEdit1->setExtraSelections({});
    try {
        TRichEditBinding view(*ui_->RichEdit1);
        TLabelBinding recordLabel(*ui_->RecordLabel);
        TLabelBinding firstBytesLabel(*ui_->FirstBytesLabel);
        TPublishingMessages messages(boxes_, view);
        TRunProgressDialog progress(*this, progressDelay_);
        TRunOptions options;
        options.ReadAside = true;
        displayRun_.RunDisplay(
            settings, {view, recordLabel, firstBytesLabel, messages, listed.get(), &progress},
            options);
    } catch (const EOutOfResources& error) {
        // The box keeps its designed text; where the view filled is said below.
        const std::string details =
            listed->LastChunk()
                ? "The view filled in chunk " + std::to_string(*listed->LastChunk()) +
                      ": the lines before it are listed. Display fewer chunks, or from a later "
                      "Offset, to see the rest."
                : std::string();
        ShowStandardError(boxes_, ProgramTitle(), error, details);
    } catch (const std::exception& error) {
        ShowStandardError(boxes_, ProgramTitle(), error);
    }
    listing_->Listed(std::move(listed), settings);
}

QString TForm1::EmptyViewHint() const
{
    return listing_->EmptyViewHint();
}

QString TForm1::LineDetails(int line) const
{
    return listing_->LineDetails(line);
}

void TForm1::FormResize()
{
    geometry_->FollowOuterSize();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    geometry_->FrameMayHaveChanged();
}

void TForm1::moveEvent(QMoveEvent* event)
{
    // The window manager's frame becomes known with a move, and with it the
    // outer size.
    QWidget::moveEvent(event);
    geometry_->FrameMayHaveChanged();
}

void TForm1::changeEvent(QEvent* event)
{
    // Maximised windows lose their borders under some window managers.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        geometry_->FrameMayHaveChanged();
}

void TForm1::SetStreamFile(const QString& fileName)
{
    ui_->StreamFileEdit->setText(fileName);
    ui_->StreamFileEdit->selectAll();
}

void TForm1::ChooseStreamFile()
{
    // "TiVo recordings (*.ty *.ty+ *.tmf);;All files (*)"
    QStringList globs;
    for (const TRecordingEnding& ending : RecordingEndings)
        globs << QStringLiteral("*") + QLatin1String(ending.Ending.data(), ending.Ending.size());
    const QString fileName = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open stream file"), QFileInfo(ui_->StreamFileEdit->text()).path(),
        QStringLiteral("TiVo recordings (%1);;All files (*)").arg(globs.join(QLatin1Char(' '))));
    if (!fileName.isEmpty())
        OpenAndDisplay(fileName);
}

void TForm1::OpenAndDisplay(const QString& fileName)
{
    SetStreamFile(fileName);
    ConvertBtnClick();
}

bool TForm1::TakeFileDrop(QEvent* event)
{
    auto* drop =
        static_cast<QDropEvent*>(event); // QDragEnterEvent and QDragMoveEvent are drops too
    const QList<QUrl> urls = drop->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return false;
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        // Displayed once the drop is done: the source's drag ends first.
        SetStreamFile(urls.front().toLocalFile());
        QTimer::singleShot(0, this, &TForm1::ConvertBtnClick);
    }
    return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (keys_->Take(watched, *static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::ToolTip:
    case QEvent::Wheel:
        if (watched == ui_->RichEdit1->viewport() && listing_->TakeViewportEvent(*event))
            return true;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (TakeFileDrop(event))
            return true;
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::StepChunks(int direction)
{
    try {
        const std::int64_t offset = StrToInt(ToLocal(ui_->OffsetEdit->text()));
        const std::int64_t count = StrToInt(ToLocal(ui_->ChunksEdit->text()));
        ui_->OffsetEdit->setText(
            QString::number(ToChunkNumber(offset + direction * std::max<std::int64_t>(count, 1))));
    } catch (const EConvertError& error) {
        ShowStandardError(boxes_, ProgramTitle(), error);
        return;
    }
    ConvertBtnClick();
}

void TForm1::GoToChunk()
{
    if (const auto chunk =
            goTo_.AskChunk(QFile::encodeName(ui_->StreamFileEdit->text()).toStdString()))
        DisplayChunk(*chunk);
}

void TForm1::Zoom(int steps)
{
    listing_->Zoom(steps);
}

int TForm1::ZoomSteps() const noexcept
{
    return listing_->ZoomSteps();
}

bool TForm1::FindInListing(const QString& text, bool hex, bool backward)
{
    return find_->Find(text, hex, backward);
}

TRecordingWindow& TForm1::ShowRecording()
{
    if (!recording_) {
        recording_ = new TRecordingWindow(this);
        connect(recording_, &TRecordingWindow::ProblemChosen, this,
                [this](const QString& file, qint64 chunk, std::optional<std::size_t> record) {
                    DisplayRecordingFile(file);
                    DisplayChunk(chunk, record);
                });
        connect(recording_, &TRecordingWindow::ChunksChosen, this,
                [this](const QString& file, qint64 first, qint64 count) {
                    DisplayRecordingFile(file);
                    DisplayChunks(first, count);
                });
    }
    recording_->Show(ui_->StreamFileEdit->text());
    recording_->show();
    recording_->raise();
    recording_->activateWindow();
    return *recording_;
}

// What the Recording window chooses lies in its own file: the file field is
// set back to it when it names another, and the Recording window says so.
void TForm1::DisplayRecordingFile(const QString& fileName)
{
    if (ui_->StreamFileEdit->text() == fileName)
        return;
    SetStreamFile(fileName);
    if (recording_)
        recording_->Say(QStringLiteral("Stream filename set back to %1.").arg(fileName));
}

void TForm1::DisplayChunks(std::int64_t first, std::int64_t count)
{
    ui_->OffsetEdit->setText(QString::number(first));
    ui_->ChunksEdit->setText(QString::number(count));
    ConvertBtnClick();
}

void TForm1::DisplayChunk(std::int64_t chunk, std::optional<std::size_t> record)
{
    DisplayChunks(chunk, 1);
    if (record)
        listing_->ShowRecord(chunk, *record);
}

void TForm1::ShowListingMenu(const QPoint& at)
{
    QMenu* menu = ui_->RichEdit1->createStandardContextMenu(at);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Find...\tCtrl+F"), find_.get(), &TListingFind::Open);
    menu->addAction(QStringLiteral("Go to chunk...\tCtrl+G"), this, &TForm1::GoToChunk);
    menu->addAction(QStringLiteral("Recording overview...\tCtrl+I"), this,
                    [this] { ShowRecording(); });
    menu->addAction(QStringLiteral("Colour legend"), this, &TForm1::ShowColourLegend);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(ui_->RichEdit1->viewport()->mapToGlobal(at));
}

void TForm1::ShowColourLegend()
{
    if (!legend_)
        legend_ = new TColourLegend(this);
    legend_->show();
    legend_->raise();
}

void TForm1::SetFieldHelp()
{
    ui_->StreamFileEdit->setToolTip(QStringLiteral(
        "The stream file to read: a .ty file, a .tmf archive, a pipe or a FIFO.\n"
        "Ctrl+O chooses one and displays it; so does dropping a file on the window.\n"
        "Ctrl+I opens the Recording window: the whole recording's summary, its problems\n"
        "and a map of its chunks (also in the listing's context menu)."));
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

} // namespace ravelin
