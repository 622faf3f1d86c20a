#include "RecordLine.h"

#include "base/HexText.h"

#include <algorithm>

namespace ravelin {
namespace {

constexpr int SizeColumn = 51;
constexpr int KindColumn = 63;
constexpr int WindowColumn = 73;
constexpr int LineBreakLength = 2; // the text view counts CR LF as two

// Writes bytes as "XX " and adds a space after each group of the given sizes.
class TLineWriter {
public:
    explicit TLineWriter(std::array<char, RecordLineWidth>& chars, int column)
        : chars_(chars), column_(column)
    {
    }

    void Put(char c) noexcept { chars_[static_cast<std::size_t>(column_++)] = c; }
    void Put(std::string_view text) noexcept
    {
        for (char c : text)
            Put(c);
    }
    void PutHex(std::uint8_t byte) noexcept
    {
        const auto digits = Hex2(byte);
        Put(digits[0]);
        Put(digits[1]);
        Put(' ');
    }

private:
    std::array<char, RecordLineWidth>& chars_;
    int column_;
};

void AddSpan(TRecordLine& line, int start, int length, TColour colour) noexcept
{
    const int backOffset = static_cast<int>(RecordLineWidth) + LineBreakLength - start;
    line.SpanSlots[line.SpanCount++] = {start, length, backOffset, colour};
}

} // namespace

TRecordKind RecordKind(std::uint8_t type, std::uint8_t subtype) noexcept
{
    auto make = [](std::string_view label, std::optional<TColour> colour) {
        TRecordKind kind;
        std::copy_n(label.begin(), kind.Label.size(), kind.Label.begin());
        kind.Colour = colour;
        return kind;
    };
    if (type == AudioType)
        return subtype == 3 ? make("(aud-P)", Colours::Blue) : make("(audio)", Colours::Green);
    if (type == VideoType) {
        if (subtype == 6)
            return make("(vid-P)", Colours::Red);
        if (subtype == 7)
            return make("(vid-H)", Colours::Maroon);
        return make("(video)", Colours::Purple);
    }
    const auto digits = Hex2(type);
    const char other[] = {'(', '0', 'x', digits[0], digits[1], ')', ' '};
    return make({other, sizeof other}, std::nullopt);
}

TRecordLine FormatRecordLine(const TRecordHeader& header, const TChunk& chunk, std::int64_t cursor,
                             std::size_t validBytes) noexcept
{
    TRecordLine line;
    line.Chars.fill(' ');
    const bool media = IsAudioOrVideo(header.Type);

    TLineWriter raw(line.Chars, 0);
    for (std::size_t i = 0; i < header.Raw.size(); ++i) {
        raw.PutHex(header.Raw[i]);
        if (i % 4 == 3 && i != header.Raw.size() - 1)
            raw.Put(' ');
    }

    const TRecordKind kind = RecordKind(header.Type, header.Subtype);
    if (media) {
        TLineWriter size(line.Chars, SizeColumn);
        size.Put(" size=");
        const auto digits = Hex5(header.Size);
        size.Put({digits.data(), digits.size()});
    }
    TLineWriter(line.Chars, KindColumn).Put(kind.Text());
    TLineWriter(line.Chars, KindColumn + 7).Put(" | ");

    if (media) {
        const auto limit = static_cast<std::int64_t>(std::min(validBytes, ChunkSize));
        TLineWriter window(line.Chars, WindowColumn);
        const std::int64_t first = cursor - static_cast<std::int64_t>(PayloadWindowBefore);
        for (std::int64_t i = 0; i < std::int64_t{PayloadWindowBefore + PayloadWindowAfter}; ++i) {
            const std::int64_t at = first + i;
            if (at >= 0 && at < limit)
                window.PutHex(chunk[static_cast<std::size_t>(at)]);
            else
                window.Put("-- ");
            if (i % 4 == 2 && i != 18)
                window.Put(' ');
        }
    }

    // The window bytes past a short payload: from the first of them (and the
    // space before it where it opens a group) over the end of the line and
    // its line break.
    if (media && header.Size < PayloadWindowAfter) {
        const int beyond = static_cast<int>(PayloadWindowAfter - header.Size);
        const int length = 3 * beyond + beyond / 4 + LineBreakLength;
        AddSpan(line, static_cast<int>(RecordLineWidth) + LineBreakLength - length, length,
                Colours::Red);
    }
    AddSpan(line, WindowColumn, 8, Colours::Red); // the three bytes before the payload
    if (media)
        AddSpan(line, KindColumn, 7, *kind.Colour);
    AddSpan(line, SizeColumn + 1, 10, Colours::Green); // "size=" and the digits
    return line;
}

} // namespace ravelin
