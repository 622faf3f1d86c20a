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

std::optional<TOptionSpec> FindLong(std::span<const TOptionSpec> options,
                                    std::string_view name) noexcept
{
    for (const TOptionSpec& option : options)
        if (!option.Long.empty() && option.Long == name)
            return option;
    return std::nullopt;
}

std::optional<TOptionSpec> FindShort(std::span<const TOptionSpec> options, char name) noexcept
{
    for (const TOptionSpec& option : options)
        if (option.Short != '\0' && option.Short == name)
            return option;
    return std::nullopt;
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
            TArgument& positional = read.emplace_back();
            positional.Value = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        // "--name", "--name=value", "-x", "-xvalue".
        const bool isLong = arg[1] == '-';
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
            option = FindLong(options, name);
        } else {
            spelled = arg.substr(0, 2);
            option = FindShort(options, arg[1]);
            if (arg.size() > 2)
                attached = arg.substr(2);
        }
        if (!option) {
            read.push_back(Error(Joined({"unknown option ", Quoted(spelled)})));
            return read;
        }

        TArgument argument;
        argument.Kind = TArgument::TKind::Option;
        argument.Id = option->Id;
        argument.Name = std::string(spelled);
        if (option->TakesValue) {
            if (attached) {
                argument.Value = *attached;
            } else if (at + 1 < args.size()) {
                argument.Value = args[++at];
            } else {
                read.push_back(Error(Joined({"option ", Quoted(argument.Name), " needs a value"})));
                return read;
            }
        } else if (attached) {
            // No bundling of short flags: "-hx" is not "-h -x".
            read.push_back(
                isLong ? Error(Joined({"option ", Quoted(argument.Name), " takes no value"}))
                       : Error(Joined({"unknown option ", Quoted(arg)})));
            return read;
        }
        read.push_back(std::move(argument));
    }
    return read;
}

} // namespace ravelin
