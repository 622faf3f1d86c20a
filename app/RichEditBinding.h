#pragma once

#include "interfaces/TextView.h"
#include "lines/Colour.h"

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>

#include <cstdint>
#include <string>
#include <string_view>

class QMimeData;

namespace ravelin {

// The most characters RichEdit1 takes, line breaks counted as two: the text
// limit of the rich text control the window was designed around.
inline constexpr std::int64_t RichEditCapacity = 16'777'216;

class TRichEditLines;

// RichEdit1's class: a plain text edit whose copied text keeps the colours
// and typefaces it shows, which are held beside the document (see below), in
// the HTML of the clipboard as in the text itself.
class TRichEdit final : public QPlainTextEdit {
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    // What the selection shows (TCopiedText).
    QMimeData* createMimeDataFromSelection() const override;
    // A large paste goes in in slices (TRichEditPaste).
    void insertFromMimeData(const QMimeData* source) override;
    // The placeholder text shows over a view that holds only blank lines
    // too, as a run's separator lines after a chunk with nothing listed.
    void paintEvent(QPaintEvent* event) override;
};

// RichEdit1 as the Display run's text view.
//
// The run counts every line break as two characters (CR LF), while a
// QTextDocument separates its blocks by one character. The edit keeps a
// model of its lines beside the document (TRichEditLines, made by the first
// binding and living as long as the edit): each line's length, its start in
// the run's counting, and the colours and typefaces set on ranges of it. Text
// length, selections and colours are computed there, so no call walks the
// document.
//
// Colours and typefaces given to a selection stay beside the text too: the
// edit shows them as the layout formats of the blocks it paints, the way a
// syntax highlighter colours, because formats held in the document's own
// fragments cost more than the text itself to insert. Text inserted with a
// format (a run's black "Fixedsys", or typed text) keeps it in the document.
// The model follows the user's edits, so typed text, Enter and deleted line
// breaks move the colours with the characters they belong to.
//
// A binding lives for one run. It starts from the widget's selection; from
// its first edit on, undo is off. It gathers the lines it adds into slices
// that go into the document in one edit block: laying out and repainting the
// view once per line would make a long run crawl. Publish() (and the end of
// a binding that did anything) hands the widget the text and the selection,
// which scrolls the caret into sight; the widget is not touched in between.
//
// A colour or typeface set on an empty selection is kept for the text
// inserted next, so a run's black "Fixedsys" reaches every line it adds.
class TRichEditBinding final : public TTextView {
public:
    explicit TRichEditBinding(QPlainTextEdit& edit, std::int64_t capacity = RichEditCapacity);
    TRichEditBinding(const TRichEditBinding&) = delete;
    TRichEditBinding& operator=(const TRichEditBinding&) = delete;
    ~TRichEditBinding() override;

    // Brings the widget up to date, as before a message box shows over it.
    void Publish();

    void Clear() override;
    void SetColour(TColour colour) override;
    void SetFontName(std::string_view name) override;
    void AddLine(std::string_view text) override;
    std::int64_t TextLength() const override;
    void Select(std::int64_t start, std::int64_t length) override;

    // The view read back in the same counting: the text with CR LF breaks,
    // the colour and typeface of one character (both halves of a break give
    // the break's), and the selection.
    std::string Text() const;
    TColour ColourAt(std::int64_t position) const;
    std::string FontNameAt(std::int64_t position) const;
    std::int64_t SelectionStart() const { return selectionStart_; }
    std::int64_t SelectionLength() const { return selectionLength_; }

private:
    QTextCursor& Batch();
    void EndBatch();
    void ShowInWidget();

    QPlainTextEdit& edit_;
    TRichEditLines& lines_;
    std::int64_t capacity_;
    bool undo_;
    bool edited_ = false; // the document, with undo off
    bool acted_ = false;  // anything the widget is to show
    QTextCursor batch_;   // in an open edit block while it holds the document
    std::int64_t selectionStart_ = 0;
    std::int64_t selectionLength_ = 0;
    QTextCharFormat insertFormat_;
};

} // namespace ravelin
