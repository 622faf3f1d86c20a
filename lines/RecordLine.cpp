#include "RecordLine.h"

#include "base/HexText.h"

#include <algorithm>
#include <cstring>

namespace ravelin {
namespace {

constexpr int SizeColumn = 51;
constexpr int KindColumn = 63;
constexpr int SeparatorColumn = 70;
constexpr int WindowColumn = 73;
constexpr int WindowBytes = static_cast<int>(PayloadWindowBefore + PayloadWindowAfter);
constexpr int LineBreakLength = 2; // the text view counts CR LF as two

// Header byte i: three characters a byte, one extra space after bytes 3, 7 and 11.
constexpr int HeaderByteColumn(int i)
{
    return 3 * i + i / 4;
}
// Window byte j: one extra space after window bytes 2, 6, 10 and 14.
constexpr int WindowByteColumn(int j)
{
    return WindowColumn + 3 * j + (j + 1) / 4;
}

static_assert(HeaderByteColumn(15) + 3 == SizeColumn);
static_assert(WindowByteColumn(WindowBytes - 1) + 3 == static_cast<int>(RecordLineWidth));

void PutHex(char* at, std::uint8_t byte) noexcept
{
    const auto digits = Hex2(byte);
    at[0] = digits[0];
    at[1] = digits[1];
}

void Put(char* at, std::string_view text) noexcept
{
    std::memcpy(at, text.data(), text.size());
}

struct TKindEntry {
    std::string_view Label;
    TColour Colour;
};

// The labels of audio and video records; every other type is "(0xTT) ".
constexpr TKindEntry AudioPes{"(aud-P)", Colours::Blue};
constexpr TKindEntry Audio{"(audio)", Colours::Green};
constexpr TKindEntry VideoPes{"(vid-P)", Colours::Red};
constexpr TKindEntry VideoSequence{"(vid-H)", Colours::Maroon};
constexpr TKindEntry Video{"(video)", Colours::Purple};

const TKindEntry* MediaKind(std::uint8_t type, std::uint8_t subtype) noexcept
{
    if (type == AudioType)
        return subtype == 3 ? &AudioPes : &Audio;
    if (type == VideoType)
        return subtype == 6 ? &VideoPes : subtype == 7 ? &VideoSequence : &Video;
    return nullptr;
}

// Writes the seven-character label at `at`; returns the colour of a media kind.
const TKindEntry* PutKindLabel(char* at, std::uint8_t type, std::uint8_t subtype) noexcept
{
    const TKindEntry* media = MediaKind(type, subtype);
    if (media) {
        Put(at, media->Label);
    } else {
        Put(at, "(0x");
        PutHex(at + 3, type);
        Put(at + 5, ") ");
    }
    return media;
}

void AddSpan(TRecordLine& line, int start, int length, TColour colour) noexcept
{
    const int backOffset = static_cast<int>(RecordLineWidth) + LineBreakLength - start;
    line.SpanSlots[line.SpanCount++] = {start, length, backOffset, colour};
}

} // namespace

TRecordKind RecordKind(std::uint8_t type, std::uint8_t subtype) noexcept
{
    TRecordKind kind;
    if (const TKindEntry* media = PutKindLabel(kind.Label.data(), type, subtype))
        kind.Colour = media->Colour;
    return kind;
}

TRecordLine FormatRecordLine(const TRecordHeader& header, const TChunk& chunk, std::int64_t cursor,
                             std::size_t validBytes) noexcept
{
    TRecordLine line;
    char* const out = line.Chars.data();
    std::memset(out, ' ', RecordLineWidth);

    for (int i = 0; i < static_cast<int>(RecordHeaderSize); ++i)
        PutHex(out + HeaderByteColumn(i), header.Raw[static_cast<std::size_t>(i)]);
    const TKindEntry* media = PutKindLabel(out + KindColumn, header.Type, header.Subtype);
    Put(out + SeparatorColumn, " | ");

    if (media) {
        Put(out + SizeColumn, " size=");
        const auto digits = Hex5(header.Size);
        std::memcpy(out + SizeColumn + 6, digits.data(), digits.size());

        // Positions outside the chunk, or past what the file delivered, are
        // never read: they show "--".
        const auto limit = static_cast<std::int64_t>(std::min(validBytes, ChunkSize));
        const std::int64_t first = cursor - static_cast<std::int64_t>(PayloadWindowBefore);
        if (first >= 0 && first + WindowBytes <= limit) {
            // The usual case: the whole window lies in the chunk.
            const std::uint8_t* bytes = chunk.data() + first;
            for (int j = 0; j < WindowBytes; ++j)
                PutHex(out + WindowByteColumn(j), bytes[j]);
        } else {
            for (int j = 0; j < WindowBytes; ++j) {
                const std::int64_t at = first + j;
                if (at >= 0 && at < limit)
                    PutHex(out + WindowByteColumn(j), chunk[static_cast<std::size_t>(at)]);
                else
                    Put(out + WindowByteColumn(j), "--");
            }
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
        AddSpan(line, KindColumn, 7, media->Colour);
    AddSpan(line, SizeColumn + 1, 10, Colours::Green); // "size=" and the digits
    return line;
}

} // namespace ravelin
