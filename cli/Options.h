#pragma once

#include "base/CommandLine.h"
#include "display/DisplayRun.h"
#include "display/DisplaySettings.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

enum class TColourWhen { Auto, Always, Never };

struct TDumpOptions {
    // The option texts go to the run as typed: it converts them when and as
    // the window's fields are converted.
    TDisplaySettings Settings;
    // --all; "-" for standard input is made a descriptor when the run starts.
    TRunOptions Run;
    bool Labels = false;
    TColourWhen Colour = TColourWhen::Auto;
    bool Json = false;
    // Whether -n was given: --check and --summary cover the whole stream
    // from the offset without it.
    bool CountGiven = false;
    // --check and --summary replace the listing; both may be asked for.
    bool Check = false;
    bool Summary = false;
    // --quick: the walks read the record tables alone.
    bool Quick = false;
    // Every FILE as given: the listing takes one (Settings.FileName), --check
    // and --summary any number, a directory standing for its recordings.
    std::vector<std::string> Files;
    // --jobs: files walked at once; 0 for one per core.
    unsigned Jobs = 0;
    // --quiet: nothing on standard output, as grep -q: the exit status tells.
    bool Quiet = false;
    // --no-progress: no status line on standard error.
    bool NoProgress = false;
    // --with-filename: name the file on every line and object, as for
    // several files, though there is one.
    bool WithFileName = false;
};

struct TCommandLine {
    enum class TAction { Run, Help, Version, UsageError };
    TAction Action = TAction::Run;
    TDumpOptions Options;
    std::string Error; // for UsageError: what was wrong, without the program name
};

// Reads the arguments after the program name. Options and the one FILE may
// come in any order, as ReadArguments reads them: "--" ends the options,
// short ones combine ("-Hq"). --help and --version act where they stand,
// so an error before them wins.
TCommandLine ParseCommandLine(std::span<const std::string_view> args);

std::string DumpHelpText();
// The lines that follow a usage error.
std::string DumpUsageHint();
// The option table, for the shell completions.
std::span<const TOptionSpec> DumpOptions() noexcept;

} // namespace ravelin
