#pragma once

#include <string>
#include <string_view>

namespace ravelin {

// What the tools write to standard error must stay one line and must not
// drive the terminal, whatever names and values the user gave it: a newline
// or an escape sequence in a file name is shown, not obeyed. Texts without
// such bytes come out unchanged, so ordinary messages read as the window's.
//
// Unsafe are the control characters (below 0x20, and 0x7F), the C1 controls
// U+0080..U+009F, and bytes that are not part of well-formed UTF-8.

// The text with each unsafe byte written as an escape, as in C: \n, \t, \r,
// \033 for ESC, \x9b for other bytes; a backslash stays a backslash.
std::string EscapeControls(std::string_view text);

// A name as GNU tools quote one: unchanged when it has no unsafe byte,
// otherwise in ANSI-C quotes, $'nl\nname.ty', with ' and \ escaped too.
std::string QuoteName(std::string_view name);

} // namespace ravelin
