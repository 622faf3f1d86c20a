// Ctrl-C and SIGTERM while a read never returns, as a read of a hung
// network or FUSE file system does not: ravelin-dump writes what it has and
// ends with 128 + the signal at once, without waiting for the read. The read
// is held before it runs (HeldReads.h) and hears no signal; it is let go 8 s
// after the signal, so that a tool that waits for it ends late and fails the
// bound rather than hanging the test.

#include "tests/cli/WholeStream.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/HeldReads.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace ravelin::test {
namespace {

// The reads from chunk 8 on are held.
constexpr std::int64_t HeldChunk = 8;
constexpr std::int64_t HeldFrom = HeldChunk * 131'072;

// Far more than the tool's own grace of a quarter of a second, so that a
// loaded machine does not fail the test; far less than the 8 s a tool that
// waits for its read takes.
constexpr auto Bound = std::chrono::seconds(2);

// The first `lines` lines of text.
std::string FirstLines(const std::string& text, std::int64_t lines)
{
    std::size_t end = 0;
    for (std::int64_t line = 0; line < lines && end < text.size(); ++line)
        end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

// Each line of text, behind the prefix.
std::string Prefixed(const std::string& text, const std::string& prefix)
{
    std::string prefixed;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at) + 1;
        prefixed += prefix + text.substr(at, end - at);
        at = end;
    }
    return prefixed;
}

// The chunk a single file's --check verdict line says the walk stopped at;
// -1 when the output does not end with one.
std::int64_t StoppedAt(const std::string& out, const std::string& file)
{
    std::smatch match;
    if (!std::regex_search(out, match, std::regex(": stopped at chunk (\\d+)\n$")) ||
        !out.ends_with(file + match[0].str()))
        return -1;
    return std::stoll(match[1]);
}

// The summary of the first `chunks` chunks of a sound stream, said to be
// stopped there, as a stopped walk's summary says it.
std::string StoppedSummary(const std::string& file, std::int64_t chunks)
{
    std::string summary = Dump({"--summary", "--count", std::to_string(chunks), file}).Out;
    const auto records = summary.find("records   ");
    if (records == std::string::npos)
        return "no summary";
    summary.insert(records, "read      stopped at chunk " + std::to_string(chunks) +
                                ": the figures are of the part read\n");
    const auto problems = summary.find("\nproblems  none\n");
    if (problems == std::string::npos)
        return "problems found";
    summary.replace(problems, 16, "\nproblems  none in the part read\n");
    return summary;
}

