#pragma once

#include "cli/OutputBuffer.h"

#include <string_view>

namespace ravelin {

// Appends text as a JSON string, quotes included. Well-formed UTF-8 (a file
// name's) goes as it is; a control character, DEL or a byte that is not part
// of a well-formed UTF-8 character is written as \u00XX (the byte read as
// Latin-1), so the result is valid JSON whatever the input.
void AppendJsonString(TOutputBuffer& out, std::string_view text);

// Appends a name (a file's, an archive member's) so that it can be had back
// byte for byte: as a JSON string when it is well-formed UTF-8, and
// otherwise as {"bytes":"<base64>"}, the bytes in standard base64 (RFC 4648,
// padded), as ripgrep writes names that are not text.
void AppendJsonName(TOutputBuffer& out, std::string_view name);

} // namespace ravelin
