#pragma once

#include "display/TextView.h"

#include <QTextCharFormat>
#include <QTextCursor>

#include <cstdint>
#include <string>
#include <string_view>

class QPlainTextEdit;
class QTextDocument;

namespace ravelin {

// The most characters RichEdit1 takes, line breaks counted as two: the text
// limit of the rich text control the window was designed around.
inline constexpr std::int64_t RichEditCapacity = 16'777'216;

// RichEdit1 as the Display run's text view.
//
// The run counts every line break as two characters (CR LF), while a
// QTextDocument separates its blocks by one character; whatever the view
// holds, typed text included, block b starts at CR-LF position
// position(b) + b. Lengths come from the document's own counts and positions
// are mapped through block numbers, so no call walks the whole text.
//
// A binding lives for one run. It starts from the widget's selection and
// gathers the run's edits in one edit block on the document, with undo off:
// laying out and repainting the view once per edited line would make a long
// run crawl. Publish() (and the end of the binding) hands the widget the
// document and the selection, which scrolls the caret into sight; the
// widget is not touched in between.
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
    std::int64_t SelectionStart() const;
    std::int64_t SelectionLength() const;

private:
    QTextDocument& Document() const;
    void ShowInWidget();
    // CR-LF position -> document position; the second half of a break maps
    // behind the break.
    int ToDocument(std::int64_t position) const;
    std::int64_t FromDocument(int position) const;
    QTextCharFormat FormatAt(std::int64_t position) const;
    void ApplyFormat(const QTextCharFormat& format);

    QPlainTextEdit& edit_;
    std::int64_t capacity_;
    bool undo_;
    QString fallbackFamily_;
    QTextCursor batch_;
    QTextCursor selection_;
    QTextCharFormat insertFormat_;
};

} // namespace ravelin
