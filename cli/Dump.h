#pragma once

#include "cli/Options.h"
#include "cli/TerminalTextView.h"

#include <optional>
#include <string>
#include <string_view>

namespace ravelin {

inline constexpr std::string_view ProgramName = "ravelin-dump";

// The exit codes, as the help text documents them.
inline constexpr int ExitListed = 0;
inline constexpr int ExitFileOrOutput = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitProblems = 3;  // --check found problems
inline constexpr int ExitNotJudged = 4; // a stream of the Series 3 layout

// "ravelin-dump: <message>" and a line end. As the window's error display
// does, a period is added when the message is not empty and its last
// character, as an unsigned 8-bit code, lies above 0x2E ('.'), so a message
// already ending in punctuation such as "." or "!" gets none.
std::string ErrorLine(std::string_view message);

// A number that did not convert, named by its option as every usage error
// names it: "'abc' is not a valid integer value for '--count'".
std::string NotANumber(std::string_view message, std::string_view option);

// A failed write to standard output says why, as coreutils does ("write
// error: No space left on device"); only a closed pipe ends quietly, as
// "ravelin-dump ... | head" must. Returns ExitFileOrOutput.
int ReportOutputFailure(int error, int errFd);

// Whether --color WHEN turns colour on for output on fd, and in which codes:
// auto colours a terminal unless NO_COLOR is set to a non-empty value or
// TERM is "dumb"; the codes are 24-bit where COLORTERM is "truecolor" or
// "24bit", the nearest basic colours otherwise. None: no colour.
std::optional<TColourDepth> ColourWanted(TColourWhen when, int fd);

// Help and version text on outFd: ExitListed, or ExitFileOrOutput when the
// write failed, said on errFd.
int PrintText(std::string_view text, int outFd, int errFd);
// "ravelin-dump: <error>" and the usage hint on errFd; returns ExitUsage.
int ReportUsageError(std::string_view error, int errFd);

// One Display run with the options, its listing on outFd and its errors on
// errFd; or, for --check and --summary, one walk over the stream with its
// report on outFd. FILE "-" is standard input. Returns the exit code.
// Expects SIGPIPE to be ignored, so a closed pipe shows as a failed write.
int RunDump(const TDumpOptions& options, std::optional<TColourDepth> colour, int outFd, int errFd);

} // namespace ravelin
