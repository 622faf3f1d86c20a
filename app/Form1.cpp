/*
 * Ties the designed main window to its helpers: geometry, find, listing view, notice, recording
 * link, notes and keys. Each helper is given lambdas that call back into the form. Every listing
 * is made by ConvertBtnClick, which reads the fields into TDisplaySettings, runs the display into
 * a new TListedRecords through bindings to the view and labels, and shows any error. It then hands
 * the result to the notes, the notice and the listing view. Stepping, going to a chunk, opening,
 * dropping and the Recording window's displays set Offset and Count and call it too; DisplayChunk
 * also marks one record to watch and show. running_ keeps a second run from starting inside one,
 * while recorderCount_ and eightBitFile_ carry the way counts are read from run to run.
 */
#include "Form1.h"

#include "ColourLegend.h"
#include "FieldHelp.h"
#include "FileChoice.h"
#include "FocusFrameStyle.h"
#include "FormGeometry.h"
#include "FormKeys.h"
#include "LabelBinding.h"
#include "ListedRecords.h"
#include "ListingFind.h"
#include "ListingLooks.h"
#include "ListingMenu.h"
#include "ListingNotes.h"
#include "ListingNotice.h"
#include "ListingView.h"
#include "MessageBoxes.h"
#include "PublishingMessages.h"
#include "RecordingLink.h"
#include "RecordingWindow.h"
#include "RichEditBinding.h"
#include "RunProgressDialog.h"
#include "base/Exceptions.h"
#include "base/IntegerText.h"
#include "display/DisplayRun.h"

#include "ui_form1.h"

#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>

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
    // The pixel size is set in both cases, so the design's height holds whichever face is used.
    QFont font =
        QFontDatabase::hasFamily(designed.family()) ? designed : QFontDatabase::systemFont(standIn);
    font.setPixelSize(DesignFontHeight);
    return font;
}

std::string ToLocal(const QString& text)
{
    // The fields' text in the local 8-bit encoding the run parses.
    return text.toLocal8Bit().toStdString();
}

std::int32_t ToChunkNumber(std::int64_t value)
{
    // Stepping back by 10 from Offset 3 gives -7, which becomes 0.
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
    // The lambda uses listing_, which is made only on the next line, so it must not run before
    // then.
    find_ = std::make_unique<TListingFind>(
        *this, *ui_->RichEdit1,
        [this](const QList<QTextEdit::ExtraSelection>& found) { listing_->ShowFound(found); });
    listing_ = std::make_unique<TListingView>(*ui_->RichEdit1, DesignFontHeight);
    notice_ = new TListingNotice(ui_->FormClient);
    // Gives the Recording window the file name field and the ways to display; EightBitCounts uses
    // notes_, which is made below.
    recording_ = std::make_unique<TRecordingLink>(
        *this, TRecordingLink::TActions{
                   .FileName = [this] { return ui_->StreamFileEdit->text(); },
                   .SetFileName = [this](const QString& file) { SetStreamFile(file); },
                   .DisplayChunk =
                       [this](std::int64_t chunk, std::optional<std::size_t> record) {
                           DisplayChunk(chunk, record);
                       },
                   .DisplayChunks = [this](std::int64_t first,
                                           std::int64_t count) { DisplayChunks(first, count); },
                   .EightBitCounts =
                       [this](const QString& file) {
                           eightBitFile_ = file;
                           // When the file is the one shown and counts are read from bytes 0-1,
                           // the notes hear of it at once, through an empty listing with the
                           // eight-bit flag set.
                           if (file == ui_->StreamFileEdit->text() && !recorderCount_)
                               notes_->Listed(TListedRecords(false), std::nullopt, true);
                       },
               });
    notes_ = std::make_unique<TListingNotes>(
        *notice_,
        TListingNotes::TFilters{ui_->AudioCheck, ui_->VideoCheck, ui_->UnknownCheck, ui_->SizeEdit},
        TListingNotes::TActions{
            .RecorderCount = [this](bool on) { ReadCounts(on); },
            .Display = [this](std::int64_t chunk,
                              std::size_t record) { DisplayChunk(chunk, record); }});
    // ZoomToDesign zooms back by the steps taken so far, which returns the listing to the design
    // size.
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
    // Done before the labels size themselves, so they measure the final fonts.
    ApplyDesignFonts();

    // The labels size themselves to their captions, as in the design.
    for (QLabel* label : ui_->FormClient->findChildren<QLabel*>())
        label->adjustSize();

    // Owned by the button.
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
    // Only the children that exist now get the filter; widgets made later do not.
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
    // Everything else inherits the window's general font; these three take the fixed-pitch one.
    for (QWidget* fixed :
         std::array<QWidget*, 3>{ui_->RecordLabel, ui_->FirstBytesLabel, ui_->RichEdit1})
        fixed->setFont(DesignFont(fixed->font(), QFontDatabase::FixedFont));
}