TEST(Stop, AStopWinsOverAReadThatNeverReturns)
{
    // 64 empty chunks, each a zero-chunk: --check tells every chunk walked.
    const TTempFile zeros({}, "zeros.ty");
    ASSERT_EQ(::truncate(zeros.Name().c_str(), off_t{64} * 131'072), 0);
    const TTempFile sound(Generated(20), "sound.ty");
    const TTempFile small1(Generated(2), "a.ty");
    const TTempFile small2(Generated(3), "b.ty");
    const std::string z = zeros.Name();
    const std::string checked = Dump({"--check", z}).Out;

    struct TCase {
        std::string Name;
        std::vector<std::string> Args;
        bool Uring;
        // What the stopped run must have written.
        std::function<void(const std::string& out)> Check;
    };
    const std::vector<TCase> cases = {
        {"--check",
         {"--check", z},
         false,
         [&](const std::string& out) {
             EXPECT_EQ(out, FirstLines(checked, HeldChunk) + z + ": stopped at chunk 8\n");
         }},
        // The quick walk waits for its table reads in io_uring_enter, and
        // reads the rest of a zero chunk with pread: it is held in one or
        // the other, at chunk 8 at the latest.
        {"--check --quick",
         {"--check", "--quick", z},
         true,
         [&](const std::string& out) {
             const std::int64_t reached = StoppedAt(out, z);
             ASSERT_GE(reached, 0) << out;
             EXPECT_LE(reached, HeldChunk);
             EXPECT_EQ(out, FirstLines(checked, reached) + z + ": stopped at chunk " +
                                std::to_string(reached) + "\n");
         }},
        {"--summary",
         {"--summary", sound.Name()},
         false,
         [&](const std::string& out) { EXPECT_EQ(out, StoppedSummary(sound.Name(), HeldChunk)); }},
        // Two jobs: the large file first, held, the small ones walked ahead
        // of it by the other job. Each small one the stop did not come
        // before is put out after it, done or stopped in its turn, and has
        // its row; which of them that is, is the machine's to say.
        {"a shelf, two jobs",
         {"--check", "--summary", "--jobs", "2", z, small1.Name(), small2.Name()},
         false,
         [&](const std::string& out) {
             const std::string head =
                 Prefixed(FirstLines(checked, HeldChunk), z + ": ") + z + ": stopped at chunk 8\n";
             ASSERT_EQ(out.substr(0, head.size()), head);
             std::string rest = out.substr(head.size());
             const auto table =
                 rest.find("\n   chunks      duration     records  problems  file\n");
             ASSERT_NE(table, std::string::npos) << out;
             EXPECT_NE(rest.find("  " + z + ": stopped at chunk 8\n", table), std::string::npos);
             int files = 1;
             for (const std::string& name : {small1.Name(), small2.Name()}) {
                 if (!rest.starts_with(name + ": "))
                     break;
                 const std::size_t end = rest.find('\n');
                 const std::string verdict = rest.substr(name.size() + 2, end - name.size() - 2);
                 EXPECT_TRUE(verdict == "sound" || verdict.starts_with("stopped at chunk "))
                     << verdict;
                 std::string row = name;
                 if (verdict != "sound")
                     row += ": " + verdict;
                 row += "\n";
                 EXPECT_NE(rest.find("  " + row, table), std::string::npos) << out;
                 rest.erase(0, end + 1);
                 ++files;
             }
             EXPECT_TRUE(rest.starts_with("\n   chunks ")) << out;
             EXPECT_TRUE(out.ends_with("  total (" + std::to_string(files) +
                                       (files == 1 ? " file)\n" : " files)\n")))
                 << out;
         }},
        // One job: the file after the stopped one is never begun, and has
        // no row.
        {"a shelf, one job",
         {"--summary", "--jobs", "1", small1.Name(), z, small2.Name()},
         false,
         [&](const std::string& out) {
             EXPECT_TRUE(out.starts_with("   chunks      duration     records  problems  file\n"))
                 << out;
             EXPECT_NE(out.find("  " + small1.Name() + "\n"), std::string::npos) << out;
             EXPECT_NE(out.find("  " + z + ": stopped at chunk 8\n"), std::string::npos) << out;
             EXPECT_EQ(out.find(small2.Name()), std::string::npos) << out;
             EXPECT_TRUE(out.ends_with("  total (2 files)\n")) << out;
         }},
        {"the listing",
         {"--all", sound.Name()},
         false,
         [&](const std::string& out) {
             EXPECT_EQ(out, Dump({"--count", std::to_string(HeldChunk), sound.Name()}).Out);
         }},
    };
    for (const TCase& c : cases) {
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(c.Name + ", signal " + std::to_string(signal));
            const THeldStop stop =
                RunStoppedInHeldRead(RAVELIN_DUMP, TRun{c.Args}, {HeldFrom, c.Uring}, signal);
            ASSERT_TRUE(stop.Held) << stop.Result.Err;
            EXPECT_LT(stop.ExitedAfter, Bound) << stop.ExitedAfter.count() << " ms";
            EXPECT_EQ(stop.Result.ExitCode, 128 + signal);
            EXPECT_EQ(stop.Result.Err, "");
            c.Check(stop.Result.Out);
        }
    }
}

} // namespace
} // namespace ravelin::test
