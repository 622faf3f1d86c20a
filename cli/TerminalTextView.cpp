/*
 * Builds 24-bit colour escape codes and a line-at-a-time terminal view that writes to an output
 * buffer plainly, in colour, or not at all. In coloured output AddLine holds the newest line back,
 * so Select followed by SetColour can recolour ranges of it. The held line goes out when the next
 * line, a PutLine, a Clear or an EmitPending comes, with its colour runs wrapped in cached codes.
 * length_ counts characters across every line, each followed by LineBreakLength, so selections
 * address the whole text.
 */
#include "TerminalTextView.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace ravelin {

namespace {

// Black is written with no escape code at all, which leaves such text in the terminal's own
// colour.
constexpr std::uint32_t BlackValue = Colours::Black.Value();

std::string BuildCode(TColour colour)
{
    // ESC [38;2;R;G;B m sets a 24-bit foreground colour: (255, 0, 128) gives
    // "\x1b[38;2;255;0;128m".
    std::string code = "\x1b[38;2;";
    std::array<char, 4> digits{};
    for (const std::uint8_t part : {colour.R, colour.G, colour.B}) {
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), part).ptr;
        code.append(digits.data(), end);
        code += ';';
    }
    // Every part was followed by ';', so the last one becomes the closing 'm'.
    code.back() = 'm';
    return code;
}

} // namespace

TColourCodes::TColourCodes()
{
    for (const TColour colour :
         {Colours::Red, Colours::Maroon, Colours::Green, Colours::Blue, Colours::Purple})
        entries_.push_back({colour.Value(), BuildCode(colour)});
}

std::string_view TColourCodes::Code(std::uint32_t value)
{
    for (const TEntry& entry : entries_)
        if (entry.Value == value)
            return entry.Code;
    // A value packs R in its low byte, G in the next byte and B in the third; a code not seen
    // before is built once and cached.
    const TColour colour{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                         static_cast<std::uint8_t>(value >> 16)};
    entries_.push_back({value, BuildCode(colour)});
    return entries_.back().Code;
}

void TTerminalTextView::Clear()
{
    // Text already written stays on the terminal; the view starts afresh.
    EmitPending();
    length_ = 0;
    lineStart_ = 0;
    selectionStart_ = 0;
    selectionLength_ = 0;
}

void TTerminalTextView::SetColour(TColour colour)
{
    if (output_ != TOutput::Coloured)
        return;
    if (selectionLength_ == 0) {
        insertColour_ = colour.Value();
        return;
    }
    if (!holding_)
        return;
    // Only the part of the selection that overlaps the held line is recoloured. With lineStart_
    // 100, a 20-character line and Select(95, 10), from is 100 and to is 105, which fills
    // colours_[0..5); lines already written keep their colours.
    const std::int64_t lineEnd = lineStart_ + static_cast<std::int64_t>(line_.size());
    const std::int64_t from = std::max(selectionStart_, lineStart_);
    const std::int64_t to = std::min(selectionStart_ + selectionLength_, lineEnd);
    if (from < to)
        std::fill(colours_.begin() + (from - lineStart_), colours_.begin() + (to - lineStart_),
                  colour.Value());
}

void TTerminalTextView::AddLine(std::string_view text)
{
    const std::int64_t start = length_;
    length_ += static_cast<std::int64_t>(text.size()) + LineBreakLength;
    switch (output_) {
    case TOutput::Plain:
        out_.Append(text);
        out_.Append('\n');
        break;
    case TOutput::Coloured:
        EmitPending();
        line_.assign(text);
        colours_.assign(text.size(), insertColour_);
        lineStart_ = start;
        holding_ = true;
        break;
    case TOutput::Silent: break;
    }
}

void TTerminalTextView::Select(std::int64_t start, std::int64_t length)
{
    selectionStart_ = std::clamp<std::int64_t>(start, 0, length_);
    selectionLength_ = std::clamp<std::int64_t>(length, 0, length_ - selectionStart_);
}

void TTerminalTextView::EmitPending()
{
    if (!holding_)
        return;
    holding_ = false;
    WriteColoured();
}

void TTerminalTextView::PutLine(std::string_view text)
{
    EmitPending();
    out_.Append(text);
    out_.Append('\n');
}

void TTerminalTextView::WriteColoured()
{
    const std::string_view text = line_;
    const std::uint32_t* colours = colours_.data();
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        std::size_t end = at;
        while (end < size && colours[end] == BlackValue)
            ++end;
        out_.Append(text.substr(at, end - at));
        if (end == size)
            break;
        at = end;
        const std::uint32_t colour = colours[at];
        while (end < size && colours[end] == colour)
            ++end;
        out_.Append(codes_.Code(colour));
        out_.Append(text.substr(at, end - at));
        out_.Append(TColourCodes::Reset);
        at = end;
    }
    out_.Append('\n');
}

} // namespace ravelin