TDisplaySettings TForm1::Settings() const
{
    TDisplaySettings settings;
    // The file name goes through the file system's encoding, the other fields through the local
    // one.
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
    // A new result for each run, with this run's line-break and count choices.
    auto listed = std::make_unique<TListedRecords>(settings.LineBreaks, recorderCount_);
    // Set by DisplayChunk for the record it will show.
    if (watched_)
        listed->Watch(watched_->first, watched_->second);
    // Clears the extra selections the previous listing left.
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
        ShowStandardError(boxes_, ProgramTitle(), error, ViewFilledText(*listed));
    } catch (const std::exception& error) {
        ShowStandardError(boxes_, ProgramTitle(), error);
    }
    // The file is looked into aside, as the run read it.
    const auto series3 = Series3Behind(*this, settings.FileName, *listed, progressDelay_);
    // The eight-bit note is asked for when the Recording window has reported the file now shown.
    notes_->Listed(*listed, series3, eightBitFile_ == ui_->StreamFileEdit->text());
    notice_->Place(*ui_->FirstBytesLabel, *ui_->RichEdit1);
    // The result moves to the listing view last, after the notes and the Series 3 check have read
    // it.
    listing_->Listed(std::move(listed), settings, series3,
                     ChunksHeldAside(*this, settings.FileName, progressDelay_));
    // Reset only here, so a Display from a timer before this point is ignored.
    running_ = false;
}

void TForm1::ReadCounts(bool asRecorded)
{
    // The choice stays for later runs; the same fields are displayed again with it.
    recorderCount_ = asRecorded;
    ConvertBtnClick();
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
    // The notice sits against the label and the listing, so it is placed again after them; the
    // check covers a call made before the notice exists.
    if (notice_)
        notice_->Place(*ui_->FirstBytesLabel, *ui_->RichEdit1);
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Geometry is told of resizes, moves and window state changes alike.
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
    // Selected, so typing replaces the name.
    ui_->StreamFileEdit->selectAll();
}

void TForm1::ChooseStreamFile()
{
    const QString fileName = AskStreamFile(*this, ui_->StreamFileEdit->text());
    // An empty name means the dialog was cancelled, and nothing changes.
    if (!fileName.isEmpty())
        OpenAndDisplay(fileName);
}

void TForm1::OpenAndDisplay(const QString& fileName)
{
    SetStreamFile(fileName);
    ConvertBtnClick();
}

bool TForm1::TakeDrop(QEvent* event)
{
    const std::optional<QString> file = TakeFileDrop(*event);
    // Drag enter and drag move events are taken too, so the drag is accepted, but only the drop
    // sets the file.
    if (file && event->type() == QEvent::Drop) {
        // Displayed once the drop is done: the source's drag ends first.
        SetStreamFile(*file);
        QTimer::singleShot(0, this, &TForm1::ConvertBtnClick);
    }
    return file.has_value();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Keys go to TFormKeys first, wherever they land; tooltips and wheel turns are offered
        // only from the listing's viewport.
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
        if (TakeDrop(event))
            return true;
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::StepChunks(int direction)
{
    try {
        // StrToInt throws EConvertError on text that is no number; the box shows it and nothing is
        // displayed.
        const std::int64_t offset = StrToInt(ToLocal(ui_->OffsetEdit->text()));
        const std::int64_t count = StrToInt(ToLocal(ui_->ChunksEdit->text()));
        // Moves one Count on or back, at least one chunk: Offset 20 with Count 10 and direction -1
        // becomes 10, and a Count of 0 steps by 1.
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
    // None means the user cancelled; a place without a chunk only has something to say.
    if (!place)
        return;
    if (!place->Chunk) {
        notes_->Say(place->Said);
        return;
    }
    const TByteLocation* byte = place->Byte ? &place->Byte->Location : nullptr;
    // A record is chosen only when the byte lies in a record's header or payload.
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
    return recording_->Show();
}

void TForm1::DisplayChunks(std::int64_t first, std::int64_t count)
{
    ui_->OffsetEdit->setText(QString::number(first));
    ui_->ChunksEdit->setText(QString::number(count));
    ConvertBtnClick();
}

void TForm1::DisplayChunk(std::int64_t chunk, std::optional<std::size_t> record)
{
    // watched_ is set only for the run below, so ConvertBtnClick marks this record, and it is
    // cleared so later runs do not.
    if (record)
        watched_.emplace(chunk, *record);
    DisplayChunks(chunk, 1);
    watched_.reset();
    if (!record)
        return;
    listing_->ShowRecord(chunk, *record);
    // When the listing reports the record hidden, the notes say why.
    if (const auto& hidden = listing_->Hidden())
        notes_->Hidden(chunk, *record, *hidden);
}

void TForm1::ShowListingMenu(const QPoint& at)
{
    // The current count choice goes with the menu, which can switch it through ReadCounts.
    ravelin::ShowListingMenu(*ui_->RichEdit1, at,
                             {.Find = [this] { find_->Open(); },
                              .GoTo = [this] { GoToChunk(); },
                              .Recording = [this] { ShowRecording(); },
                              .Legend = [this] { ShowColourLegend(); },
                              .RecorderCounts = recorderCount_,
                              .ReadCounts = [this](bool on) { ReadCounts(on); }});
}

void TForm1::ShowColourLegend()
{
    // Made once, parented to the form, and shown again on each later call; raise brings it
    // forward.
    if (!legend_)
        legend_ = new TColourLegend(this);
    legend_->show();
    legend_->raise();
}

} // namespace ravelin
