// --all: from the offset to the end of the stream.

#include "tests/cli/WholeStream.h"

#include "tests/support/ChunkBuilder.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ravelin::test {
namespace {

TEST(WholeStreamAll, ListsFromTheOffsetToTheEndWhateverTheCount)
{
    const TTempFile file(Generated(6, 40'000));
    const std::string name = file.Name();
    struct TCase {
        std::vector<std::string> All;
        std::vector<std::string> Counted; // the same listing with a count
    };
    const std::vector<TCase> cases = {
        {{"--all", name}, {"-n", "100", name}},
        {{"--all", "-n", "2", name}, {"-n", "8", name}},
        {{"--all", "-n", "abc", name}, {"-n", "8", name}},
        {{"-o", "4", "--all", "--json", name}, {"-o", "4", "-n", "4", "--json", name}},
        {{"-o", "9", "--all", name}, {"-o", "9", name}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Joined(c.All));
        const TResult all = Dump(c.All);
        const TResult counted = Dump(c.Counted);
        EXPECT_EQ(all.ExitCode, 0) << all.Err;
        EXPECT_TRUE(all.Out == counted.Out);
    }
    // Without --all, the count still counts.
    const TResult two = Dump({"-n", "2", "--labels", name});
    EXPECT_EQ(std::count(two.Out.begin(), two.Out.end(), 'R'), 2);
}

} // namespace
} // namespace ravelin::test
