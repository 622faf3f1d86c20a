#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QSplitter;
class QWidget;

namespace ravelin {

// A second window's size and splitter, kept from one session to the next
// (the user's settings, under the group's name), and its place, which never
// lies beyond the screen it opens on whatever the scale factor: a size that
// does not fit is made to.
class TRememberedPlace {
public:
    explicit TRememberedPlace(QString group) : group_(std::move(group)) {}

    // Before the window is first shown: the size last kept, or `preferred`,
    // made to fit the available area of the screen `near` is on, centred
    // over `near`; and the splitter as it was left.
    void Restore(QWidget& window, QSplitter& split, QSize preferred, const QWidget* near) const;
    // Once shown, as its frame is known: moved and shrunk to stay on screen.
    static void KeepOnScreen(QWidget& window);
    void Save(const QWidget& window, const QSplitter& split) const;
    // Whether a splitter was kept from an earlier session.
    bool HasSplitter() const;

private:
    QString group_;
};

} // namespace ravelin
