#pragma once

#include "display/DisplayRun.h"
#include "display/DisplaySettings.h"

#include <QSize>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>

namespace Ui {
class Form1;
}

namespace ravelin {

class TMessageBoxes;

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

    std::unique_ptr<Ui::Form1> ui_;
    TMessageBoxes& boxes_;
    TDisplayRun displayRun_;
    std::chrono::milliseconds progressDelay_;
    QSize designedOuterSize_;
    bool framed_ = false; // the frame was given the designed outer size
    QTimer settle_;
};

} // namespace ravelin
