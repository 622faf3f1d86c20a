// ravelin-dump --help: the options and the exit statuses, as the manual page
// and the README give them too.

#include "tests/cli/WholeStream.h"

#include "analysis/Verdict.h"
#include "packaging/Markdown.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace ravelin::test {
namespace {

TEST(WholeStreamHelp, DocumentsTheOptionsAndExitStatus3)
{
    const TResult help = Dump({"--help"});
    ASSERT_EQ(help.ExitCode, 0);
    for (const char* text : {"      --all ", "      --check ", "      --summary ", "FILE \"-\" is",
                             "  3    --check reported problems", "man ravelin-dump"})
        EXPECT_NE(help.Out.find(text), std::string::npos) << text;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << path;
    return text.str();
}

// The words of a text one space apart, however it was wrapped.
std::string Words(const std::string& text)
{
    std::istringstream in(text);
    std::string words;
    for (std::string word; in >> word;)
        words += (words.empty() ? "" : " ") + word;
    return words;
}

// The help's exit statuses: "  1    FILE could not ..." and the lines
// under it, by status.
std::map<std::string, std::string> HelpStatuses(const std::string& help)
{
    std::map<std::string, std::string> statuses;
    std::istringstream in(help.substr(help.find("\nExit status:\n") + 14));
    std::string status;
    for (std::string line; std::getline(in, line) && line.starts_with("  ");) {
        if (line[2] != ' ')
            status = line.substr(2, line.find(' ', 2) - 2);
        statuses[status] += line.substr(7) + "\n";
    }
    return statuses;
}

// The manual page's EXIT STATUS items: ".TP", the status, its text in roff.
std::map<std::string, std::string> ManualStatuses(const std::string& page)
{
    std::map<std::string, std::string> statuses;
    const auto start = page.find(".SH \"EXIT STATUS\"\n");
    EXPECT_NE(start, std::string::npos);
    std::istringstream in(page.substr(start + 18));
    std::string status;
    for (std::string line; std::getline(in, line) && !line.starts_with(".SH");) {
        if (line == ".TP") {
            std::getline(in, status);
            continue;
        }
        std::string text;
        for (std::size_t at = 0; at < line.size(); ++at) {
            if (line.compare(at, 3, "\\fB") == 0 || line.compare(at, 3, "\\fR") == 0)
                at += 2;
            else if (line.compare(at, 2, "\\-") == 0)
                text += line[++at];
            else
                text += line[at];
        }
        statuses[status] += text + "\n";
    }
    return statuses;
}

// A file that shrank under a walk exits as a failed read does, in every
// mode; the help, the manual page made of it and the README's table of
// exit statuses say so at the status the code gives, and not at 3.
TEST(WholeStreamHelp, AShrinkExitsWhereTheHelpTheManualAndTheReadmeSay)
{
    TVerdict shrank;
    shrank.Kind = TVerdictKind::Damaged;
    shrank.Problems[static_cast<std::size_t>(TProblemKind::FileShrank)] = 1;
    const int status = VerdictExitStatus(shrank, true);
    ASSERT_EQ(VerdictExitStatus(shrank, false), status);
    const std::string code = std::to_string(status);

    const TResult help = Dump({"--help"});
    ASSERT_EQ(help.ExitCode, 0);
    const auto helpStatuses = HelpStatuses(help.Out);
    ASSERT_TRUE(helpStatuses.contains(code)) << help.Out;
    EXPECT_NE(Words(helpStatuses.at(code)).find("a file that shrank while it was read"),
              std::string::npos)
        << helpStatuses.at(code);
    EXPECT_EQ(helpStatuses.at("3").find("shrank"), std::string::npos);

    const auto manualStatuses = ManualStatuses(FileText(RAVELIN_MAN_DIR "/ravelin-dump.1"));
    ASSERT_TRUE(manualStatuses.contains(code));
    EXPECT_EQ(Words(manualStatuses.at(code)), Words(helpStatuses.at(code)));

    const auto rows = MarkdownTable(FileText(RAVELIN_README), "| exit status | meaning |");
    ASSERT_TRUE(rows);
    std::map<std::string, std::string> readmeStatuses;
    for (const TMarkdownRow& row : *rows)
        readmeStatuses[row.at(0)] = row.at(1);
    ASSERT_TRUE(readmeStatuses.contains(code));
    EXPECT_NE(
        readmeStatuses.at(code).find("`ravelin-dump: read error: NAME: the file shrank from "),
        std::string::npos)
        << readmeStatuses.at(code);
    EXPECT_NE(readmeStatuses.at(code).find("in the listing, `--check` and `--summary` alike"),
              std::string::npos)
        << readmeStatuses.at(code);
    EXPECT_EQ(readmeStatuses.at("3").find("shrank"), std::string::npos);
}

} // namespace
} // namespace ravelin::test
