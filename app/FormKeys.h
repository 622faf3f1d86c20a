#pragma once

#include <array>
#include <functional>

class QAbstractButton;
class QKeyEvent;
class QLineEdit;
class QObject;

namespace ravelin {

// The keys of the window's fields, check boxes, button and listing: Enter
// alone presses the default button from any of them but the listing, and
// the keys the window adds around its designed controls step through the
// chunks, go to one, find in the listing and zoom it.
class TFormKeys {
public:
    // The controls Enter runs the display from, the Offset and Count fields
    // among them.
    using TFields = std::array<const QObject*, 9>;
    // What the keys ask of the window.
    struct TActions {
        std::function<void()> Display;             // F5
        std::function<void(int direction)> StepOn; // Ctrl+PgDn (1), Ctrl+PgUp (-1)
        std::function<void()> GoTo;                // Ctrl+G
        std::function<void()> Find;                // Ctrl+F
        std::function<void(bool backward)> FindOn; // F3, Shift+F3
        std::function<void()> Recording;           // Ctrl+I
        std::function<void(int steps)> Zoom;       // Ctrl+plus (1), Ctrl+minus (-1)
        std::function<void()> ZoomToDesign;        // Ctrl+0
    };

    TFormKeys(const TFields& fields, const QObject& listing, QLineEdit& offset, QLineEdit& count,
              QAbstractButton& defaultButton, TActions actions);

    // False for a key that keeps the meaning the control gives it.
    bool Take(const QObject* watched, const QKeyEvent& key) const;

private:
    bool RunsOnEnter(const QObject* control) const;
    bool TakeAdded(const QObject* watched, const QKeyEvent& key) const;
    bool StepField(const QObject* watched, int delta) const;

    TFields fields_;
    const QObject& listing_;
    QLineEdit& offset_;
    QLineEdit& count_;
    QAbstractButton& defaultButton_;
    TActions actions_;
};

} // namespace ravelin
