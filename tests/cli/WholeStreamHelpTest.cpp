// ravelin-dump --help: the options and the exit statuses.

#include "tests/cli/WholeStream.h"

#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace ravelin::test
