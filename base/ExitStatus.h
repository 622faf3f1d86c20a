#pragma once

namespace ravelin {

// The terminal tools' exit statuses, as their help and manual pages give
// them. A verdict on a recording has one of its own (analysis/Verdict.h).
inline constexpr int ExitListed = 0;       // done; a sound recording
inline constexpr int ExitFileOrOutput = 1; // a file that did not open or read, or failed output
inline constexpr int ExitUsage = 2;
inline constexpr int ExitProblems = 3;  // --check found problems
inline constexpr int ExitNotJudged = 4; // a stream of the Series 3 layout

// A run that a signal stopped exits as a shell reports a process the
// signal killed: 130 for SIGINT, 143 for SIGTERM.
constexpr int ExitForSignal(int signal) noexcept
{
    return 128 + signal;
}

} // namespace ravelin
