#pragma once

// The help and version texts of every Ravelin program, in one layout: the
// usage lines, a one-line purpose, what else the program wants said, the
// options in one column, notes, the exit statuses and a last line naming
// the manual page and where bugs go; the version as GNU programs give it.
// Every line fits 79 columns, and two spaces at least part an option from
// its text, so help2man reads each option's heading as the option alone.
// Printed, and a failed write of them said, in one way for every program.

#include "base/CommandLine.h"
#include "base/WriteAll.h"

#include <span>
#include <string>
#include <string_view>

namespace ravelin {

// Where the text of the options, and of the exit statuses, starts.
inline constexpr std::size_t HelpTextColumn = 24;
inline constexpr std::size_t ExitStatusColumn = 7;
inline constexpr std::size_t HelpWidth = 79;

struct TExitStatusHelp {
    std::string_view Status;  // "0", "130"
    std::string_view Meaning; // one paragraph, wrapped
};

struct TToolHelp {
    std::string_view Program;
    // What follows "Usage: PROGRAM " on each usage line.
    std::span<const std::string_view> Usages;
    std::string_view Purpose; // one line
    // Text as it is printed, wrapped by hand, or empty: after the purpose,
    // and after the options.
    std::string_view About;
    std::span<const TOptionSpec> Options;
    std::string_view Notes;
    std::span<const TExitStatusHelp> ExitStatuses;
};

std::string HelpText(const TToolHelp& help);

// "Usage: PROGRAM USAGE" for the first usage line, and the hint to --help:
// what follows a usage error's message.
std::string UsageHint(const TToolHelp& help);

// "-o, --offset TEXT": the option's heading in the help.
std::string OptionHeading(const TOptionSpec& option);

// The --version text: program and version, the copyright, the licence.
std::string VersionText(std::string_view program);

// A failed write to standard output says why on errFd, as coreutils does
// ("PROGRAM: write error: No space left on device"); only a closed pipe
// ends quietly, as "PROGRAM ... | head" must. Returns ExitFileOrOutput.
int ReportWriteFailure(std::string_view program, int error, int errFd,
                       TStopAsked stopAsked = nullptr);

// Help and version text on outFd: ExitListed, or what ReportWriteFailure
// returns when the write failed.
int PrintToolText(std::string_view program, std::string_view text, int outFd, int errFd);

// The words of text in lines of at most width columns, each after indent
// spaces; the first line after firstIndent spaces.
std::string Wrapped(std::string_view text, std::size_t firstIndent, std::size_t indent,
                    std::size_t width = HelpWidth);

} // namespace ravelin
