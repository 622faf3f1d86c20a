/*
 * Keeps a second window's size and splitter state in the user's native settings under group_, and
 * keeps its geometry inside the available area of a screen through KeptOnScreen. Restore is for
 * before the first show, KeepOnScreen for once the frame is known, and Save for closing.
 */
#include "RememberedPlace.h"

#include "ScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QWidget>

namespace ravelin {
namespace {

// Each call opens a fresh QSettings with the same scope and names, so every group shares one
// store.
QSettings Settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Ravelin"),
                     QStringLiteral("ravelin"));
}

QRect Available(const QWidget* near)
{
    // Uses the screen `near` is on, or the primary screen; with no screen the empty rect means no
    // bound.
    const QScreen* screen = near ? near->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Room for a window manager's frame, before it is known.
constexpr QSize FrameAllowance{16, 48};

} // namespace

void TRememberedPlace::Restore(QWidget& window, QSplitter& split, QSize preferred,
                               const QWidget* near) const
{
    QSettings settings = Settings();
    settings.beginGroup(group_);
    // The preferred size is used until a size has been saved.
    QSize size = settings.value(QStringLiteral("size"), preferred).toSize();
    const QByteArray splitter = settings.value(QStringLiteral("splitter")).toByteArray();
    settings.endGroup();
    const QRect available = Available(near);
    if (!available.isEmpty())
        size = size.boundedTo(available.size() - FrameAllowance).expandedTo(QSize(200, 150));
    window.resize(size);
    QRect place(QPoint(), size);
    // Centred over `near`'s frame, or over the screen's available area when there is no `near`.
    place.moveCenter(near ? near->frameGeometry().center() : available.center());
    window.move(KeptOnScreen(place, available).topLeft());
    // With no saved state the splitter is left alone, so the caller sets sizes itself (see
    // HasSplitter).
    if (!splitter.isEmpty())
        split.restoreState(splitter);
}

void TRememberedPlace::KeepOnScreen(QWidget& window)
{
    const QRect available = Available(&window);
    const QRect frame = window.frameGeometry();
    const QRect kept = KeptOnScreen(frame, available);
    if (kept == frame)
        return;
    // Sizes the client area, not the frame. Example: frame 1000x700 around a 984x652 client has
    // margins 16x48, so a kept frame 900x700 gives a client of 884x652.
    window.resize(kept.size() - (frame.size() - window.size()));
    window.move(kept.topLeft());
}

bool TRememberedPlace::HasSplitter() const
{
    QSettings settings = Settings();
    // The same group/key path that Restore reads.
    return settings.contains(group_ + QStringLiteral("/splitter"));
}

void TRememberedPlace::Save(const QWidget& window, const QSplitter& split) const
{
    QSettings settings = Settings();
    settings.beginGroup(group_);
    settings.setValue(QStringLiteral("size"), window.size());
    settings.setValue(QStringLiteral("splitter"), split.saveState());
    settings.endGroup();
}

} // namespace ravelin
