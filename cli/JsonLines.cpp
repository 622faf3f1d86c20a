#include "JsonLines.h"

#include "base/HexText.h"
#include "lines/RecordLine.h"
#include "stream/Chunk.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <span>

namespace ravelin {

namespace {

// Where the seven-character kind label and the payload window start in the
// line; the window's first three bytes lie before the cursor.
constexpr std::size_t KindColumn = 63;
constexpr std::size_t KindWidth = 7;
constexpr std::size_t WindowColumn = 73;

// Column of window byte i: three characters a byte, and one more space after
// the groups of 3, 4, 4 and 4 bytes.
constexpr std::size_t WindowByteColumn(std::size_t i) noexcept
{
    const std::size_t groupBreaks = i < 3 ? 0 : (i - 3) / 4 + 1;
    return WindowColumn + 3 * i + groupBreaks;
}

// The characters JSON strings take as they are: printable ASCII but the
// quote and the backslash.
constexpr std::array<bool, 256> PlainJsonChars = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c)
        plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

// Whether any of the eight bytes of word is not a plain JSON character,
// tested on all eight at once: a byte below 0x20 or above 0x7E, a quote or a
// backslash. (x - 0x01..01 * n) & ~x & 0x80..80 is non-zero exactly when some
// byte of x is below n, for n up to 0x80.
constexpr bool NeedsEscape(std::uint64_t word) noexcept
{
    constexpr std::uint64_t Ones = 0x0101010101010101;
    constexpr std::uint64_t Highs = 0x8080808080808080;
    const auto anyBelow = [](std::uint64_t x, std::uint64_t n) {
        return (x - Ones * n) & ~x & Highs;
    };
    const auto anyZero = [](std::uint64_t x) { return (x - Ones) & ~x & Highs; };
    return ((word & Highs) | anyBelow(word, 0x20) | anyZero(word ^ (Ones * '"')) |
            anyZero(word ^ (Ones * '\\')) | anyZero(word ^ (Ones * 0x7F))) != 0;
}

// Room for 16 bytes as "XX XX ... XX".
using THexText = std::array<char, 3 * 16>;

std::string_view HexText(std::span<const std::uint8_t> bytes, THexText& text) noexcept
{
    std::size_t at = 0;
    for (const std::uint8_t byte : bytes) {
        if (at > 0)
            text[at++] = ' ';
        const auto digits = Hex2(byte);
        text[at++] = digits[0];
        text[at++] = digits[1];
    }
    return {text.data(), at};
}

// The window bytes from the cursor on, as the line shows them ("--" where
// the line has no byte).
std::string_view PayloadStart(std::string_view line, THexText& text) noexcept
{
    std::size_t at = 0;
    for (std::size_t i = PayloadWindowBefore; i < PayloadWindowBefore + PayloadWindowAfter; ++i) {
        if (at > 0)
            text[at++] = ' ';
        text[at++] = line[WindowByteColumn(i)];
        text[at++] = line[WindowByteColumn(i) + 1];
    }
    return {text.data(), at};
}

// The kind label without its parentheses and padding: "aud-P", "0x03".
std::string_view KindName(std::string_view label) noexcept
{
    const auto close = label.find(')');
    return label.substr(1, close == std::string_view::npos ? label.size() - 1 : close - 1);
}

void AppendNumber(TOutputBuffer& out, std::int64_t value)
{
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out.Append({digits.data(), static_cast<std::size_t>(end - digits.data())});
}

// key: the member's name with its quotes, comma and colon, as one literal.
void Member(TOutputBuffer& out, std::string_view key, std::int64_t value)
{
    out.Append(key);
    AppendNumber(out, value);
}

void Member(TOutputBuffer& out, std::string_view key, std::string_view text)
{
    out.Append(key);
    AppendJsonString(out, text);
}

std::int64_t ChunkNumber(std::int64_t fileOffset) noexcept
{
    return fileOffset / static_cast<std::int64_t>(ChunkSize);
}

} // namespace

void AppendJsonString(TOutputBuffer& out, std::string_view text)
{
    out.Append('"');
    std::size_t plain = 0; // start of the characters not yet appended
    std::size_t i = 0;
    while (i < text.size()) {
        // Whole words of plain characters are passed over at once.
        if (std::uint64_t word = 0; i + sizeof word <= text.size()) {
            std::memcpy(&word, text.data() + i, sizeof word);
            if (!NeedsEscape(word)) {
                i += sizeof word;
                continue;
            }
        }
        const auto end = std::min(text.size(), i + sizeof(std::uint64_t));
        for (; i < end; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (PlainJsonChars[c])
                continue;
            out.Append(text.substr(plain, i - plain));
            plain = i + 1;
            if (c == '"' || c == '\\') {
                out.Append('\\');
                out.Append(static_cast<char>(c));
            } else {
                const char escape[] = {'\\', 'u', '0', '0', HexDigits[c >> 4], HexDigits[c & 0x0F]};
                out.Append({escape, sizeof escape});
            }
        }
    }
    out.Append(text.substr(plain));
    out.Append('"');
}

void TJsonLinesWriter::ChunkShown(const TChunkShown& chunk)
{
    THexText hex;
    Member(out_, "{\"chunk\":", ChunkNumber(chunk.FileOffset));
    Member(out_, ",\"file_offset\":", chunk.FileOffset);
    Member(out_, ",\"records\":", std::int64_t{chunk.RecordCount});
    Member(out_, ",\"first_bytes\":", HexText(chunk.FirstBytes, hex));
    Member(out_, ",\"delivered\":", static_cast<std::int64_t>(chunk.Delivered));
    out_.Append("}\n");
}

void TJsonLinesWriter::RecordShown(const TRecordShown& record)
{
    const TRecordHeader& header = record.Header;
    const std::string_view line = record.Line.Text();
    const std::string_view kind = line.substr(KindColumn, KindWidth);
    THexText hex;

    Member(out_, "{\"chunk\":", ChunkNumber(record.ChunkFileOffset));
    Member(out_, ",\"index\":", static_cast<std::int64_t>(record.Index));
    Member(out_, ",\"type\":", std::int64_t{header.Type});
    Member(out_, ",\"subtype\":", std::int64_t{header.Subtype});
    Member(out_, ",\"size\":", std::int64_t{header.Size});
    Member(out_, ",\"kind\":", KindName(kind));
    Member(out_, ",\"header\":", HexText(header.Raw, hex));
    Member(out_, ",\"header_offset\":",
           record.ChunkFileOffset +
               static_cast<std::int64_t>(RecordTableOffset + RecordHeaderSize * record.Index));
    if (IsAudioOrVideo(header.Type)) {
        Member(out_, ",\"payload_offset\":", record.ChunkFileOffset + record.Cursor);
        Member(out_, ",\"payload_start\":", PayloadStart(line, hex));
    }
    Member(out_, ",\"line\":", line);
    out_.Append("}\n");
}

} // namespace ravelin
