#pragma once

#include "RichEditFormats.h"
#include "RichEditHighlighter.h"
#include "RichEditRangeFormats.h"
#include "RichEditRemovedRuns.h"
#include "lines/Colour.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QEvent;

namespace ravelin {

// The model of an edit's lines that the bindings share (see RichEditBinding.h):
// it lives as a child of the edit and follows every change of its document.
//
// Line i starts at CR-LF position Starts[i] and at document position
// Starts[i] - i. Lines a binding has added but not yet inserted wait as one
// text; the document's last block is then the empty line they begin with.
class TRichEditLines final : public QObject {
    using TLine = richedit::TLine;
    using TRun = richedit::TRun;

public:
    static TRichEditLines& Of(QPlainTextEdit& edit);
    // The edit's model, if a binding made one.
    static const TRichEditLines* Find(const QPlainTextEdit& edit);

    std::int64_t Length() const { return starts_.back() + lines_.back().Length; }
    std::int32_t LastLineLength() const { return lines_.back().Length; }
    // A position in the second half of a line break stands for the one
    // behind the break, as the document has no character there.
    std::int64_t Normalised(std::int64_t position) const;
    int ToDocument(std::int64_t position) const;
    std::int64_t FromDocument(int position) const;

    void SetFallbackFamily(const QString& family) { formats_.SetFallbackFamily(family); }
    void Clear(QTextCursor& batch);
    void AddLine(std::string_view text, const QTextCharFormat& format, QTextCursor& batch);
    // Puts the waiting lines into the document.
    void Flush(QTextCursor& batch);
    // Closes the binding's edit block; the change it reports is already here.
    void EndEdit(QTextCursor& batch);
    void SetColour(std::int64_t start, std::int64_t end, TColour colour);
    void SetFontName(std::int64_t start, std::int64_t end, std::string_view name);

    std::string Text() const;
    // The range formats the view shows over the document's blocks, a line
    // for each block; none while the model does not mirror the document.
    std::span<const TLine> ShownLines() const
    {
        return Follows() && Mirrors() ? std::span<const TLine>(lines_) : std::span<const TLine>();
    }
    const QTextCharFormat& RangeCharFormat(std::uint32_t format) const
    {
        return formats_.CharFormat(format);
    }
    // The character's format as the view shows it: its own, and over it
    // what selections gave it.
    QTextCharFormat FormatAt(std::int64_t position) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TRichEditLines(QPlainTextEdit& edit);

    bool Follows() const { return edit_.document() == document_; }
    bool Mirrors() const;
    void Mirror();
    void RecountFrom(std::size_t first);
    void AppendLine();
    std::size_t LineAt(std::int64_t position) const;
    std::size_t LineAtDocument(std::int64_t position) const;
    std::int64_t DocumentStart(std::size_t line) const
    {
        return starts_[line] - static_cast<std::int64_t>(line);
    }
    bool Waiting(std::size_t line) const { return !pending_.isEmpty() && line >= pendingFirst_; }
    QTextCharFormat OwnFormat(std::size_t line, std::int32_t column) const;
    std::uint32_t InheritedFormat(std::size_t line, std::int32_t column) const;
    void DocumentChanged(int from, int removed, int added);

    QPlainTextEdit& edit_;
    QPointer<QTextDocument> document_;
    std::vector<TLine> lines_ = std::vector<TLine>(1);
    std::vector<std::int64_t> starts_ = std::vector<std::int64_t>(1, 0);
    QString pending_;
    QTextCharFormat pendingFormat_;
    std::size_t pendingFirst_ = 0;
    bool ownEdit_ = false;

    richedit::TRangeFormats formats_;
    richedit::TRemovedRuns removed_;
    int redoSteps_ = 0; // the document's, after the last change
    TRichEditHighlighter highlighter_{edit_, formats_};
};

} // namespace ravelin
