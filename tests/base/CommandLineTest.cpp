#include "base/CommandLine.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace ravelin {
namespace {

constexpr std::array<TOptionSpec, 8> Options{{
    {1, 'n', "count", "N", ""},
    {2, '\0', "labels", "", ""},
    {3, 'h', "help", "", ""},
    {4, 'o', "offset", "N", ""},
    {5, '\0', "no-audio", "", ""},
    {6, '\0', "no-video", "", ""},
    {7, '\0', "json", "", ""},
    {8, 'H', "json-lines", "", ""},
}};

// The arguments as one line: "1 --count=3" for an option (its Id, name and
// value), "'FILE'" for a positional argument, "error: ..." for the error.
std::string Described(const std::vector<std::string_view>& args)
{
    std::string text;
    for (const TArgument& argument : ReadArguments(args, Options)) {
        if (!text.empty())
            text += " | ";
        switch (argument.Kind) {
        case TArgument::TKind::Option:
            text += std::to_string(argument.Id) + " " + argument.Name + "=";
            text += argument.Value;
            break;
        case TArgument::TKind::Positional: text += Quoted(argument.Value); break;
        case TArgument::TKind::Error: text += "error: " + argument.Error; break;
        }
    }
    return text;
}

struct TCase {
    std::vector<std::string_view> Args;
    std::string Read;
};

TEST(CommandLine, ReadsOptionsValuesAndPositionalArguments)
{
    const std::vector<TCase> cases = {
        {{}, ""},
        {{"--count=3"}, "1 --count=3"},
        {{"--count", "3"}, "1 --count=3"},
        {{"-n3"}, "1 -n=3"},
        {{"-n", "3"}, "1 -n=3"},
        {{"--count="}, "1 --count="},
        {{"--count=a=b"}, "1 --count=a=b"},
        {{"--labels", "--help"}, "2 --labels= | 3 --help="},
        // A value is taken as it is, dashes and all.
        {{"-o", "-5"}, "4 -o=-5"},
        {{"--offset", "--labels"}, "4 --offset=--labels"},
        {{"-n-1", "-o--"}, "1 -n=-1 | 4 -o=--"},
        {{"FILE", "--labels", "other"}, "'FILE' | 2 --labels= | 'other'"},
        {{"-", ""}, "'-' | ''"},
        // "--" ends the options, and only its first appearance does.
        {{"--", "--labels", "-n", "--"}, "'--labels' | '-n' | '--'"},
        {{"--labels", "--", "-"}, "2 --labels= | '-'"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        EXPECT_EQ(Described(c.Args), c.Read);
    }
}

TEST(CommandLine, StopsAtTheFirstWrongArgument)
{
    const std::vector<TCase> cases = {
        {{"--bogus", "--labels"}, "error: unknown option '--bogus'"},
        {{"--labels", "--bogus=1"}, "2 --labels= | error: unknown option '--bogus'"},
        {{"--=3"}, "error: unknown option '--'"},
        {{"-x"}, "error: unknown option '-x'"},
        {{"-x5", "FILE"}, "error: unknown option '-x'"},
        {{"-hx"}, "3 -h= | error: unknown option '-x'"},
        {{"-Hn"}, "8 -H= | error: option '-n' needs a value"},
        {{"FILE", "-n"}, "'FILE' | error: option '-n' needs a value"},
        {{"--count"}, "error: option '--count' needs a value"},
        {{"--labels=yes", "FILE"}, "error: option '--labels' takes no value"},
        {{"--labels="}, "error: option '--labels' takes no value"},
        // What an option means is the tool's business: the reading goes on.
        {{"--help", "--bogus"}, "3 --help= | error: unknown option '--bogus'"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        EXPECT_EQ(Described(c.Args), c.Read);
    }
}

// POSIX's guideline 5, as getopt takes it: flags behind one dash, the last
// of them perhaps one that takes a value.
TEST(CommandLine, CombinesShortOptions)
{
    const std::vector<TCase> cases = {
        {{"-Hh"}, "8 -H= | 3 -h="},
        {{"-hH", "FILE"}, "3 -h= | 8 -H= | 'FILE'"},
        {{"-Hn3"}, "8 -H= | 1 -n=3"},
        {{"-Hn", "3"}, "8 -H= | 1 -n=3"},
        // What follows an option that takes a value is its value, dashes and
        // letters of other options included.
        {{"-nH"}, "1 -n=H"},
        {{"-Ho-5"}, "8 -H= | 4 -o=-5"},
        {{"-HH"}, "8 -H= | 8 -H="},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        EXPECT_EQ(Described(c.Args), c.Read);
    }
}

TEST(CommandLine, WritesChoicesAsAList)
{
    constexpr std::array<std::string_view, 3> three{"auto", "always", "never"};
    EXPECT_EQ(ChoiceList(three), "auto, always or never");
    EXPECT_EQ(ChoiceList(std::span(three).first(2)), "auto or always");
    EXPECT_EQ(ChoiceList(std::span(three).first(1)), "auto");
}

TEST(CommandLine, TakesUnambiguousBeginningsOfLongNames)
{
    const std::vector<TCase> cases = {
        {{"--cou", "3"}, "1 --count=3"},
        {{"--c=3"}, "1 --count=3"},
        {{"--o", "-5"}, "4 --offset=-5"},
        {{"--lab", "--no-v"}, "2 --labels= | 6 --no-video="},
        // A whole name is never ambiguous, even where it begins another.
        {{"--json", "--json-"}, "7 --json= | 8 --json-lines="},
        {{"--js"}, "error: option '--js' is ambiguous; possibilities: '--json' '--json-lines'"},
        {{"--no", "--labels"},
         "error: option '--no' is ambiguous; possibilities: '--no-audio' '--no-video'"},
        {{"--no=1"}, "error: option '--no' is ambiguous; possibilities: '--no-audio' '--no-video'"},
        {{"--no-x"}, "error: unknown option '--no-x'"},
        {{"--counts", "3"}, "error: unknown option '--counts'"},
        // Errors about the option name it in full.
        {{"--lab=yes"}, "error: option '--labels' takes no value"},
        {{"--cou"}, "error: option '--count' needs a value"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        EXPECT_EQ(Described(c.Args), c.Read);
    }
}

} // namespace
} // namespace ravelin
