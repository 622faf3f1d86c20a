#pragma once

#include "cli/OutputBuffer.h"
#include "interfaces/TextView.h"
#include "lines/Colour.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

// How a terminal is given colours: in 24 bits, or as the nearest of the 16
// basic colours, which every colour terminal has (the Linux console among
// them, which shows 24-bit codes wrongly).
enum class TColourDepth { TrueColour, Basic };

// The escape sequences that colour terminal text: ESC "[38;2;R;G;Bm" sets a
// 24-bit foreground colour, ESC "[30m" to "[37m" and "[90m" to "[97m" one of
// the basic colours, ESC "[0m" resets it. The colour table's sequences are
// made once, at construction; any other colour gets its sequence the first
// time it is used.
class TColourCodes {
public:
    static constexpr std::string_view Reset = "\x1b[0m";

    explicit TColourCodes(TColourDepth depth = TColourDepth::TrueColour);
    // value: TColour::Value()
    std::string_view Code(std::uint32_t value);

private:
    struct TEntry {
        std::uint32_t Value;
        std::string Code;
    };
    std::string Build(TColour colour) const;

    TColourDepth depth_;
    std::vector<TEntry> entries_;
};

// The basic colour nearest to colour (by the distance of their red, green
// and blue), as its code: 30 to 37 for black, maroon, green, olive, navy,
// purple, teal and silver, 90 to 97 for grey, red, lime, yellow, blue,
// fuchsia, aqua and white. Every colour of the listing is one of them.
int NearestBasicColour(TColour colour) noexcept;

// A text view whose lines go to standard output, each ending in "\n".
//
// A Display run colours only inside the line it has just appended (and its
// line break), so the view holds back the newest line with a colour per
// character and writes it out when the next line comes, when a line outside
// the text is put (a caption) or on EmitPending. Positions, TextLength and
// selections count every line break as two characters, as the in-memory view
// does; a colour given to text already written out is lost.
//
// With colour on, each run of characters of one colour other than black is
// wrapped in that colour's sequence and the reset; the line break itself is
// never coloured. Plain output writes lines straight through; Silent keeps
// the count of characters only (the JSON output replaces the text).
class TTerminalTextView final : public TTextView {
public:
    enum class TOutput { Plain, Coloured, Silent };

    TTerminalTextView(TOutputBuffer& out, TOutput output,
                      TColourDepth depth = TColourDepth::TrueColour)
        : out_(out), output_(output), codes_(depth)
    {
    }

    void Clear() override;
    void SetColour(TColour colour) override;
    void SetFontName(std::string_view) override {}
    void AddLine(std::string_view text) override;
    std::int64_t TextLength() const override { return length_; }
    void Select(std::int64_t start, std::int64_t length) override;
    bool ShowsColour() const override { return output_ == TOutput::Coloured; }

    // Writes out the line held back, if any.
    void EmitPending();
    // Writes a line that is not part of the view's text.
    void PutLine(std::string_view text);

    std::int64_t SelectionStart() const noexcept { return selectionStart_; }
    std::int64_t SelectionLength() const noexcept { return selectionLength_; }

private:
    void WriteColoured();

    TOutputBuffer& out_;
    TOutput output_;
    TColourCodes codes_;
    std::string line_;                   // held back (coloured output only)
    std::vector<std::uint32_t> colours_; // TColour::Value() per character of line_
    bool holding_ = false;
    std::int64_t lineStart_ = 0; // position of line_ in the text
    std::int64_t length_ = 0;
    std::int64_t selectionStart_ = 0;
    std::int64_t selectionLength_ = 0;
    std::uint32_t insertColour_ = Colours::Black.Value();
};

} // namespace ravelin
