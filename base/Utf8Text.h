#pragma once

#include <cstddef>
#include <string_view>

namespace ravelin {

// Field texts are in the local 8-bit encoding, which is UTF-8 here. Where a
// text is cut after so many characters, it is cut between characters, so
// that a message quoting it stays valid text.

// Bytes of the well-formed UTF-8 character that starts the text (1 to 4), or
// 0 when the text is empty or does not start with one: a stray continuation
// byte, an overlong or surrogate form, a code point above U+10FFFF or a
// sequence cut short.
std::size_t Utf8CharacterLength(std::string_view text) noexcept;

// The text's first `characters` characters (all of it when it has fewer); a
// byte that is not part of a well-formed character counts as one character.
std::string_view Utf8Prefix(std::string_view text, std::size_t characters) noexcept;

} // namespace ravelin
