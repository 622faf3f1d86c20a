#include "CommandLine.h"

#include <initializer_list>
#include <optional>
#include <utility>

namespace ravelin {
namespace {

// The messages are put together by appending: GCC 12 warns falsely
// (-Wrestrict) on a literal + std::string once it is inlined.
std::string Joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (const std::string_view part : parts)
        text += part;
    return text;
}

TArgument Error(std::string error)
{
    TArgument argument;
    argument.Kind = TArgument::TKind::Error;
    argument.Error = std::move(error);
    return argument;
}

// The options a long name means: the one of that name, or else every one
// whose name it begins, as getopt_long takes unambiguous abbreviations.
std::vector<TOptionSpec> FindLong(std::span<const TOptionSpec> options, std::string_view name)
{
    std::vector<TOptionSpec> found;
    if (name.empty())
        return found;
    for (const TOptionSpec& option : options) {
        if (option.Long == name)
            return {option};
        if (option.Long.starts_with(name))
            found.push_back(option);
    }
    return found;
}

std::optional<TOptionSpec> FindShort(std::span<const TOptionSpec> options, char name) noexcept
{
    for (const TOptionSpec& option : options)
        if (option.Short != '\0' && option.Short == name)
            return option;
    return std::nullopt;
}

// The option args[at] starts, its value included (at moves past a value
// that is the next argument), or the Error that it is wrong.
TArgument ReadOption(std::span<const std::string_view> args, std::size_t& at,
                     std::span<const TOptionSpec> options)
{
    const std::string_view arg = args[at];
    const bool isLong = arg[1] == '-';

    // "--name", "--name=value", "-x", "-xvalue".
    std::optional<TOptionSpec> option;
    std::optional<std::string_view> attached;
    std::string_view spelled;
    if (isLong) {
        std::string_view name = arg.substr(2);
        if (const auto equals = name.find('='); equals != std::string_view::npos) {
            attached = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        spelled = arg.substr(0, 2 + name.size());
        const std::vector<TOptionSpec> found = FindLong(options, name);
        if (found.size() > 1) {
            std::string error =
                Joined({"option ", Quoted(spelled), " is ambiguous; possibilities:"});
            for (const TOptionSpec& candidate : found)
                error += Joined({" '--", candidate.Long, "'"});
            return Error(std::move(error));
        }
        if (found.size() == 1)
            option = found.front();
    } else {
        spelled = arg.substr(0, 2);
        option = FindShort(options, arg[1]);
        if (arg.size() > 2)
            attached = arg.substr(2);
    }
    if (!option)
        return Error(Joined({"unknown option ", Quoted(spelled)}));

    TArgument argument;
    argument.Kind = TArgument::TKind::Option;
    argument.Id = option->Id;
    // An abbreviation is named in full: "--cou" is "--count".
    argument.Name = isLong ? Joined({"--", option->Long}) : std::string(spelled);
    if (option->TakesValue) {
        if (attached)
            argument.Value = *attached;
        else if (at + 1 < args.size())
            argument.Value = args[++at];
        else
            return Error(Joined({"option ", Quoted(argument.Name), " needs a value"}));
    } else if (attached) {
        // No bundling of short flags: "-hx" is not "-h -x".
        return isLong ? Error(Joined({"option ", Quoted(argument.Name), " takes no value"}))
                      : Error(Joined({"unknown option ", Quoted(arg)}));
    }
    return argument;
}

} // namespace

std::string Quoted(std::string_view text)
{
    return Joined({"'", text, "'"});
}

std::vector<TArgument> ReadArguments(std::span<const std::string_view> args,
                                     std::span<const TOptionSpec> options)
{
    std::vector<TArgument> read;
    bool optionsEnded = false;
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string_view arg = args[at];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            read.emplace_back().Value = arg;
        } else if (arg == "--") {
            optionsEnded = true;
        } else {
            read.push_back(ReadOption(args, at, options));
            if (read.back().Kind == TArgument::TKind::Error)
                break;
        }
    }
    return read;
}

} // namespace ravelin
