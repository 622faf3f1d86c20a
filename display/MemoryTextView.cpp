/*
 * Holds a rich text view in memory, with a colour and typeface index per character. AddLine
 * appends the text and a CR LF, extending both tables with the current insertion values. SetColour
 * and SetFontName restyle the selected range, or on an empty selection set what later lines get.
 * Select clamps the range to the text; Clear empties text and selection but keeps font names and
 * insertion values.
 */
#include "MemoryTextView.h"

#include "base/Exceptions.h"

#include <algorithm>
#include <string_view>

namespace ravelin {
namespace {

// The view holds its line breaks as the characters they count as.
constexpr std::string_view LineBreak = "\r\n";
// Capacity counts each break by the length the interface declares, so the stored break must be
// that long.
static_assert(LineBreak.size() == LineBreakLength);

} // namespace

void TMemoryTextView::Clear()
{
    text_.clear();
    colours_.clear();
    fonts_.clear();
    selectionStart_ = 0;
    selectionLength_ = 0;
}

void TMemoryTextView::SetColour(TColour colour)
{
    if (selectionLength_ == 0) {
        insertColour_ = colour;
        return;
    }
    std::fill_n(colours_.begin() + selectionStart_, selectionLength_, colour);
}

void TMemoryTextView::SetFontName(std::string_view name)
{
    // Names get indexes by first use; 0 is the initial empty name, so the first new name gets 1.
    auto known = std::find(fontNames_.begin(), fontNames_.end(), name);
    if (known == fontNames_.end())
        known = fontNames_.insert(fontNames_.end(), std::string(name));
    const auto font = static_cast<std::uint16_t>(known - fontNames_.begin());
    if (selectionLength_ == 0) {
        insertFont_ = font;
        return;
    }
    std::fill_n(fonts_.begin() + selectionStart_, selectionLength_, font);
}

void TMemoryTextView::AddLine(std::string_view text)
{
    const auto added = static_cast<std::int64_t>(text.size() + LineBreak.size());
    // Checked before appending, so a refused line changes nothing: capacity 10 with 6 held takes
    // "ab" (4 added) but refuses "abc" (5).
    if (capacity_ > 0 && TextLength() + added > capacity_)
        throw EOutOfResources(std::string(LineInsertionError));
    text_.append(text);
    text_.append(LineBreak);
    colours_.resize(text_.size(), insertColour_);
    fonts_.resize(text_.size(), insertFont_);
}

void TMemoryTextView::Select(std::int64_t start, std::int64_t length)
{
    selectionStart_ = std::clamp<std::int64_t>(start, 0, TextLength());
    // With 8 characters, Select(5, 10) gives start 5, length 3, keeping later fills inside the
    // tables.
    selectionLength_ = std::clamp<std::int64_t>(length, 0, TextLength() - selectionStart_);
}

std::vector<std::string_view> TMemoryTextView::Lines() const
{
    std::vector<std::string_view> lines;
    std::string_view rest = text_;
    // A final CR LF ends a line without starting an empty one: "a\r\nb\r\n" gives two lines.
    for (auto end = rest.find(LineBreak); end != std::string_view::npos;
         end = rest.find(LineBreak)) {
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + LineBreak.size());
    }
    if (!rest.empty())
        lines.push_back(rest);
    return lines;
}

TColour TMemoryTextView::ColourAt(std::int64_t position) const
{
    return colours_.at(static_cast<std::size_t>(position));
}

std::string_view TMemoryTextView::FontNameAt(std::int64_t position) const
{
    return fontNames_.at(fonts_.at(static_cast<std::size_t>(position)));
}

} // namespace ravelin
