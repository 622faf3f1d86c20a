#include "SafeText.h"

#include "base/HexText.h"
#include "base/Utf8Text.h"

namespace ravelin {
namespace {

// Bytes of the safe character at the start of text, or 0 when it is unsafe.
std::size_t SafeLength(std::string_view text) noexcept
{
    const auto first = static_cast<unsigned char>(text.front());
    if (first < 0x20 || first == 0x7F)
        return 0;
    if (first < 0x80)
        return 1;
    const std::size_t length = Utf8CharacterLength(text);
    // U+0080..U+009F are C2 80..C2 9F.
    if (length == 2 && first == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0)
        return 0;
    return length;
}

void AppendEscape(std::string& to, unsigned char byte)
{
    switch (byte) {
    case '\n': to += "\\n"; return;
    case '\t': to += "\\t"; return;
    case '\r': to += "\\r"; return;
    case 0x1B: to += "\\033"; return;
    default: {
        const auto digits = Hex2(byte);
        to += "\\x";
        to += static_cast<char>(digits[0] | 0x20); // lower case, as printf writes it
        to += static_cast<char>(digits[1] | 0x20);
    }
    }
}

// Calls safe(run) for each run of safe characters and unsafe(byte) for each
// unsafe byte, in order; returns whether any byte was unsafe.
template <typename TSafe, typename TUnsafe>
bool Scan(std::string_view text, TSafe safe, TUnsafe unsafe)
{
    bool any = false;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (const std::size_t length = SafeLength(text.substr(at)); length > 0) {
            at += length;
            continue;
        }
        safe(text.substr(start, at - start));
        unsafe(static_cast<unsigned char>(text[at]));
        any = true;
        start = ++at;
    }
    safe(text.substr(start));
    return any;
}

} // namespace

std::string EscapeControls(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    Scan(
        text, [&](std::string_view run) { escaped += run; },
        [&](unsigned char byte) { AppendEscape(escaped, byte); });
    return escaped;
}

std::string QuoteName(std::string_view name)
{
    std::string quoted = "$'";
    const bool unsafe = Scan(
        name,
        [&](std::string_view run) {
            for (const char c : run) {
                if (c == '\'' || c == '\\')
                    quoted += '\\';
                quoted += c;
            }
        },
        [&](unsigned char byte) { AppendEscape(quoted, byte); });
    if (!unsafe)
        return std::string(name);
    return quoted + "'";
}

} // namespace ravelin
