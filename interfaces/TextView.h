#pragma once

#include "lines/Colour.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ravelin {

// Every line break in a text view's text counts as two characters (CR LF),
// in TextLength and in selections alike, whatever the view stores.
inline constexpr std::int64_t LineBreakLength = 2;

// What a Display run needs of the text view that shows the listing.
// Character positions count from 0.
class TTextView {
public:
    virtual ~TTextView() = default;

    // Removes all text.
    virtual void Clear() = 0;
    // Gives the current selection this colour; with an empty selection the
    // colour applies to text inserted from then on.
    virtual void SetColour(TColour colour) = 0;
    // The same for the typeface.
    virtual void SetFontName(std::string_view name) = 0;
    // Appends text (which holds no line break) as a new last line followed by
    // a line break. Throws EOutOfResources "RichEdit line insertion error"
    // when the view cannot take the whole line; nothing is removed then.
    virtual void AddLine(std::string_view text) = 0;
    // Characters of the whole text, line breaks included.
    virtual std::int64_t TextLength() const = 0;
    // Selects [start, start + length): the start is set first, then the
    // length, which also scrolls the caret into sight.
    virtual void Select(std::int64_t start, std::int64_t length) = 0;

    // False for a view that shows no colour, where selecting and colouring
    // would change nothing anyone sees: a run then leaves them out, which on
    // a long plain listing is a good part of its cost.
    virtual bool ShowsColour() const { return true; }
};

// Where the line just appended starts: it and its line break end the text.
inline std::int64_t LastLineStart(const TTextView& view, std::size_t lineLength)
{
    return view.TextLength() - static_cast<std::int64_t>(lineLength) - LineBreakLength;
}

// A caption the run replaces once per chunk (RecordLabel, FirstBytesLabel).
class TLabelView {
public:
    virtual ~TLabelView() = default;
    virtual void SetCaption(std::string_view caption) = 0;
};

inline constexpr std::string_view LineInsertionError = "RichEdit line insertion error";

} // namespace ravelin
