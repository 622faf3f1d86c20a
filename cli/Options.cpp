#include "Options.h"

#include <array>
#include <optional>

namespace ravelin {

namespace {

enum class TOption {
    Offset,
    Count,
    Size,
    NoAudio,
    NoVideo,
    NoOther,
    NoBreaks,
    Labels,
    Colour,
    Json,
    Help,
    Version
};

struct TOptionName {
    TOption Option;
    char Short; // '\0' for none
    std::string_view Long;
    bool TakesValue;
};

constexpr std::array<TOptionName, 12> OptionNames{{
    {TOption::Offset, 'o', "offset", true},
    {TOption::Count, 'n', "count", true},
    {TOption::Size, 's', "size", true},
    {TOption::NoAudio, '\0', "no-audio", false},
    {TOption::NoVideo, '\0', "no-video", false},
    {TOption::NoOther, '\0', "no-other", false},
    {TOption::NoBreaks, '\0', "no-breaks", false},
    {TOption::Labels, '\0', "labels", false},
    {TOption::Colour, '\0', "color", true},
    {TOption::Json, '\0', "json", false},
    {TOption::Help, 'h', "help", false},
    {TOption::Version, '\0', "version", false},
}};

std::optional<TOptionName> FindLong(std::string_view name) noexcept
{
    for (const TOptionName& option : OptionNames)
        if (option.Long == name)
            return option;
    return std::nullopt;
}

std::optional<TOptionName> FindShort(char name) noexcept
{
    for (const TOptionName& option : OptionNames)
        if (option.Short != '\0' && option.Short == name)
            return option;
    return std::nullopt;
}

std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

TCommandLine UsageError(std::string error)
{
    TCommandLine command;
    command.Action = TCommandLine::TAction::UsageError;
    command.Error = std::move(error);
    return command;
}

} // namespace

TCommandLine ParseCommandLine(std::span<const std::string_view> args)
{
    TCommandLine command;
    TDumpOptions& options = command.Options;
    bool haveFile = false;
    bool optionsEnded = false;

    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string_view arg = args[at];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (haveFile)
                return UsageError("unexpected argument " + Quoted(arg) + ": one FILE only");
            options.Settings.FileName = std::string(arg);
            haveFile = true;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        // "--name", "--name=value", "-x", "-xvalue".
        std::optional<TOptionName> option;
        std::optional<std::string_view> attached;
        std::string_view spelled;
        if (arg[1] == '-') {
            std::string_view name = arg.substr(2);
            if (const auto equals = name.find('='); equals != std::string_view::npos) {
                attached = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
            spelled = arg.substr(0, 2 + name.size());
            option = FindLong(name);
        } else {
            spelled = arg.substr(0, 2);
            option = FindShort(arg[1]);
            if (arg.size() > 2)
                attached = arg.substr(2);
        }
        if (!option)
            return UsageError("unknown option " + Quoted(spelled));

        std::string_view value;
        if (option->TakesValue) {
            if (attached) {
                value = *attached;
            } else if (at + 1 < args.size()) {
                value = args[++at];
            } else {
                return UsageError("option " + Quoted(spelled) + " needs a value");
            }
        } else if (attached) {
            return arg[1] == '-' ? UsageError("option " + Quoted(spelled) + " takes no value")
                                 : UsageError("unknown option " + Quoted(arg));
        }

        switch (option->Option) {
        case TOption::Offset: options.Settings.OffsetText = std::string(value); break;
        case TOption::Count: options.Settings.CountText = std::string(value); break;
        case TOption::Size: options.Settings.SizeExpression = std::string(value); break;
        case TOption::NoAudio: options.Settings.ShowAudio = false; break;
        case TOption::NoVideo: options.Settings.ShowVideo = false; break;
        case TOption::NoOther: options.Settings.ShowOther = false; break;
        case TOption::NoBreaks: options.Settings.LineBreaks = false; break;
        case TOption::Labels: options.Labels = true; break;
        case TOption::Json: options.Json = true; break;
        case TOption::Colour:
            if (value == "auto")
                options.Colour = TColourWhen::Auto;
            else if (value == "always")
                options.Colour = TColourWhen::Always;
            else if (value == "never")
                options.Colour = TColourWhen::Never;
            else
                return UsageError("invalid value " + Quoted(value) +
                                  " for '--color': auto, always or never");
            break;
        case TOption::Help: command.Action = TCommandLine::TAction::Help; return command;
        case TOption::Version: command.Action = TCommandLine::TAction::Version; return command;
        }
    }

    if (!haveFile)
        return UsageError("no FILE given");
    return command;
}

std::string_view HelpText() noexcept
{
    return R"(Usage: ravelin-dump [OPTIONS] FILE
Lists the records of a TiVo stream file, one line per record, as the
Ravelin window's Display button does.

  -o, --offset TEXT   first chunk, counted in 128 KiB chunks (default "0")
  -n, --count TEXT    number of chunks to list               (default "1")
  -s, --size EXPR     record sizes to list: *, <n, >n or n   (default "*")
      --no-audio      hide audio records
      --no-video      hide video records
      --no-other      hide other records
      --no-breaks     no one-space line after each chunk
      --labels        before each chunk's lines, print its record count
                      and first four bytes, one per line
      --color WHEN    auto (default), always or never; auto colours when
                      standard output is a terminal, NO_COLOR is unset or
                      empty and TERM is not "dumb"
      --json          JSON Lines: one object per chunk and per record listed
                      (--labels and --color do not apply)
  -h, --help          print this help and exit
      --version       print the version and exit

Numbers are decimal (an optional + or -) or hexadecimal after $, x or 0x.
They are converted as the chunks are listed: a malformed count stops the
listing at once, a malformed size at the first record it is tested on.

Exit status:
  0  the listing was printed
  1  FILE could not be opened, or standard output could not be written
     (a closed pipe ends the listing quietly)
  2  a bad option, or a number that is not a valid integer value
)";
}

std::string_view UsageHint() noexcept
{
    return "Usage: ravelin-dump [OPTIONS] FILE\n"
           "Try 'ravelin-dump --help' for more information.\n";
}

} // namespace ravelin
