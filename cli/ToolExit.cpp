/*
 * Thin wrappers that phrase this program's messages and exit codes under ProgramName: usage and
 * conversion errors, error lines, and output failures handed on to the shared reporting helpers.
 */
#include "ToolExit.h"

#include "base/CommandLine.h"
#include "base/ErrorText.h"
#include "base/SafeText.h"
#include "base/ToolText.h"
#include "base/WriteAll.h"
#include "cli/StopSignals.h"

namespace ravelin {

// Messages go to standard error whole, one WriteAll each; a failure there has
// nowhere left to be reported.

std::string NotANumber(std::string_view message, std::string_view option)
{
    std::string text(message);
    text += " for ";
    text += Quoted(option);
    return text;
}

int ReportOutputFailure(int error, int errFd)
{
    return ReportWriteFailure(ProgramName, error, errFd, StopAsked);
}

std::string ErrorLine(std::string_view message)
{
    return std::string(ProgramName) + ": " + EscapeControls(ErrorDisplayText(message)) + '\n';
}

int PrintText(std::string_view text, int outFd, int errFd)
{
    return PrintToolText(ProgramName, text, outFd, errFd);
}

int ReportUsageError(std::string_view error, std::string_view usageHint, int errFd)
{
    // The error is escaped against terminal controls while the usage hint is written as given;
    // both leave in one write so they stay together.
    WriteAll(errFd, std::string(ProgramName) + ": " + EscapeControls(error) + "\n" +
                        std::string(usageHint));
    return ExitUsage;
}

} // namespace ravelin
