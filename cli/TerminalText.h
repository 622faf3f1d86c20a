#pragma once

#include "base/SafeText.h"

#include <string>
#include <string_view>

namespace ravelin {

// Names in messages are quoted by QuoteName (base/SafeText.h).

// What a run's messages say on standard error, after "ravelin-dump: ":
// "Failed to open input file NAME: REASON", "read error: NAME: REASON".
std::string OpenFailureText(std::string_view fileName, std::string_view reason);
std::string ReadFailureText(std::string_view fileName, std::string_view reason);

} // namespace ravelin
