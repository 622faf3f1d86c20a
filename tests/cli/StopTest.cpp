// Ctrl-C and SIGTERM in the middle of a walk: the file walked is called
// stopped, at the chunk the walk reached, and the summary says its figures
// are of the part read, whether the stream came from a regular file or a
// FIFO. The exit status stays 128 + the signal.

#include "generator/StreamGenerator.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/JsonReader.h"
#include "tests/support/RunTool.h"
#include "tests/support/StopMidWalk.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace ravelin::test {
namespace {

// The chunk a stopped walk reached, as the mode tells it; -1 when it does
// not say it stopped.
std::int64_t ChunkReached(const std::string& mode, const std::string& out)
{
    std::smatch match;
    if (mode == "--check" &&
        std::regex_search(out, match, std::regex(": stopped at chunk (\\d+)\n$")))
        return std::stoll(match[1]);
    if (mode == "--summary" &&
        std::regex_search(out, match,
                          std::regex("\nread      stopped at chunk (\\d+): the figures are of "
                                     "the part read\n")))
        return std::stoll(match[1]);
    if (mode == "--json") {
        const auto objects = ParseJsonLines(out);
        if (objects.size() == 1 && objects[0].contains("stopped") &&
            std::get<bool>(objects[0].at("stopped")))
            return objects[0].at("chunks").Integer();
    }
    return -1;
}

std::vector<std::string> Args(const std::string& mode, const std::string& file)
{
    if (mode == "--check")
        return {"--check", "-H", file};
    if (mode == "--json")
        return {"--summary", "--json", file};
    return {"--summary", file};
}

TEST(Stop, AStoppedWalkIsCalledStopped)
{
    // 8 GiB of empty chunks, each a zero-chunk: read to its end, a walk takes
    // far longer than the 64 MiB after which it is stopped.
    constexpr std::int64_t Chunks = 65'536;
    const TTempFile sparse({});
    if (::truncate(sparse.Name().c_str(), static_cast<off_t>(Chunks * 131'072)) != 0)
        GTEST_SKIP() << "this file system cannot hold an 8 GiB sparse file";
    TStreamOptions options;
    options.MediaChunks = 2;
    const std::vector<std::uint8_t> stream = GenerateStream(options); // 3 chunks
    const std::string fifo = (sparse.Path().parent_path() / "live.ty").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    for (const int signal : {SIGINT, SIGTERM}) {
        for (const std::string mode : {"--check", "--summary", "--json"}) {
            SCOPED_TRACE(mode + " " + std::to_string(signal));
            const TResult file = RunStoppedAfterReading(
                RAVELIN_DUMP, TRun{Args(mode, sparse.Name()), TStdout::Pipe, {}}, 64 << 20, signal);
            EXPECT_EQ(file.ExitCode, 128 + signal);
            EXPECT_EQ(file.Err, "");
            const std::int64_t reached = ChunkReached(mode, file.Out);
            EXPECT_GT(reached, 0) << file.Out.substr(file.Out.size() -
                                                     std::min<std::size_t>(file.Out.size(), 300));
            EXPECT_LT(reached, Chunks);
            if (mode == "--check") {
                // Each chunk walked told its problem before the stop.
                const auto lines = std::count(file.Out.begin(), file.Out.end(), '\n');
                EXPECT_EQ(lines, reached + 1);
            }

            const TResult piped = RunStoppedOnHeldFifo(
                RAVELIN_DUMP, fifo, stream, TRun{Args(mode, fifo), TStdout::Pipe, {}}, signal);
            EXPECT_EQ(piped.ExitCode, 128 + signal);
            EXPECT_EQ(piped.Err, "");
            EXPECT_EQ(ChunkReached(mode, piped.Out), 3) << piped.Out;
            if (mode == "--check") {
                EXPECT_EQ(piped.Out, fifo + ": stopped at chunk 3\n");
            }
        }
    }
}

} // namespace
} // namespace ravelin::test
