#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

// One option a command-line tool takes, with what its help and its shell
// completions say of it: the one table each tool's options are written in.
struct TOptionSpec {
    int Id;                // the tool's own name for the option
    char Short;            // 'n' for "-n"; '\0' for none
    std::string_view Long; // "count" for "--count"; empty for none
    // The value's name in the help ("N", "FILE"); empty for an option that
    // takes none. A value named FILE completes as a file name.
    std::string_view Value;
    // What it does, one paragraph, which the help wraps; "{choices}" stands
    // for the list of Choices ("auto, always or never").
    std::string_view Help;
    // The values it takes when they are a fixed few, for the help and the
    // completions.
    std::span<const std::string_view> Choices = {};

    constexpr bool TakesValue() const noexcept { return !Value.empty(); }
};

// A table entry whose Id is one of the tool's own enumerators.
template <typename TId>
constexpr TOptionSpec OptionSpec(TId id, char shortName, std::string_view longName,
                                 std::string_view value, std::string_view help,
                                 std::span<const std::string_view> choices = {}) noexcept
{
    return {static_cast<int>(id), shortName, longName, value, help, choices};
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

// Reads the arguments after the program name in order, as glibc's
// getopt_long does with permutation. A value follows its option as the next
// argument, or directly ("-n3", "--count=3"), and is taken as it is even
// when it starts with "-" ("-o -5"). Short options combine: "-Hq" is "-H
// -q", and "-Hn3" is "-H -n 3" (what follows an option that takes a value is
// its value). A long option may be shortened to any beginning that no other
// option shares ("--cou" for "--count"); a whole name always means its own
// option. Anything else that does not start with "-", "-" alone, and
// everything after "--" are positional arguments. At the first argument
// that is wrong, the list ends with an Error: "unknown option '--x'",
// "unknown option '-x'" (of "-Hx" too), "option '--no' is ambiguous;
// possibilities: '--no-audio' '--no-video'", "option '--count' needs a
// value", "option '--labels' takes no value".
//
// Values and positional arguments are views into args.
std::vector<TArgument> ReadArguments(std::span<const std::string_view> args,
                                     std::span<const TOptionSpec> options);

// "'text'": how messages quote an argument.
std::string Quoted(std::string_view text);

// "a, b or c": a list of choices as the help and the messages write it.
std::string ChoiceList(std::span<const std::string_view> choices);

} // namespace ravelin
