// The three programs' help and version in one layout, and the manual pages
// help2man makes of them reading each option's heading as the option alone.

#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace ravelin::test {
namespace {

struct TProgram {
    std::string Name;
    std::string Path;
};

std::vector<TProgram> Programs()
{
    std::vector<TProgram> programs{{"ravelin-dump", RAVELIN_DUMP},
                                   {"ravelin-genstream", RAVELIN_GENSTREAM}};
#ifdef RAVELIN_WINDOW
    programs.push_back({"ravelin", RAVELIN_WINDOW});
#endif
    return programs;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Without a display, and with a platform that would need one: none of
// them may start one for its help or version.
TResult RunWithoutDisplay(const TProgram& program, std::vector<std::string> args,
                          TStdout output = TStdout::Pipe)
{
    return RunTool(program.Path,
                   TRun{std::move(args),
                        output,
                        {{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"QT_QPA_PLATFORM", "xcb"}}});
}

TEST(HelpLayout, EveryProgramsHelpIsLaidOutAlike)
{
    for (const TProgram& program : Programs()) {
        SCOPED_TRACE(program.Name);
        const TResult help = RunWithoutDisplay(program, {"--help"});
        ASSERT_EQ(help.ExitCode, 0) << help.Err;
        EXPECT_EQ(help.Err, "");
        const std::vector<std::string> lines = Lines(help.Out);
        ASSERT_GT(lines.size(), 6u);
        EXPECT_EQ(lines[0].rfind("Usage: " + program.Name + " [OPTION]... ", 0), 0u) << lines[0];
        // Usage lines, then the purpose: one line that is none of them.
        std::size_t at = 1;
        while (at < lines.size() && lines[at].starts_with("  or:  " + program.Name + " "))
            ++at;
        ASSERT_LT(at + 1, lines.size());
        EXPECT_FALSE(lines[at].empty());
        EXPECT_TRUE(lines[at + 1].empty() || lines[at + 1] == "Options:") << lines[at + 1];
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), 79u) << line;

        // Every option's text begins in one column, two spaces at least
        // after its heading, or on the next line at that column.
        const std::regex heading(
            R"(^  (-[A-Za-z0-9](, --[a-z0-9-]+)?|    --[a-z0-9-]+)( [A-Z]+)?)");
        bool inOptions = false;
        int options = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == "Options:") {
                inOptions = true;
                continue;
            }
            if (!inOptions)
                continue;
            if (lines[i].empty())
                break;
            std::smatch match;
            if (!std::regex_search(lines[i], match, heading))
                continue;
            ++options;
            const std::string rest = lines[i].substr(static_cast<std::size_t>(match.length()));
            if (rest.empty()) {
                ASSERT_LT(i + 1, lines.size());
                EXPECT_EQ(lines[i + 1].find_first_not_of(' '), 24u) << lines[i + 1];
            } else {
                EXPECT_EQ(static_cast<std::size_t>(match.length()) + rest.find_first_not_of(' '),
                          24u)
                    << lines[i];
            }
        }
        EXPECT_GT(options, 1);
        EXPECT_NE(help.Out.find("\nExit status:\n  0    "), std::string::npos);
        EXPECT_EQ(lines.back(), "Report bugs to <" RAVELIN_BUG_REPORTS ">; the whole manual: man " +
                                    program.Name);
    }
}

TEST(HelpLayout, VersionsAreInTheGnuForm)
{
    for (const TProgram& program : Programs()) {
        SCOPED_TRACE(program.Name);
        const TResult version = RunWithoutDisplay(program, {"--version"});
        ASSERT_EQ(version.ExitCode, 0) << version.Err;
        const std::vector<std::string> lines = Lines(version.Out);
        ASSERT_EQ(lines.size(), 5u) << version.Out;
        EXPECT_EQ(lines[0], program.Name + " (Ravelin) " RAVELIN_VERSION);
        EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(Copyright \(C\) [0-9]{4} .+)")))
            << lines[1];
        EXPECT_EQ(lines[2].rfind("License MIT: <", 0), 0u) << lines[2];
        // The version, like the help, takes no display and no other option.
        const TResult refused = RunWithoutDisplay(program, {"-V"});
        EXPECT_EQ(refused.ExitCode, 2);
        EXPECT_EQ(refused.Err.rfind(program.Name + ": unknown option '-V'\nUsage: ", 0), 0u)
            << refused.Err;
    }
}

// Help and version that cannot be written say why, as coreutils does, in
// every program.
TEST(HelpLayout, AFailedWriteOfTheHelpOrVersionIsSaid)
{
    for (const TProgram& program : Programs())
        for (const char* option : {"--help", "--version"}) {
            SCOPED_TRACE(program.Name + " " + option);
            const TResult full = RunWithoutDisplay(program, {option}, TStdout::DevFull);
            EXPECT_EQ(full.ExitCode, 1);
            EXPECT_EQ(full.Err, program.Name + ": write error: No space left on device\n");
        }
}

// help2man makes an entry of each option whose heading, the line after .TP,
// is the option and its value's name alone, not the first words of its text.
TEST(HelpLayout, ManualPagesHeadEachOptionWithTheOptionAlone)
{
    const std::regex alone(
        R"(^(\\fB\\-[A-Za-z0-9]\\fR(, )?)?(\\fB\\-\\-[a-z0-9\\-]+\\fR)?( [A-Z]+)?$)");
    for (const TProgram& program : Programs()) {
        SCOPED_TRACE(program.Name);
        std::ifstream in(std::string(RAVELIN_MAN_DIR) + "/" + program.Name + ".1");
        ASSERT_TRUE(in) << program.Name << ".1";
        std::string line;
        bool inOptions = false;
        int headings = 0;
        while (std::getline(in, line)) {
            if (line.starts_with(".SH"))
                inOptions = line == ".SH OPTIONS";
            if (!inOptions || line != ".TP" || !std::getline(in, line))
                continue;
            ++headings;
            EXPECT_TRUE(std::regex_match(line, alone)) << line;
        }
        EXPECT_GT(headings, 1);
    }
}

} // namespace
} // namespace ravelin::test
