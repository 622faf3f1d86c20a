// ravelin-dump's command line read as getopt_long reads one: combined short
// options, "=" or a separate value, "--", abbreviations; and -q as grep's.

#include "generator/AdversarialStreams.h"
#include "generator/StreamGenerator.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ravelin::test {
namespace {

TResult Dump(std::vector<std::string> args)
{
    return RunTool(RAVELIN_DUMP, TRun{std::move(args), TStdout::Pipe, {}});
}

struct TSpelling {
    std::vector<std::string> Args;
    // The same request spelled the long way, whose output it must give;
    // none for no output at all.
    std::vector<std::string> Same;
    int ExitCode;
};

// Runs in the folder of the streams, so that a name may start with "-".
class TInFolder {
public:
    explicit TInFolder(const std::filesystem::path& folder)
        : before_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    TInFolder(const TInFolder&) = delete;
    TInFolder& operator=(const TInFolder&) = delete;
    ~TInFolder() { std::filesystem::current_path(before_); }

private:
    std::filesystem::path before_;
};

TEST(OptionHabits, EverySpellingOfARequestGivesItsOutput)
{
    TStreamOptions options;
    options.MediaChunks = 3;
    const TTempFile sound(GenerateStream(options));
    const std::string file = sound.Name();
    const std::filesystem::path folder = sound.Path().parent_path();
    std::filesystem::copy_file(sound.Path(), folder / "-n1.ty");
    const TTempFile damaged(GenerateAdversarialStream(TAdversarialKind::CutInTable, 1));
    const std::string cut = damaged.Name();
    const TInFolder inFolder(folder);

    const std::vector<TSpelling> cases = {
        {{"-Hn2", "--json", file}, {"--with-filename", "--count", "2", "--json", file}, 0},
        {{"-n2", "-o1", file}, {"--count", "2", "--offset", "1", file}, 0},
        {{"--count=2", "--size=>100", file}, {"--count", "2", "--size", ">100", file}, 0},
        {{"--cou", "2", "--no-a", file}, {"--count", "2", "--no-audio", file}, 0},
        {{"--with", "--check", cut}, {"--with-filename", "--check", cut}, 3},
        // What follows an option that takes a value is its value.
        {{"-Hjn", "--check", cut}, {}, 2},
        // "--" ends the options: a name may start with a dash.
        {{"--labels", "--", "-n1.ty"}, {"--labels", "./-n1.ty"}, 0},
        {{"--labels", "-n1.ty"}, {"--labels", "--count", "1.ty"}, 2},
        {{"--", "-n1.ty", "x"}, {}, 2},
        // -q: nothing on standard output; the exit status tells.
        {{"-q", "--check", cut}, {}, 3},
        {{"-Hq", "--check", file, cut}, {}, 3},
        {{"-q", "--check", file}, {}, 0},
        {{"-q", "--summary", "--json", file}, {}, 0},
        {{"--quiet", "--all", file}, {}, 0},
    };
    for (const TSpelling& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        const TResult result = Dump(c.Args);
        EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Err;
        if (c.ExitCode != 2) {
            EXPECT_EQ(result.Err, "");
        }
        if (c.Same.empty()) {
            EXPECT_EQ(result.Out, "");
            continue;
        }
        const TResult reference = Dump(c.Same);
        EXPECT_EQ(reference.ExitCode, c.ExitCode) << reference.Err;
        EXPECT_EQ(result.Out, reference.Out);
    }
}

// -q leaves out standard output only: what went wrong still says so.
TEST(OptionHabits, QuietKeepsTheMessages)
{
    const TResult missing = Dump({"-q", "--check", "/nonexistent/stream.ty"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_EQ(missing.Out, "");
    EXPECT_NE(missing.Err.find("/nonexistent/stream.ty"), std::string::npos) << missing.Err;

    const TResult bad = Dump({"-qx", "/nonexistent/stream.ty"});
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_EQ(bad.Err.rfind("ravelin-dump: unknown option '-x'\n", 0), 0u) << bad.Err;
}

} // namespace
} // namespace ravelin::test
