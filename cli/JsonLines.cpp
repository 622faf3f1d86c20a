#include "JsonLines.h"

#include "analysis/PesHeader.h"
#include "base/HexText.h"
#include "base/Utf8Text.h"
#include "lines/RecordLine.h"
#include "stream/Chunk.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <span>

namespace ravelin {

namespace {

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
using THexText = std::array<char, std::size_t{3} * 16>;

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

// The window bytes from the cursor on, "--" where the window has no byte,
// as the line shows them.
std::string_view PayloadStart(const TPayloadWindow& window, THexText& text) noexcept
{
    std::size_t at = 0;
    for (std::size_t j = TPayloadWindow::PayloadStart; j < PayloadWindowBytes; ++j) {
        if (at > 0)
            text[at++] = ' ';
        const auto digits = window.Has(j) ? Hex2(window.Bytes[j]) : std::array<char, 2>{'-', '-'};
        text[at++] = digits[0];
        text[at++] = digits[1];
    }
    return {text.data(), at};
}

// key: the member's name with its quotes, comma and colon, as one literal.
void Member(TOutputBuffer& out, std::string_view key, std::int64_t value)
{
    out.Append(key);
    AppendNumber(out, value);
}

void Member(TOutputBuffer& out, std::string_view key, std::uint64_t value)
{
    out.Append(key);
    AppendNumber(out, value);
}

void Member(TOutputBuffer& out, std::string_view key, std::string_view text)
{
    out.Append(key);
    AppendJsonString(out, text);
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
            // A well-formed UTF-8 character (a file name's) goes as it is.
            if (const std::size_t length = c >= 0x80 ? Utf8CharacterLength(text.substr(i)) : 0;
                length > 0) {
                i += length - 1;
                continue;
            }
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
    Member(out_, "{\"chunk\":", chunk.Place.Number);
    Member(out_, ",\"file_offset\":", chunk.Place.FileOffsetAt());
    Member(out_, ",\"records\":", std::int64_t{chunk.RecordCount});
    Member(out_, ",\"recorder_records\":", std::int64_t{chunk.RecorderCount});
    Member(out_, ",\"first_bytes\":", HexText(chunk.FirstBytes, hex));
    Member(out_, ",\"delivered\":", static_cast<std::int64_t>(chunk.Delivered));
    out_.Append("}\n");
}

void TJsonLinesWriter::RecordShown(const TRecordShown& record)
{
    const TRecordHeader& header = record.Header;
    const TRecordLine& line = record.Line;
    THexText hex;

    Member(out_, "{\"chunk\":", record.Place.Number);
    Member(out_, ",\"index\":", static_cast<std::int64_t>(record.Index));
    Member(out_, ",\"type\":", std::int64_t{header.Type});
    Member(out_, ",\"subtype\":", std::int64_t{header.Subtype});
    Member(out_, ",\"size\":", std::int64_t{header.Size});
    Member(out_, ",\"kind\":", line.Kind.Name());
    Member(out_, ",\"header\":", HexText(header.Raw, hex));
    Member(out_, ",\"header_offset\":", record.Place.HeaderOffset(record.Index));
    Member(out_, ",\"timestamp_ns\":", RecordTimestamp(header));
    if (IsInlineRecord(header)) {
        const auto data = InlineData(header);
        Member(out_, ",\"inline_data\":", HexText(data, hex));
    }
    if (IsAudioOrVideo(header.Type)) {
        Member(out_, ",\"payload_offset\":", record.Place.FileOffsetAt(record.Cursor));
        Member(out_, ",\"payload_start\":", PayloadStart(line.Window, hex));
        if (const auto pts = RecordPts(header, record.Payload))
            Member(out_, ",\"pts\":", *pts);
    }
    Member(out_, ",\"line\":", line.Text());
    out_.Append("}\n");
}

} // namespace ravelin
