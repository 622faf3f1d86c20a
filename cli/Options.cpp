/*
 * Turns the arguments after the program name into a TCommandLine, and holds the option table and
 * help texts that the help, the usage hint and the shell completions are built from. ReadArguments
 * reads the arguments against OptionSpecs and hands back each one as an error, a positional FILE
 * or an option by its TOption id. Each option sets one field of TDumpOptions, and only --jobs and
 * --color have their values checked here. Once every argument is read, the rules between options
 * and files are tested, and the first broken one gives the usage error.
 */
#include "Options.h"

#include "base/CommandLine.h"
#include "base/IntegerText.h"
#include "base/ToolText.h"
#include "cli/ToolExit.h"

#include <array>
#include <string>
#include <utility>

namespace ravelin {

namespace {

// Each enumerator is the id of one entry of OptionSpecs, cast back from TArgument::Id in
// ParseCommandLine's switch, which has a case for each of the 21. A new option needs all three: an
// enumerator, a spec and a case.
enum class TOption {
    Offset,
    Count,
    All,
    Size,
    NoAudio,
    NoVideo,
    NoOther,
    NoBreaks,
    Labels,
    RecorderCount,
    Colour,
    Json,
    Check,
    Summary,
    Quick,
    Jobs,
    WithFileName,
    Quiet,
    NoProgress,
    Help,
    Version
};

// Handed to the --color spec along with its text. ParseCommandLine compares the value with the
// same three words on its own, so a change here must be made in the switch too.
constexpr std::array<std::string_view, 3> ColourChoices{"auto", "always", "never"};

// In the order --help lists them.
constexpr std::array<TOptionSpec, 21> OptionSpecs{{
    OptionSpec(TOption::Offset, 'o', "offset", "TEXT",
               "first chunk, counted in 128 KiB chunks (default \"0\")"),
    OptionSpec(TOption::Count, 'n', "count", "TEXT", "number of chunks to list (default \"1\")"),
    OptionSpec(TOption::All, '\0', "all", "",
               "every chunk from the offset to the end of the stream, whatever the count"),
    OptionSpec(TOption::Size, 's', "size", "EXPR",
               "record sizes to list: *, <n, >n or n (default \"*\")"),
    OptionSpec(TOption::NoAudio, '\0', "no-audio", "", "hide audio records"),
    OptionSpec(TOption::NoVideo, '\0', "no-video", "", "hide video records"),
    OptionSpec(TOption::NoOther, '\0', "no-other", "", "hide other records"),
    OptionSpec(TOption::NoBreaks, '\0', "no-breaks", "", "no one-space line after each chunk"),
    OptionSpec(TOption::Labels, '\0', "labels", "",
               "before each chunk's lines, print its record count and first four bytes, one "
               "per line"),
    OptionSpec(TOption::RecorderCount, '\0', "recorder-count", "",
               "list each chunk by its record count as the recorder wrote it, as --check reads "
               "it: byte 0 alone where bit 7 of byte 3 is clear (the first recorders' 8-bit "
               "counts), bytes 0-1 where it is set"),
    OptionSpec(TOption::Colour, '\0', "color", "WHEN",
               "{choices} (default auto); auto colours when standard output is a terminal, "
               "NO_COLOR is unset or empty and TERM is not \"dumb\"; the colours are 24-bit "
               "where COLORTERM is \"truecolor\" or \"24bit\", else the nearest of the "
               "terminal's 16 basic colours",
               ColourChoices),
    OptionSpec(TOption::Json, '\0', "json", "",
               "JSON Lines: one object per chunk and per record listed, each with its \"type\" "
               "(--labels and --color do not apply)"),
    OptionSpec(TOption::Check, '\0', "check", "",
               "instead of the listing, every problem of the stream (a cut file, a damaged "
               "chunk or record), one line each"),
    OptionSpec(TOption::Summary, '\0', "summary", "",
               "instead of the listing, one report of what the stream holds: chunks, records "
               "and bytes by kind, PTS, duration"),
    OptionSpec(TOption::Quick, '\0', "quick", "",
               "with --check or --summary, read each chunk's record table alone: every "
               "problem the tables show, quickly; no PTS, no pes-header-missing"),
    OptionSpec(TOption::Jobs, 'j', "jobs", "N",
               "with --check or --summary, walk N files at once (default: one per core); the "
               "output stays in order"),
    OptionSpec(TOption::WithFileName, 'H', "with-filename", "",
               "name the file on every line and object, as for several FILEs, also when there "
               "is one; in the listing, --json only"),
    OptionSpec(TOption::Quiet, 'q', "quiet", "",
               "write nothing on standard output, as grep -q: the exit status tells; messages "
               "still go to standard error"),
    OptionSpec(TOption::NoProgress, '\0', "no-progress", "", "no status line on standard error"),
    OptionSpec(TOption::Help, 'h', "help", "", "print this help and exit"),
    OptionSpec(TOption::Version, '\0', "version", "", "print the version and exit"),
}};

// The first form is the listing's single FILE, the second the several FILEs that only --check and
// --summary take, as ParseCommandLine enforces.
constexpr std::array<std::string_view, 2> Usages{"[OPTION]... FILE",
                                                 "--check|--summary [OPTION]... FILE..."};

// Only text for the help's exit-status section: nothing in this file returns these statuses.
constexpr std::array<TExitStatusHelp, 6> ExitStatuses{{
    {"0", "the listing, check or summary was printed, and --check found nothing"},
    {"1", "FILE could not be opened or read to its end (a failed read, or a file that shrank "
          "while it was read, which --check also reports as file-shrank), --check or --summary "
          "found no chunk at the offset, or standard output could not be written (each says "
          "why; a closed pipe ends the listing quietly); of several files, any one, and the "
          "others are still walked; this wins over 3 and 4"},
    {"2", "a bad option, or a number that is not a valid integer value"},
    {"3", "--check reported problems (in any of the files)"},
    {"4", "a stream has the Series 3 layout, whose chunks hold transport-stream fragments "
          "rather than record tables: --check and --summary name it in one line and count, but "
          "do not judge, the chunks behind its master chunk; this wins over 3"},
    {"130", "stopped by Ctrl-C (SIGINT); 143 by SIGTERM; within half a second, even while a "
            "read hangs: the whole lines made so far are written out, and each file begun as "
            "far as it was walked, its verdict \"stopped at chunk N\"; no other file is "
            "begun"},
}};

// Everything --help prints, in one constant that both DumpHelpText and DumpUsageHint are built
// from.
constexpr TToolHelp Help{
    ProgramName,
    Usages,
    "List the records of a TiVo stream file; or check or sum up whole recordings.",
    R"(One line per record, as the Ravelin window's Display button lists them.
FILE "-" is standard input; a pipe or FIFO is read once, in order, and a
FIFO is waited on as cat waits (Ctrl-C ends the wait). Given more than
once, "-" is read as cat - - reads it: each after the one before has read
as far as it goes, from where that one stopped.
)",
    OptionSpecs,
    R"(--check and --summary read the stream from the offset to its end unless
--count is given; with --json, --check writes one object per problem and
one verdict object per file, --summary one object. The record filters,
--labels and --color apply to the listing only. Given several FILEs, or a
directory (which stands for the recordings under it, *.ty, *.ty+ and *.tmf,
in name order), each problem line begins with its file's name and each file
ends with its verdict; --summary prints a table, a row a file and their
total, and with --json every object carries "file". While the work lasts, a
status line on a terminal's standard error (unless TERM is "dumb") shows
the files and bytes done, the files not sound, the rate and the time left.
Every JSON field, and every problem with what it means for a recording, is
described in the manual page and in the README.

Numbers are decimal (an optional + or -) or hexadecimal after $, x or 0x.
They are converted as the chunks are listed: a malformed count stops the
listing at once, a malformed size at the first record it is tested on. After
< or > a size takes only the ten characters that follow, as the window's
field does: ">000000000016" is ">0000000000", every size above 0.
)",
    ExitStatuses,
};

