#include "Form1.h"

#include "AsideRead.h"
#include "ColourLegend.h"
#include "FieldHelp.h"
#include "FocusFrameStyle.h"
#include "FormGeometry.h"
#include "FormKeys.h"
#include "LabelBinding.h"
#include "ListedRecords.h"
#include "ListingFind.h"
#include "ListingNotes.h"
#include "ListingNotice.h"
#include "ListingView.h"
#include "MessageBoxes.h"
#include "PublishingMessages.h"
#include "RecordingWindow.h"
#include "RichEditBinding.h"
#include "RunProgressDialog.h"
#include "analysis/StreamEnds.h"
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
    notice_ = new TListingNotice(ui_->FormClient);
    notes_ = std::make_unique<TListingNotes>(
        *notice_, TListingNotes::TActions{.RecorderCount = [this](bool on) { ReadCounts(on); },
                                          .ShowHidden = [this] { ShowHiddenRecord(); }});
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
    SetFieldHelp({ui_->StreamFileEdit, ui_->OffsetEdit, ui_->ChunksEdit, ui_->SizeEdit,
                  ui_->AudioCheck, ui_->VideoCheck, ui_->UnknownCheck, ui_->LineBreakCheck,
                  ui_->ConvertBtn});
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
    if (running_)
        return; // a timer's Display while a run waits for a read
    running_ = true;
    const TDisplaySettings settings = Settings();
    auto listed = std::make_unique<TListedRecords>(settings.LineBreaks, recorderCount_);
    if (watched_)
        listed->Watch(watched_->first, watched_->second);
    ui_->RichEdit1->setExtraSelections({});
    try {
        TRichEditBinding view(*ui_->RichEdit1);
        TLabelBinding recordLabel(*ui_->RecordLabel);
        TLabelBinding firstBytesLabel(*ui_->FirstBytesLabel);
        TPublishingMessages messages(boxes_, view);
        TRunProgressDialog progress(*this, progressDelay_);
        TRunOptions options;
        options.ReadAside = true;
        options.RecorderCount = recorderCount_;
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
    // The file is looked into aside, as the run read it.
    std::optional<std::int64_t> series3;
    if (listed->ChunksShown() > 0 && listed->Chunks().front().Number > 0)
        if (const auto master = ReadAsideFor<std::optional<TChunkAt>>(
                *this,
                [name = settings.FileName, chunk = listed->Chunks().front().Number] {
                    return Series3MasterOf(name, chunk);
                },
                progressDelay_);
            master && *master)
            series3 = (*master)->Number;
    const auto chunksHeld = [this, name = settings.FileName] {
        return ReadAsideFor<std::optional<std::int64_t>>(
                   *this, [name] { return FindStreamEnds(name).Chunks; }, progressDelay_)
            .value_or(std::nullopt);
    };
    notes_->Listed(*listed, series3, eightBitFile_ == ui_->StreamFileEdit->text());
    notice_->Place(*ui_->FirstBytesLabel, *ui_->RichEdit1);
    listing_->Listed(std::move(listed), settings, series3, chunksHeld);
    running_ = false;
}

void TForm1::ReadCounts(bool asRecorded)
{
    recorderCount_ = asRecorded;
    ConvertBtnClick();
}

void TForm1::ShowHiddenRecord()
{
    if (!hiddenAsked_)
        return;
    const auto [chunk, record] = *hiddenAsked_;
    if (const auto& hidden = listing_->Hidden()) {
        if (hidden->ByType)
            (hidden->Type == AudioType   ? ui_->AudioCheck
             : hidden->Type == VideoType ? ui_->VideoCheck
                                         : ui_->UnknownCheck)
                ->setChecked(true);
        if (hidden->BySize)
            ui_->SizeEdit->setText(QStringLiteral("*"));
    }
    DisplayChunk(chunk, record);
}

QString TForm1::NoticeText() const
{
    return notice_->Text();
}

QString TForm1::NoticeOffer() const
{
    return notice_->Offer();
}

void TForm1::TakeNoticeOffer()
{
    notice_->Take();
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
    if (notice_)
        notice_->Place(*ui_->FirstBytesLabel, *ui_->RichEdit1);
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
    const auto place =
        goTo_.Ask(QFile::encodeName(ui_->StreamFileEdit->text()).toStdString(), recorderCount_);
    if (!place)
        return;
    if (!place->Chunk) {
        notes_->Say(place->Said);
        return;
    }
    const TByteLocation* byte = place->Byte ? &place->Byte->Location : nullptr;
    const bool record =
        byte && (byte->Place == TBytePlace::Header || byte->Place == TBytePlace::Payload);
    DisplayChunk(*place->Chunk, record ? std::optional(byte->Record) : std::nullopt);
    // What the byte is, unless a hidden record's notice says more.
    if (byte && (!record || listing_->IsListed(*place->Chunk, byte->Record)))
        notes_->Say(place->Said);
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
        connect(recording_, &TRecordingWindow::EightBitCountsFound, this,
                [this](const QString& file) {
                    eightBitFile_ = file;
                    if (file == ui_->StreamFileEdit->text() && !recorderCount_)
                        notes_->Listed(TListedRecords(false), std::nullopt, true);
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
    if (record)
        watched_.emplace(chunk, *record);
    DisplayChunks(chunk, 1);
    watched_.reset();
    if (!record)
        return;
    listing_->ShowRecord(chunk, *record);
    if (const auto& hidden = listing_->Hidden()) {
        hiddenAsked_.emplace(chunk, *record);
        notes_->Hidden(chunk, *record, *hidden);
    }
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
    QAction* counts = menu->addAction(QStringLiteral("Record counts as the recorder wrote them"));
    counts->setCheckable(true);
    counts->setChecked(recorderCount_);
    counts->setToolTip(QStringLiteral("Byte 0 alone where bit 7 of byte 3 is clear, as the first "
                                      "recorders wrote them; else bytes 0-1"));
    connect(counts, &QAction::toggled, this, &TForm1::ReadCounts);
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

} // namespace ravelin
