/*
 * Builds the help, usage-hint and version texts of a tool from a TToolHelp and writes them out.
 * HelpText lays out the usage lines, purpose and about text, then one Item per option
 * (OptionHeading beside the option's help with its choices filled in) at HelpTextColumn, then the
 * notes, one Item per exit status at ExitStatusColumn and the bug-report line. Item relies on
 * Wrapped for every column of text. PrintToolText sends a finished text through WriteAll, and
 * ReportWriteFailure turns a failed write into a message and ExitFileOrOutput.
 */
#include "ToolText.h"

#include "base/ExitStatus.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace ravelin {
namespace {

// A description's "{choices}" as "a, b or c".
std::string WithChoices(const TOptionSpec& option)
{
    std::string text(option.Help);
    constexpr std::string_view Placeholder = "{choices}";
    // Only the first "{choices}" is replaced; a help text without one is returned as it is.
    if (const auto at = text.find(Placeholder); at != std::string::npos)
        text.replace(at, Placeholder.size(), ChoiceList(option.Choices));
    return text;
}

// A heading, then its text from the column on, or from the next line when
// the heading leaves less than two spaces before the column.
std::string Item(std::string heading, std::string_view text, std::size_t column)
{
    // At least two spaces must part a heading from its text: with column 24, a 22-character
    // heading keeps its line (22 + 2 = 24), and a 23-character one gets a line of its own.
    if (heading.size() + 2 > column) {
        heading += '\n';
        return heading + Wrapped(text, column, column);
    }
    std::string lines = Wrapped(text, column, column);
    // Wrapped began the first line with column spaces, and here the heading is at most column - 2
    // long, so it overwrites only blanks and the text still starts at the column.
    lines.replace(0, heading.size(), heading);
    return lines;
}

} // namespace

std::string Wrapped(std::string_view text, std::size_t firstIndent, std::size_t indent,
                    std::size_t width)
{
    std::string lines(firstIndent, ' ');
    std::size_t column = firstIndent;
    bool lineEmpty = true;
    std::size_t at = 0;
    while (at < text.size()) {
        // Runs of spaces between words collapse to one; a text of spaces only gives firstIndent
        // spaces and the newline.
        const auto start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        auto end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(start, end - start);
        // A break comes only after a word already on the line: width 79, column 70 and a 9-letter
        // word give 80 > 79, so a new line. A word longer than the width still goes alone on its
        // line, past the width.
        if (!lineEmpty && column + 1 + word.size() > width) {
            lines += '\n';
            lines.append(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            lines += ' ';
            ++column;
        }
        lines += word;
        column += word.size();
        lineEmpty = false;
        at = end;
    }
    lines += '\n';
    return lines;
}

std::string OptionHeading(const TOptionSpec& option)
{
    std::string heading = "  ";
    if (option.Short != '\0') {
        heading += '-';
        heading += option.Short;
        if (!option.Long.empty())
            heading += ", ";
    } else {
        // Four spaces take the place of "-x, " so that long options line up under those with a
        // short one.
        heading += "    ";
    }
    if (!option.Long.empty()) {
        heading += "--";
        heading += option.Long;
    }
    if (option.TakesValue()) {
        heading += ' ';
        heading += option.Value;
    }
    return heading;
}

std::string HelpText(const TToolHelp& help)
{
    std::string text;
    for (std::size_t i = 0; i < help.Usages.size(); ++i) {
        text += i == 0 ? "Usage: " : "  or:  ";
        text += help.Program;
        text += ' ';
        text += help.Usages[i];
        text += '\n';
    }
    text += help.Purpose;
    text += '\n';
    if (!help.About.empty()) {
        text += '\n';
        text += help.About;
    }
    text += "\nOptions:\n";
    for (const TOptionSpec& option : help.Options)
        text += Item(OptionHeading(option), WithChoices(option), HelpTextColumn);
    if (!help.Notes.empty()) {
        text += '\n';
        text += help.Notes;
    }
    text += "\nExit status:\n";
    for (const TExitStatusHelp& status : help.ExitStatuses)
        text += Item("  " + std::string(status.Status), status.Meaning, ExitStatusColumn);
    text += "\nReport bugs to <" RAVELIN_BUG_REPORTS ">; the whole manual: man ";
    text += help.Program;
    text += '\n';
    return text;
}

std::string UsageHint(const TToolHelp& help)
{
    std::string text = "Usage: ";
    text += help.Program;
    text += ' ';
    text += help.Usages.empty() ? std::string_view() : help.Usages.front();
    text += "\nTry '";
    text += help.Program;
    text += " --help' for more information.\n";
    return text;
}

std::string VersionText(std::string_view program)
{
    std::string text(program);
    text += " (Ravelin) " RAVELIN_VERSION "\n"
            "Copyright (C) " RAVELIN_COPYRIGHT "\n"
            "License MIT: <https://spdx.org/licenses/MIT.html>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n";
    return text;
}

int ReportWriteFailure(std::string_view program, int error, int errFd, TStopAsked stopAsked)
{
    // A closed pipe is left unreported but still gives ExitFileOrOutput.
    if (error != EPIPE)
        WriteAll(errFd, std::string(program) + ": write error: " + std::strerror(error) + "\n",
                 stopAsked);
    return ExitFileOrOutput;
}

int PrintToolText(std::string_view program, std::string_view text, int outFd, int errFd)
{
    const int error = WriteAll(outFd, text);
    return error == 0 ? ExitListed : ReportWriteFailure(program, error, errFd);
}

} // namespace ravelin
