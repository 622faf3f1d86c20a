#pragma once

#include "display/DisplayRun.h"
#include "display/DisplaySettings.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class Form1;
}

namespace ravelin {

// The form's fonts are 11 pixels high (8 points at 96 pixels per inch).
inline constexpr int DesignFontHeight = 11;

class TFindDialog;
class TListedRecords;
class TMessageBoxes;
class TRecordingWindow;

// The one window. Its controls come from form1.ui under their object names
// there (StreamFileEdit, ConvertBtn, RichEdit1, ...) and stay private to the
// form: only Form1.cpp sees the code uic generates. The Display run itself
// lives in the core; the form only hands it the controls.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(TMessageBoxes& boxes, QWidget* parent = nullptr);
    ~TForm1() override;

    // Runs the display with the controls' settings; what the run raises goes
    // to the standard error display.
    void ConvertBtnClick();
    // RichEdit1 follows the window's outer size, frame included: width - 30
    // by height - 185, or 10 high once the window is 195 or less.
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
    int ZoomSteps() const noexcept { return zoomSteps_; }
    // Finds text, or hex bytes ("25 00 1a"), in the listing from the caret
    // on (or back); false when there is none.
    bool FindInListing(const QString& text, bool hex, bool backward);
    // The tooltip of a listing line: its record's chunk, index, offsets,
    // timestamp and PTS; empty for a line that is no record's.
    QString LineDetails(int line) const;
    // Why the view is empty after a run, when it is.
    QString EmptyViewHint() const;
    void ShowColourLegend();
    // What Ctrl+G was told: a chunk number, or a byte offset in the file.
    struct TGoTo {
        std::int64_t Value = 0;
        bool ByteOffset = false;
    };
    // Asks for it, offering the first media chunk and the last chunk where
    // they are known; tests answer in the dialog's place.
    using TGoToAsker = std::function<std::optional<TGoTo>(std::optional<std::int64_t> firstMedia,
                                                          std::optional<std::int64_t> lastChunk)>;
    void SetGoToAsker(TGoToAsker asker) { goToAsker_ = std::move(asker); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FitDesignedFrame();
    void FrameMayHaveChanged();
    void ApplyDesignFonts();
    bool RunsOnEnter(const QObject* control) const;
    bool TakeFileDrop(QEvent* event);
    void ChooseStreamFile();
    void OpenAndDisplay(const QString& fileName);
    bool TakeKey(QObject* watched, const QKeyEvent& key);
    bool StepField(QObject* watched, int delta);
    TFindDialog& FindDialog();
    void OpenFind();
    void RepeatFind(bool backward);
    void ShowListingMenu(const QPoint& at);
    void SetFieldHelp();
    // Once the window is shown, and again once its frame has the designed
    // size (again).
    void KeepOnScreen(bool again = false);
    void PlaceCaretOnLine(int line);
    void ShowEmptyHint(const TDisplaySettings& settings);

    std::unique_ptr<Ui::Form1> ui_;
    TMessageBoxes& boxes_;
    TDisplayRun displayRun_;
    std::chrono::milliseconds progressDelay_;
    QSize designedOuterSize_;
    bool framed_ = false; // the frame was given the designed outer size
    QTimer settle_;
    std::unique_ptr<TListedRecords> listed_;  // of the last run
    std::optional<std::int64_t> labelsChunk_; // the chunk the labels show
    QPointer<TRecordingWindow> recording_;
    QPointer<TFindDialog> find_;
    QString findText_;
    bool findHex_ = false;
    int zoomSteps_ = 0;
    bool keptOnScreen_ = false;
    TGoToAsker goToAsker_;
    int listedRevision_ = -1; // the document's, when listed_ was made
};

} // namespace ravelin
