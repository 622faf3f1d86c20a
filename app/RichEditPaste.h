#pragma once

class QMimeData;
class QPlainTextEdit;

namespace ravelin {

// A large paste into RichEdit1 (a whole listing copied back, some 17 MB)
// takes Qt's text edit about a second, longer than the window may stand
// still. It goes in in slices instead, each a whole number of lines, joined
// into one undo step, with the window's events handled between them: the
// window repaints while the paste lasts, and what the user types meanwhile
// comes after it. A small paste goes in at once, as Qt does it.
class TRichEditPaste {
public:
    explicit TRichEditPaste(QPlainTextEdit& edit) : edit_(edit) {}

    // Pastes the source's text in slices; false for a paste that goes in
    // whole, which is left to the edit.
    bool Insert(const QMimeData* source);

private:
    QPlainTextEdit& edit_;
};

} // namespace ravelin
