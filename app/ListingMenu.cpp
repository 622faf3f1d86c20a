/*
 * Builds the listing's right-click menu: the editor's standard menu, then the window's actions and
 * a check item for reading record counts. The menu pops up at the click and is deleted when it
 * closes.
 */
#include "ListingMenu.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

namespace ravelin {

void ShowListingMenu(QPlainTextEdit& listing, const QPoint& at, const TListingMenuActions& actions)
{
    // `at` is in viewport coordinates; it is mapped to the screen only for the popup.
    QMenu* menu = listing.createStandardContextMenu(at);
    menu->addSeparator();
    // The menu is the context of each action's connection, so the connections go away with the
    // menu.
    menu->addAction(QStringLiteral("Find...\tCtrl+F"), menu, actions.Find);
    menu->addAction(QStringLiteral("Go to chunk...\tCtrl+G"), menu, actions.GoTo);
    menu->addAction(QStringLiteral("Recording overview...\tCtrl+I"), menu, actions.Recording);
    menu->addAction(QStringLiteral("Colour legend"), menu, actions.Legend);
    QAction* counts = menu->addAction(QStringLiteral("Record counts as the recorder wrote them"));
    counts->setObjectName(QStringLiteral("RecorderCountsAction"));
    counts->setCheckable(true);
    counts->setChecked(actions.RecorderCounts);
    counts->setToolTip(QStringLiteral("Byte 0 alone where bit 7 of byte 3 is clear, as the first "
                                      "recorders wrote them; else bytes 0-1"));
    // toggled hands ReadCounts the new checked state.
    QObject::connect(counts, &QAction::toggled, menu, actions.ReadCounts);
    // The menu from createStandardContextMenu belongs to the caller, so it is deleted on close.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(listing.viewport()->mapToGlobal(at));
}

} // namespace ravelin
