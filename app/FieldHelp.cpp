/*
 * Sets the tooltip of each designed field, check box and the Display button: what it takes and
 * which keys work on it.
 */
#include "FieldHelp.h"

#include <QWidget>

namespace ravelin {

// Every pointer in the struct is used without a check, so none may be null.
void SetFieldHelp(const TFieldHelpControls& c)
{
    c.StreamFileEdit->setToolTip(QStringLiteral(
        "The stream file to read: a .ty file, a .tmf archive, a pipe or a FIFO.\n"
        "Ctrl+O chooses one and displays it; so does dropping a file on the window.\n"
        "Ctrl+I opens the Recording window: the whole recording's summary, its problems\n"
        "and a map of its chunks (also in the listing's context menu)."));
    // One wording for the number format, shared by Offset, Count and the size filter.
    const QString number = QStringLiteral("a number, or hex after $ or x");
    c.OffsetEdit->setToolTip(
        QStringLiteral("The first chunk to list, counted from 0: %1.\n"
                       "Chunk 0 is the master chunk; Offset 1 is the first media chunk.\n"
                       "Up/Down step by one; Ctrl+PgDn/Ctrl+PgUp go one Count on or back and "
                       "display;\nCtrl+G goes to a chunk or a byte offset.")
            .arg(number));
    c.ChunksEdit->setToolTip(
        QStringLiteral("How many chunks to list: %1. Up/Down step by one.").arg(number));
    c.SizeEdit->setToolTip(
        QStringLiteral("Which payload sizes to list: * all, <n those below n, >n those above n,\n"
                       "n exactly n; n is %1.")
            .arg(number));
    c.AudioCheck->setToolTip(QStringLiteral("List audio records (type 0xC0)"));
    c.VideoCheck->setToolTip(QStringLiteral("List video records (type 0xE0)"));
    c.UnknownCheck->setToolTip(QStringLiteral("List records of every other type"));
    c.LineBreakCheck->setToolTip(QStringLiteral("A one-space line after each chunk"));
    c.ConvertBtn->setToolTip(QStringLiteral("List the chunks (Enter in any field, F5)"));
}

} // namespace ravelin
