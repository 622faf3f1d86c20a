/*
 * Builds terminal colour codes in two depths: 24-bit "38;2;R;G;B" codes, or for Basic depth the
 * code of the nearest of 16 basic colours by squared RGB distance. TColourCodes builds codes and
 * caches them per packed colour value. The text view holds the newest line back in coloured
 * output, so a selection plus SetColour can recolour it before it goes out with its runs wrapped
 * in codes and Reset. Plain output writes each line at once, and Silent only counts lengths.
 */
#include "TerminalTextView.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace ravelin {

namespace {

constexpr std::uint32_t BlackValue = Colours::Black.Value();

// The 16 basic colours as terminals have long shown them (the colours of
// the Windows console), in the order of their codes.
constexpr std::array<TColour, 16> BasicColours{{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// Four characters hold every number passed here, which is at most three digits: colour parts 0 to
// 255 and codes 30 to 97.
void AppendNumber(std::string& to, int number)
{
    std::array<char, 4> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    to.append(digits.data(), end);
}

} // namespace

int NearestBasicColour(TColour colour) noexcept
{
    // Uses squared Euclidean distance in RGB; ties keep the earlier index, because only a strictly
    // smaller distance moves nearest.
    const auto distance = [colour](TColour other) {
        const auto square = [](int a, int b) { return (a - b) * (a - b); };
        return square(colour.R, other.R) + square(colour.G, other.G) + square(colour.B, other.B);
    };
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < BasicColours.size(); ++i)
        if (distance(BasicColours[i]) < distance(BasicColours[nearest]))
            nearest = i;
    const int index = static_cast<int>(nearest);
    // Indices 0-7 map to codes 30-37 and indices 8-15 to codes 90-97. For example, (200, 0, 0) is
    // 72² = 5184 from index 1 but 55² = 3025 from index 9, so it gives 90 + 1 = 91.
    return index < 8 ? 30 + index : 90 + index - 8;
}

TColourCodes::TColourCodes(TColourDepth depth) : depth_(depth)
{
    // Five colours are built up front; Code builds any other colour on its first use.
    for (const TColour colour :
         {Colours::Red, Colours::Maroon, Colours::Green, Colours::Blue, Colours::Purple})
        entries_.push_back({colour.Value(), Build(colour)});
}

std::string TColourCodes::Build(TColour colour) const
{
    // At Basic depth (255, 0, 0) gives "\x1b[91m"; in true colour it gives "\x1b[38;2;255;0;0m".
    std::string code = "\x1b[";
    if (depth_ == TColourDepth::Basic) {
        AppendNumber(code, NearestBasicColour(colour));
    } else {
        code += "38;2";
        for (const std::uint8_t part : {colour.R, colour.G, colour.B}) {
            code += ';';
            AppendNumber(code, part);
        }
    }
    code += 'm';
    return code;
}

std::string_view TColourCodes::Code(std::uint32_t value)
{
    for (const TEntry& entry : entries_)
        if (entry.Value == value)
            return entry.Code;
    const TColour colour{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                         static_cast<std::uint8_t>(value >> 16)};
    entries_.push_back({value, Build(colour)});
    return entries_.back().Code;
}

void TTerminalTextView::Clear()
{
    // Text already written stays on the terminal; the view starts afresh.
    EmitPending();
    // insertColour_ is not reset, so text added after a Clear keeps the colour last chosen.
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
    // length_ grows in every output mode, so offsets given to Select match the text even when
    // nothing is held or written.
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
    // Both values are clamped into the text so far: with length_ 50, Select(40, 30) keeps start 40
    // and cuts the length to 10.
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
    // The held line goes out first, so lines keep their order.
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
    // Runs of black go out bare, and each run of one other colour is wrapped in its code and
    // Reset. For "abcde" coloured B B R R G, this writes "ab", then code(R) "cd" Reset, then
    // code(G) "e" Reset, then the line end.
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
