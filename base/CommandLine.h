#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

// One option a command-line tool takes.
struct TOptionSpec {
    int Id;                // the tool's own name for the option
    char Short;            // 'n' for "-n"; '\0' for none
    std::string_view Long; // "count" for "--count"; empty for none
    bool TakesValue;
};

// A table entry whose Id is one of the tool's own enumerators.
template <typename TId>
constexpr TOptionSpec OptionSpec(TId id, char shortName, std::string_view longName,
                                 bool takesValue) noexcept
{
    return {static_cast<int>(id), shortName, longName, takesValue};
}

// An argument as ReadArguments found it.
struct TArgument {
    enum class TKind { Option, Positional, Error };
    TKind Kind = TKind::Positional;
    int Id = 0;             // Option: the Id of its entry in the option table
    std::string Name;       // Option: "-n" or "--count", as the messages spell it
    std::string_view Value; // Option: its value (empty for a flag); Positional: the argument
    std::string Error;      // Error: what was wrong, without the program name
};

// Reads the arguments after the program name, GNU style, in order. A value
// follows its option as the next argument, or directly ("-n3",
// "--count=3"), and is taken as it is even when it starts with "-"
// ("-o -5"). A long option may be shortened to any beginning that no other
// option shares ("--cou" for "--count"); a whole name always means its own
// option. Anything else that does not start with "-", "-" alone, and
// everything after "--" are positional arguments. Short options are not
// bundled: "-hx" for a flag -h is an unknown option. At the first argument
// that is wrong, the list ends with an Error: "unknown option '--x'",
// "option '--no' is ambiguous; possibilities: '--no-audio' '--no-video'",
// "option '--count' needs a value", "option '--labels' takes no value".
//
// Values and positional arguments are views into args.
std::vector<TArgument> ReadArguments(std::span<const std::string_view> args,
                                     std::span<const TOptionSpec> options);

// "'text'": how messages quote an argument.
std::string Quoted(std::string_view text);

} // namespace ravelin
