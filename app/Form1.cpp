#include "Form1.h"

#include "EmptyView.h"
#include "LabelBinding.h"
#include "ListedRecords.h"
#include "MessageBoxes.h"
#include "RichEditBinding.h"
#include "RunProgressDialog.h"
#include "analysis/StreamEnds.h"
#include "base/Exceptions.h"
#include "display/DisplayRun.h"

#include "ui_form1.h"

#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleOption>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace ravelin {

namespace {

// Where the window opens; uic gives a top-level form its size only.
constexpr QPoint DesignPosition{196, 123};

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

// The run's box shows in the middle of a run: the view is brought up to date
// first, so the window behind the box shows what the run did so far.
class TPublishingMessages final : public TMessageSink {
public:
    TPublishingMessages(TMessageSink& boxes, TRichEditBinding& view) : boxes_(boxes), view_(view) {}

    void ShowOpenFailure(std::string_view fileName, std::string_view reason) override
    {
        view_.Publish();
        boxes_.ShowOpenFailure(fileName, reason);
    }
    void ShowReadFailure(std::string_view fileName, std::string_view reason) override
    {
        view_.Publish();
        boxes_.ShowReadFailure(fileName, reason);
    }

private:
    TMessageSink& boxes_;
    TRichEditBinding& view_;
};

// The application's style, and on a push button that has the focus also the
// style's own focus frame, as check boxes and edits show the focus. Fusion
// gives a default button the same highlighted outline with and without the
// focus, so Tab reaching Display would look like nothing happened.
class TFocusFrameStyle final : public QProxyStyle {
public:
    explicit TFocusFrameStyle(QWidget& button) : QProxyStyle(button.style()->name())
    {
        setParent(&button);
        button.setStyle(this);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton || !(option->state & State_HasFocus))
            return;
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(*option);
        frame.rect = subElementRect(SE_PushButtonFocusRect, option, widget);
        drawPrimitive(PE_FrameFocusRect, &frame, painter, widget);
    }
};

std::string ToLocal(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

} // namespace

TForm1::TForm1(TMessageBoxes& boxes, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::Form1>()), boxes_(boxes),
      progressDelay_(ProgressDelay)
{
    ui_->setupUi(this);
    designedOuterSize_ = size();
    move(DesignPosition);
    settle_.setSingleShot(true);
    settle_.setInterval(0);
    connect(&settle_, &QTimer::timeout, this, [this] {
        FitDesignedFrame();
        FormResize();
        KeepOnScreen();
    });
    ApplyDesignFonts();

    // The run colours its spans through the selection; while the view has
    // no focus the selection must not show, or the last span would stay
    // highlighted. Without brushes the text keeps its own colours.
    QPalette palette = ui_->RichEdit1->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, Qt::NoBrush);
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText, Qt::NoBrush);
    ui_->RichEdit1->setPalette(palette);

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
        displayRun_.RunDisplay(
            settings, {view, recordLabel, firstBytesLabel, messages, listed.get(), &progress});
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
    listed_ = std::move(listed);
    listedRevision_ = ui_->RichEdit1->document()->revision();
    ShowEmptyHint(settings);
    if (listed_->LastChunk())
        labelsChunk_ = listed_->LastChunk();
}

void TForm1::ShowEmptyHint(const TDisplaySettings& settings)
{
    const std::string hint = EmptyViewText(settings, *listed_, labelsChunk_, [&settings] {
        return FindStreamEnds(settings.FileName).Chunks;
    });
    ui_->RichEdit1->setPlaceholderText(
        QString::fromLocal8Bit(hint.data(), static_cast<qsizetype>(hint.size())));
    ui_->RichEdit1->viewport()->update();
}

QString TForm1::EmptyViewHint() const
{
    return ui_->RichEdit1->placeholderText();
}

void TForm1::FormResize()
{
    const QSize outer = frameGeometry().size();
    ui_->RichEdit1->resize(std::max(0, outer.width() - 30),
                           outer.height() > 195 ? outer.height() - 185 : 10);
    // The window scrolls once its client area is smaller than its controls.
    const QRect controls = ui_->FormClient->childrenRect();
    ui_->FormClient->setMinimumSize(controls.x() + controls.width(),
                                    controls.y() + controls.height());
}

// The design gives the window's outer size, frame included. The frame is
// known only once a window manager has framed the shown window; then the
// window is sized once so that its frame has the designed size. Without a
// window manager there is no frame and nothing to do.
void TForm1::FitDesignedFrame()
{
    if (framed_ || !isVisible() || windowState() != Qt::WindowNoState)
        return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.isNull())
        return;
    framed_ = true;
    resize(designedOuterSize_ - frame);
    // The designed size with its frame may not fit the screen.
    QTimer::singleShot(0, this, [this] { KeepOnScreen(true); });
}

// The window manager may tell the frame's extents after the geometry they
// belong to, with nothing to say they changed: the rule runs once more when
// the events already queued are done.
void TForm1::FrameMayHaveChanged()
{
    FitDesignedFrame();
    FormResize();
    settle_.start();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameMayHaveChanged();
}

void TForm1::moveEvent(QMoveEvent* event)
{
    // The window manager's frame becomes known with a move, and with it the
    // outer size.
    QWidget::moveEvent(event);
    FrameMayHaveChanged();
}

void TForm1::changeEvent(QEvent* event)
{
    // Maximised windows lose their borders under some window managers.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        FrameMayHaveChanged();
}

void TForm1::SetStreamFile(const QString& fileName)
{
    ui_->StreamFileEdit->setText(fileName);
    ui_->StreamFileEdit->selectAll();
}

void TForm1::ChooseStreamFile()
{
    const QString fileName = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open stream file"), QFileInfo(ui_->StreamFileEdit->text()).path(),
        QStringLiteral("TiVo streams (*.ty);;All files (*)"));
    if (!fileName.isEmpty())
        OpenAndDisplay(fileName);
}

void TForm1::OpenAndDisplay(const QString& fileName)
{
    SetStreamFile(fileName);
    ConvertBtnClick();
}

bool TForm1::RunsOnEnter(const QObject* control) const
{
    const std::array<const QObject*, 9> controls{
        ui_->StreamFileEdit, ui_->OffsetEdit,     ui_->ChunksEdit,
        ui_->SizeEdit,       ui_->AudioCheck,     ui_->VideoCheck,
        ui_->UnknownCheck,   ui_->LineBreakCheck, ui_->ConvertBtn};
    return std::find(controls.begin(), controls.end(), control) != controls.end();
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
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (TakeKey(watched, *key))
            return true;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !RunsOnEnter(watched))
            break;
        // The default button: Enter alone presses it; with Shift, Ctrl or Alt
        // it does nothing.
        if (!(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            ui_->ConvertBtn->click();
        return true;
    }
    case QEvent::ToolTip:
        if (watched == ui_->RichEdit1->viewport()) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QString details =
                LineDetails(ui_->RichEdit1->cursorForPosition(help->pos()).blockNumber());
            if (details.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), details, ui_->RichEdit1->viewport());
            return true;
        }
        break;
    case QEvent::Wheel:
        if (watched == ui_->RichEdit1->viewport() &&
            static_cast<QWheelEvent*>(event)->modifiers() == Qt::ControlModifier) {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (delta != 0)
                Zoom(delta > 0 ? 1 : -1);
            return true;
        }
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

} // namespace ravelin
