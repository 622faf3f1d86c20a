#pragma once

#include "cli/Options.h"
#include "cli/listing/TerminalTextView.h"

#include <optional>
#include <string_view>

namespace ravelin {

// Whether --color WHEN turns colour on for output on fd, and in which codes:
// auto colours a terminal unless NO_COLOR is set to a non-empty value or
// TERM is "dumb"; the codes are 24-bit where COLORTERM is "truecolor" or
// "24bit", the nearest basic colours otherwise. None: no colour.
std::optional<TColourDepth> ColourWanted(TColourWhen when, int fd);

// One Display run with the options, its listing on outFd (in colour, plain
// or as JSON Lines) and its errors on errFd. FILE "-" is standard input.
// Returns the exit code. Expects SIGPIPE to be ignored, so a closed pipe
// shows as a failed write.
int RunListing(const TDumpOptions& options, std::optional<TColourDepth> colour, int outFd,
               int errFd);

} // namespace ravelin
