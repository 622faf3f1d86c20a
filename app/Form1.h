#pragma once

#include "ChunkGoTo.h"
#include "display/DisplayRun.h"
#include "display/DisplaySettings.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace Ui {
class Form1;
}

namespace ravelin {

// The form's fonts are 11 pixels high (8 points at 96 pixels per inch).
inline constexpr int DesignFontHeight = 11;

class TColourLegend;
class TFormGeometry;
class TFormKeys;
class TListingFind;
class TListingNotes;
class TListingNotice;
class TListingView;
class TMessageBoxes;
class TRecordingLink;
class TRecordingWindow;

// The one window. Its controls come from form1.ui under their object names
// there (StreamFileEdit, ConvertBtn, RichEdit1, ...) and stay private to the
// form: only Form1.cpp sees the code uic generates. The Display run itself
// lives in the core; the form only hands it the controls, as it hands its
// other jobs the controls each needs: the geometry (TFormGeometry), the keys
// (TFormKeys), find (TListingFind), go-to (TChunkGoTo) and what the listing
// shows beside its text (TListingView).
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(TMessageBoxes& boxes, QWidget* parent = nullptr);
    ~TForm1() override;

    // Runs the display with the controls' settings; what the run raises goes
    // to the standard error display.
    void ConvertBtnClick();
    // RichEdit1 follows the window's outer size (TFormGeometry).
    void FormResize();
    // Puts a file name into StreamFileEdit (command line, drop, Ctrl+O).
    void SetStreamFile(const QString& fileName);
    // How long a run goes before its progress dialog shows (tests use 0).
    void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

    TDisplaySettings Settings() const;

    // The Recording window (Ctrl+I), made when first asked for, walking the
    // file in StreamFileEdit.
    TRecordingWindow& ShowRecording();
    // Sets Offset to the chunk and Count to 1, runs Display and, for a
    // record, puts its line in view with the caret on it.
    void DisplayChunk(std::int64_t chunk, std::optional<std::size_t> record = std::nullopt);
    // Sets Offset and Count to these chunks and runs Display.
    void DisplayChunks(std::int64_t first, std::int64_t count);
    // Offset one Count on (+1) or back (-1), then Display (Ctrl+PgDn/PgUp).
    void StepChunks(int direction);
    // The chunk Ctrl+G asks for; displayed when given.
    void GoToChunk();
    // The listing's font size in steps from the designed one (Ctrl+wheel,
    // Ctrl+plus/minus, Ctrl+0 for 0).
    void Zoom(int steps);
    int ZoomSteps() const noexcept;
    // Finds text, or hex bytes, in the listing from the caret on (or back);
    // false when there is none (TListingFind).
    bool FindInListing(const QString& text, bool hex, bool backward);
    // The tooltip of a listing line (TListingView).
    QString LineDetails(int line) const;
    // Why the view is empty after a run, when it is.
    QString EmptyViewHint() const;
    // The bar beside the listing (tests).
    TListingNotice& Notice() const { return *notice_; }
    // The colour legend, made when first asked for (the listing's menu).
    void ShowColourLegend();
    // What Ctrl+G was told, and who asks in the dialog's place (tests).
    using TGoTo = TChunkGoTo::TGoTo;
    using TGoToAsker = TChunkGoTo::TAsker;
    void SetGoToAsker(TGoToAsker asker) { goTo_.SetAsker(std::move(asker)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyDesignFonts();
    bool TakeDrop(QEvent* event);
    void ChooseStreamFile();
    void OpenAndDisplay(const QString& fileName);
    void ReadCounts(bool asRecorded);
    void ShowListingMenu(const QPoint& at);

    std::unique_ptr<Ui::Form1> ui_;
    TMessageBoxes& boxes_;
    TDisplayRun displayRun_;
    std::chrono::milliseconds progressDelay_;
    TChunkGoTo goTo_;
    // Made once the designed controls are.
    std::unique_ptr<TFormGeometry> geometry_;
    std::unique_ptr<TListingFind> find_;
    std::unique_ptr<TListingView> listing_;
    std::unique_ptr<TFormKeys> keys_;
    TListingNotice* notice_ = nullptr;
    std::unique_ptr<TListingNotes> notes_;
    std::unique_ptr<TRecordingLink> recording_;
    // The listing reads the counts as the recorder wrote them.
    bool recorderCount_ = false;
    bool running_ = false;
    // The record a Display is asked to show.
    std::optional<std::pair<std::int64_t, std::size_t>> watched_;
    // The file in which the Recording window found 8-bit counts.
    QString eightBitFile_;
    QPointer<TColourLegend> legend_;
};

} // namespace ravelin
