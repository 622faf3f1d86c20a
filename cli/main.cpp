// ravelin-dump: the Display run's listing on standard output, or the walks of
// --check and --summary over recordings.

#include "base/ToolText.h"
#include "cli/Options.h"
#include "cli/StopSignals.h"
#include "cli/ToolExit.h"
#include "cli/listing/Listing.h"
#include "cli/walks/ShelfWalk.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    using namespace ravelin;
    // A closed pipe must show up as a failed write, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    InstallStopSignals();

    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const TCommandLine command = ParseCommandLine(args);
    switch (command.Action) {
    case TCommandLine::TAction::Help:
        return PrintText(DumpHelpText(), STDOUT_FILENO, STDERR_FILENO);
    case TCommandLine::TAction::Version:
        return PrintText(VersionText(ProgramName), STDOUT_FILENO, STDERR_FILENO);
    case TCommandLine::TAction::UsageError:
        return ReportUsageError(command.Error, DumpUsageHint(), STDERR_FILENO);
    case TCommandLine::TAction::Run: break;
    }
    const TDumpOptions& options = command.Options;
    // --quiet: the work is done whole, for its exit status, and what it
    // writes goes nowhere.
    const int outFd = options.Quiet ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : STDOUT_FILENO;
    if (outFd < 0)
        return ReportOutputFailure(errno, STDERR_FILENO);
    if (options.Check || options.Summary)
        return RunWalks(options, outFd, STDERR_FILENO);
    return RunListing(options, ColourWanted(options.Colour, outFd), outFd, STDERR_FILENO);
}
