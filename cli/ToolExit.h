#pragma once

#include "base/ExitStatus.h"

#include <string>
#include <string_view>

namespace ravelin {

inline constexpr std::string_view ProgramName = "ravelin-dump";

// "ravelin-dump: <message>" and a line end. As the window's error display
// does, a period is added when the message is not empty and its last
// character, as an unsigned 8-bit code, lies above 0x2E ('.'), so a message
// already ending in punctuation such as "." or "!" gets none.
std::string ErrorLine(std::string_view message);

// A number that did not convert, named by its option as every usage error
// names it: "'abc' is not a valid integer value for '--count'".
std::string NotANumber(std::string_view message, std::string_view option);

// ReportWriteFailure and PrintToolText (base/ToolText.h) under this
// program's name, a stop ending a report that waits for room.
int ReportOutputFailure(int error, int errFd);
int PrintText(std::string_view text, int outFd, int errFd);
// "ravelin-dump: <error>" and the usage hint on errFd; returns ExitUsage.
int ReportUsageError(std::string_view error, std::string_view usageHint, int errFd);

} // namespace ravelin