// More threads than this would only wait on each other and on the disk.
constexpr std::int32_t MaxJobs = 1024;

// A command carrying nothing but the action and the message. Every caller returns it at once, so
// the options read so far are dropped and only the first error found is reported.
TCommandLine UsageError(std::string error)
{
    TCommandLine command;
    command.Action = TCommandLine::TAction::UsageError;
    command.Error = std::move(error);
    return command;
}

} // namespace

// Arguments take effect in the order given, and a repeated option overwrites the earlier one: "-n
// 2 -n 5" leaves CountText "5". No option clears a flag, so "--no-audio", once given, stays.
TCommandLine ParseCommandLine(std::span<const std::string_view> args)
{
    TCommandLine command;
    TDumpOptions& options = command.Options;

    for (const TArgument& argument : ReadArguments(args, OptionSpecs)) {
        // The first malformed argument ends the parse, and the arguments after it are not looked
        // at.
        if (argument.Kind == TArgument::TKind::Error)
            return UsageError(argument.Error);
        if (argument.Kind == TArgument::TKind::Positional) {
            // Files keep the order given, duplicates included: the same name given twice is two
            // entries.
            options.Files.emplace_back(argument.Value);
            continue;
        }

        const std::string_view value = argument.Value;
        switch (static_cast<TOption>(argument.Id)) {
        // No number is read here, so a malformed value such as "-o 12q" still parses and is not a
        // usage error at this point.
        case TOption::Offset: options.Settings.OffsetText = std::string(value); break;
        case TOption::Count:
            options.Settings.CountText = std::string(value);
            // Set by any -n, even "-n 1", which equals the listing's default count. For --check
            // and --summary, "-n 1" limits the walk, whereas no -n covers the whole stream.
            options.CountGiven = true;
            break;
        case TOption::Size: options.Settings.SizeExpression = std::string(value); break;
        case TOption::NoAudio: options.Settings.ShowAudio = false; break;
        case TOption::NoVideo: options.Settings.ShowVideo = false; break;
        case TOption::NoOther: options.Settings.ShowOther = false; break;
        case TOption::NoBreaks: options.Settings.LineBreaks = false; break;
        case TOption::Labels: options.Labels = true; break;
        case TOption::RecorderCount: options.Run.RecorderCount = true; break;
        case TOption::Json: options.Json = true; break;
        case TOption::All: options.Run.AllChunks = true; break;
        case TOption::Check: options.Check = true; break;
        case TOption::Summary: options.Summary = true; break;
        case TOption::Quick: options.Quick = true; break;
        case TOption::Quiet: options.Quiet = true; break;
        case TOption::NoProgress: options.NoProgress = true; break;
        case TOption::WithFileName: options.WithFileName = true; break;
        case TOption::Jobs: {
            std::int32_t jobs = 0;
            // A value that is not a number, or one outside 1..MaxJobs, ends the parse here: "-j 0"
            // and "-j 2000" both give this usage error. The default 0, one per core, can therefore
            // be had only by leaving --jobs out.
            if (!TryStrToInt(value, jobs) || jobs < 1 || jobs > MaxJobs) {
                std::string error = "invalid value ";
                error += Quoted(value);
                error += " for '--jobs': a number of files from 1 to " + std::to_string(MaxJobs);
                return UsageError(std::move(error));
            }
            // jobs is at least 1 here, so the conversion keeps its value.
            options.Jobs = static_cast<unsigned>(jobs);
            break;
        }
        case TOption::Colour:
            // Compared exactly, so "Always" or "on" is a usage error.
            if (value == "auto") {
                options.Colour = TColourWhen::Auto;
            } else if (value == "always") {
                options.Colour = TColourWhen::Always;
            } else if (value == "never") {
                options.Colour = TColourWhen::Never;
            } else {
                std::string error = "invalid value ";
                error += Quoted(value);
                error += " for '--color': auto, always or never";
                return UsageError(std::move(error));
            }
            break;
        // Returned before the checks after the loop, so "--help" alone, with no FILE, gives the
        // help and not "no FILE given"; arguments after it are not read.
        case TOption::Help: command.Action = TCommandLine::TAction::Help; return command;
        case TOption::Version: command.Action = TCommandLine::TAction::Version; return command;
        }
    }

    // Tested only once all arguments are read, so a FILE may stand before, between or after the
    // options.
    if (options.Files.empty())
        return UsageError("no FILE given");
    // The listing is of one stream.
    if (!options.Check && !options.Summary && options.Files.size() > 1) {
        // Files[1] is the second FILE named: for "a.ty b.ty" without --check or --summary, the
        // error names b.ty.
        std::string error = "unexpected argument ";
        error += Quoted(options.Files[1]);
        error += ": one FILE only, but for --check and --summary";
        return UsageError(std::move(error));
    }
    // The text listing is the window's, line for line: it has no place for a
    // name.
    if (options.WithFileName && !options.Check && !options.Summary && !options.Json)
        return UsageError("'--with-filename' needs --json, --check or --summary: the text "
                          "listing is the window's, which names no file");
    // Rules are tested in order: two FILEs and --quick without either mode report the extra FILE,
    // the earlier test, not --quick.
    if (options.Quick && !options.Check && !options.Summary)
        return UsageError("'--quick' is for --check and --summary");
    // Files is not empty here, so front() is the one FILE of a listing or the first of several.
    options.Settings.FileName = options.Files.front();
    return command;
}

// Formatted anew on each call from the constant Help.
std::string DumpHelpText()
{
    return HelpText(Help);
}

std::string DumpUsageHint()
{
    return UsageHint(Help);
}

// OptionSpecs is a namespace-scope constant, so the span stays valid for as long as the program
// runs.
std::span<const TOptionSpec> DumpOptions() noexcept
{
    return OptionSpecs;
}

} // namespace ravelin
