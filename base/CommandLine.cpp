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

TArgument OptionRead(const TOptionSpec& option, std::string name, std::string_view value)
{
    TArgument argument;
    argument.Kind = TArgument::TKind::Option;
    argument.Id = option.Id;
    argument.Name = std::move(name);
    argument.Value = value;
    return argument;
}

// The long option args[at] is, "--name" or "--name=value", its value
// included (at moves past a value that is the next argument), or the Error
// that it is wrong.
TArgument ReadLong(std::span<const std::string_view> args, std::size_t& at,
                   std::span<const TOptionSpec> options)
{
    std::string_view name = args[at].substr(2);
    std::optional<std::string_view> attached;
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
        attached = name.substr(equals + 1);
        name = name.substr(0, equals);
    }
    const std::vector<TOptionSpec> found = FindLong(options, name);
    if (found.size() > 1) {
        std::string error =
            Joined({"option ", Quoted(Joined({"--", name})), " is ambiguous; possibilities:"});
        for (const TOptionSpec& candidate : found)
            error += Joined({" '--", candidate.Long, "'"});
        return Error(std::move(error));
    }
    if (found.empty())
        return Error(Joined({"unknown option ", Quoted(Joined({"--", name}))}));

    // An abbreviation is named in full: "--cou" is "--count".
    const TOptionSpec& option = found.front();
    std::string spelled = Joined({"--", option.Long});
    if (!option.TakesValue()) {
        if (attached)
            return Error(Joined({"option ", Quoted(spelled), " takes no value"}));
        return OptionRead(option, std::move(spelled), {});
    }
    if (attached)
        return OptionRead(option, std::move(spelled), *attached);
    if (at + 1 < args.size())
        return OptionRead(option, std::move(spelled), args[++at]);
    return Error(Joined({"option ", Quoted(spelled), " needs a value"}));
}

// The short options args[at] holds, one after the other ("-Hq"), up to one
// that takes a value, whose value is the rest of the argument or else the
// next one (at moves past it). An error ends them.
void ReadShort(std::span<const std::string_view> args, std::size_t& at,
               std::span<const TOptionSpec> options, std::vector<TArgument>& read)
{
    const std::string_view arg = args[at];
    for (std::size_t i = 1; i < arg.size(); ++i) {
        std::string spelled{'-', arg[i]};
        const std::optional<TOptionSpec> option = FindShort(options, arg[i]);
        if (!option) {
            read.push_back(Error(Joined({"unknown option ", Quoted(spelled)})));
            return;
        }
        if (!option->TakesValue()) {
            read.push_back(OptionRead(*option, std::move(spelled), {}));
            continue;
        }
        if (i + 1 < arg.size())
            read.push_back(OptionRead(*option, std::move(spelled), arg.substr(i + 1)));
        else if (at + 1 < args.size())
            read.push_back(OptionRead(*option, std::move(spelled), args[++at]));
        else
            read.push_back(Error(Joined({"option ", Quoted(spelled), " needs a value"})));
        return;
    }
}

} // namespace

std::string Quoted(std::string_view text)
{
    return Joined({"'", text, "'"});
}

std::string ChoiceList(std::span<const std::string_view> choices)
{
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0)
            list += i + 1 == choices.size() ? " or " : ", ";
        list += choices[i];
    }
    return list;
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
        } else if (arg[1] == '-') {
            read.push_back(ReadLong(args, at, options));
        } else {
            ReadShort(args, at, options, read);
        }
        if (!read.empty() && read.back().Kind == TArgument::TKind::Error)
            break;
    }
    return read;
}

} // namespace ravelin
