#pragma once

#include <string>
#include <string_view>

namespace ravelin {

// The text an error display shows for an error message: the message, and a
// period after it when it is not empty and the code of its last character
// (as an unsigned 8-bit value) lies above that of "." (0x2E). So no period
// follows a control character, a space or anything from "!" to ".", and one
// follows a digit, a letter or any character above 0x7F.
std::string ErrorDisplayText(std::string_view message);

} // namespace ravelin
