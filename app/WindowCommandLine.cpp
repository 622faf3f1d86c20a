/*
 * Holds the window program's option table, help text and exit statuses, and the two readers of
 * main's arguments. TWindowCommandLine first drops Qt's options with OwnArguments. It then hands
 * the rest to ReadArguments and keeps the first help, version or error it meets, or a single FILE.
 * Answer prints for any request but Window. TWindowArguments separately copies argv and shows
 * QApplication only the part before "--", so both readings agree on where Qt's options end.
 */
#include "WindowCommandLine.h"

#include "base/ExitStatus.h"
#include "base/SafeText.h"
#include "base/ToolText.h"
#include "base/WriteAll.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include <unistd.h>

namespace ravelin {
namespace {

enum class TOption { Help, Version };

// Each Id is a TOption cast to int, which the TWindowCommandLine constructor casts back; an empty
// value means neither option takes one.
constexpr std::array<TOptionSpec, 2> OptionSpecs{{
    OptionSpec(TOption::Help, 'h', "help", "", "print this help and exit"),
    OptionSpec(TOption::Version, '\0', "version", "", "print the version and exit"),
}};

constexpr std::array<std::string_view, 1> Usages{"[OPTION]... [FILE]"};

constexpr std::array<TExitStatusHelp, 2> ExitStatuses{{
    {"0", "the window was closed, or the help or version printed"},
    {"2", "a bad option, or more than one FILE"},
}};

constexpr TToolHelp Help{
    "ravelin",
    Usages,
    "Open a window that lists the record headers of a TiVo stream file.",
    R"(One line of hex per record, chunk by chunk; FILE goes into the window's
Stream filename field.
)",
    OptionSpecs,
    R"(Qt's own options are taken too, with one dash or two: -platform NAME,
-platformpluginpath PATH, -platformtheme NAME, -plugin NAME, -style NAME,
-stylesheet FILE, -reverse, -session NAME, -widgetcount, -qmljsdebugger
PORT, -qwindowgeometry GEOMETRY, -qwindowicon ICON, -qwindowtitle TITLE,
and on X11 -display DISPLAY and -geometry GEOMETRY.
)",
    ExitStatuses,
};

// The options of QApplication and its platforms that the help names, with
// whether each takes a value ("-style Fusion", "-style=Fusion").
struct TQtOption {
    std::string_view Name;
    bool TakesValue;
};

// QtOption looks names up whole, so a shortened Qt option such as "-plat" is not recognised here
// and reaches ReadArguments, which reads it as short options.
constexpr std::array<TQtOption, 15> QtOptions{{
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"style", true},
    {"stylesheet", true},
    {"reverse", false},
    {"session", true},
    {"widgetcount", false},
    {"qmljsdebugger", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"display", true},
    {"geometry", true},
}};

// The Qt option arg is, by its name after one dash or two, "=value" aside.
const TQtOption* QtOption(std::string_view arg) noexcept
{
    if (!arg.starts_with('-'))
        return nullptr;
    // "--style=Fusion" and "-style=Fusion" both become "style=Fusion"; "-" alone becomes empty and
    // matches no entry.
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    // With no '=', find gives npos and substr keeps the whole name.
    const std::string_view name = arg.substr(0, arg.find('='));
    const auto found = std::find_if(QtOptions.begin(), QtOptions.end(),
                                    [&](const TQtOption& option) { return option.Name == name; });
    return found == QtOptions.end() ? nullptr : &*found;
}

// The arguments that are not Qt's: Qt's options and their values are left
// out before "--", which and what follows it stay as they are.
std::vector<std::string_view> OwnArguments(std::span<const std::string_view> args)
{
    std::vector<std::string_view> own;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            // "--" itself is kept so that ReadArguments ends its options there: "-- -x.ty" gives
            // the FILE "-x.ty".
            own.insert(own.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        // For "-style Fusion", i moves past "Fusion" so it is not read as FILE; when the option is
        // the last argument, the step just ends the loop.
        const TQtOption* option = QtOption(args[i]);
        if (!option) {
            own.push_back(args[i]);
            continue;
        }
        // Qt takes an option whose value is missing without a word.
        if (option->TakesValue && args[i].find('=') == std::string_view::npos)
            ++i;
    }
    return own;
}

} // namespace

TWindowArguments::TWindowArguments(int argc, char* argv[]) : texts_(argv, argv + argc)
{
    // The search starts after the program name, so a name of "--" does not end Qt's part. For
    // "ravelin -style Fusion -- -f", qt is 3.
    const auto end = std::find(texts_.begin() + (texts_.empty() ? 0 : 1), texts_.end(), "--");
    const auto qt = static_cast<std::size_t>(end - texts_.begin());
    for (std::size_t i = 0; i < qt; ++i)
        qtValues_.push_back(texts_[i].data());
    // As with argv, the entry at index count is a null pointer.
    qtValues_.push_back(nullptr);
    qtCount_ = static_cast<int>(qt);
}

TWindowCommandLine::TWindowCommandLine(std::span<const std::string_view> args)
{
    const std::vector<std::string_view> own = OwnArguments(args);
    // The first Error, option or second FILE ends the reading; since ReadArguments ends its list
    // at an Error, that case always comes last.
    for (const TArgument& argument : ReadArguments(own, OptionSpecs)) {
        switch (argument.Kind) {
        case TArgument::TKind::Error:
            request_ = TRequest::UsageError;
            error_ = argument.Error;
            return;
        case TArgument::TKind::Positional:
            if (file_) {
                request_ = TRequest::UsageError;
                error_ = "unexpected argument " + Quoted(argument.Value) + ": one FILE only";
                return;
            }
            file_ = std::string(argument.Value);
            break;
        case TArgument::TKind::Option:
            // --help and --version act where they stand.
            request_ = static_cast<TOption>(argument.Id) == TOption::Help ? TRequest::Help
                                                                          : TRequest::Version;
            return;
        }
    }
}

int TWindowCommandLine::Answer() const
{
    // For Window, nothing is printed and ExitListed (0) is returned; main calls this only for the
    // other requests.
    switch (request_) {
    case TRequest::Help:
        return PrintToolText(Help.Program, HelpText(Help), STDOUT_FILENO, STDERR_FILENO);
    case TRequest::Version:
        return PrintToolText(Help.Program, VersionText(Help.Program), STDOUT_FILENO, STDERR_FILENO);
    case TRequest::UsageError:
        // error_ may quote a user's argument, so EscapeControls keeps its control bytes from
        // reaching the terminal.
        WriteAll(STDERR_FILENO, std::string(Help.Program) + ": " + EscapeControls(error_) + "\n" +
                                    UsageHint(Help));
        return ExitUsage;
    case TRequest::Window: break;
    }
    return ExitListed;
}

std::span<const TOptionSpec> WindowOptions() noexcept
{
    return OptionSpecs;
}

} // namespace ravelin
