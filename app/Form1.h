#pragma once

#include "display/DisplayRun.h"
#include "display/DisplaySettings.h"

#include <QWidget>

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
    // RichEdit1 follows the window's outer size: width - 30 by height - 185,
    // or 10 high once the window is 195 or less.
    void FormResize();
    // Puts a file name into StreamFileEdit (command line, drop, Ctrl+O).
    void SetStreamFile(const QString& fileName);

    TDisplaySettings Settings() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void ApplyDesignFonts();
    bool RunsOnEnter(const QObject* control) const;
    bool TakeFileDrop(QEvent* event);
    void ChooseStreamFile();

    std::unique_ptr<Ui::Form1> ui_;
    TMessageBoxes& boxes_;
    TDisplayRun displayRun_;
};

} // namespace ravelin
