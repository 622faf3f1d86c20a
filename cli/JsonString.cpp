#include "JsonString.h"

#include "base/HexText.h"
#include "base/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

bool IsUtf8(std::string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8CharacterLength(text.substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Three bytes a group of four characters, the last group padded with "=".
void AppendBase64(TOutputBuffer& out, std::string_view bytes)
{
    static constexpr char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]))
                              << 16;
        if (left > 1)
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (left > 2)
            group |= static_cast<unsigned char>(bytes[i + 2]);
        const char text[] = {Alphabet[group >> 18 & 0x3F], Alphabet[group >> 12 & 0x3F],
                             left > 1 ? Alphabet[group >> 6 & 0x3F] : '=',
                             left > 2 ? Alphabet[group & 0x3F] : '='};
        out.Append({text, sizeof text});
    }
}

} // namespace

void AppendJsonName(TOutputBuffer& out, std::string_view name)
{
    if (IsUtf8(name)) {
        AppendJsonString(out, name);
        return;
    }
    out.Append("{\"bytes\":\"");
    AppendBase64(out, name);
    out.Append("\"}");
}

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

} // namespace ravelin
