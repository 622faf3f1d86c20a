// Inputs a reader meets in the wild, through ravelin-dump end to end: each
// ends in a clear listing or message and a documented exit status, never a
// crash or a hang.

#include "generator/StreamGenerator.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/ExampleChunk.h"
#include "tests/support/JsonReader.h"
#include "tests/support/RunTool.h"
#include "tests/support/StopMidWalk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelin::test {
namespace {

TResult Dump(std::vector<std::string> args)
{
    return RunTool(RAVELIN_DUMP, TRun{std::move(args), TStdout::Pipe, {}});
}

std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t fill = 0)
{
    return std::vector<std::uint8_t>(count, fill);
}

// The example chunk's two records and its separator, as ravelin-dump lists them.
const std::string ExampleListing =
    "00 01 23 E0  00 00 00 00  00 00 00 00  00 00 00 00  size=00012 (video) | "
    "00 00 00  10 11 12 13  14 15 16 17  18 19 1A 1B  1C 1D 1E 1F \n"
    "00 00 C3 C0  AA BB CC DD  00 00 00 00  00 00 00 00  size=0000C (aud-P) | "
    "1F 20 21  40 41 42 43  44 45 46 47  48 49 4A 4B  80 81 82 83 \n"
    " \n";

TEST(CliHostileInput, ShortAndOddFilesListWhatTheyHold)
{
    auto example = ExampleRecordsChunk();
    auto onePast = example;
    onePast.push_back(0x7F);
    std::vector<std::uint8_t> fourBytes{0x01, 0x00, 0x00, 0x00}; // one record, no room for it

    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        std::vector<std::string> Args;
        std::string Out;
        std::string Err = "";
    };
    const std::vector<TCase> cases = {
        {"empty", {}, {}, ""},
        {"1 byte", Bytes(1, 5), {}, ""},
        {"2 bytes", Bytes(2, 5), {}, ""},
        {"3 bytes", Bytes(3, 5), {}, ""},
        // A count and first bytes but no whole header: the chunk shows, no record.
        {"4 bytes", fourBytes, {}, " \n"},
        {"5 bytes", Bytes(5, 0), {}, " \n"},
        {"exactly one chunk, two asked", example, {"-n", "2"}, ExampleListing},
        {"one byte past a chunk, two asked", onePast, {"-n", "2"}, ExampleListing},
        {"an offset far past the end",
         example,
         {"-o", "2147483647"},
         "",
         "ravelin-dump: chunk 2147483647 is past the end: the file holds 1 chunk.\n"},

        {"the lowest offset counts as 0", example, {"-o", "-2147483647"}, ExampleListing},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTempFile file(c.Bytes);
        std::vector<std::string> args = c.Args;
        args.push_back(file.Name());
        const TResult result = Dump(args);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_EQ(result.Out, c.Out);
        EXPECT_EQ(result.Err, c.Err);
    }
}

TEST(CliHostileInput, DevicesDirectoriesAndNames)
{
    const TTempFile example(ExampleRecordsChunk());
    const std::string folder = example.Path().parent_path().string();
    const std::string longName = folder + "/" + std::string(5000, 'n') + ".ty";
    const TTempFile odd(ExampleRecordsChunk(), "\xFF\xFE odd name.ty"); // not UTF-8
    const TTempFile dashed(ExampleRecordsChunk(), "-n");

    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        int Exit;
        std::string Out;
        std::string ErrStart; // what standard error begins with
    };
    const std::vector<TCase> cases = {
        {"/dev/null", {"/dev/null"}, 0, "", ""},
        {"/dev/zero, three chunks", {"-n", "3", "/dev/zero"}, 0, " \n \n \n", ""},
        {"a directory",
         {folder},
         1,
         "",
         "ravelin-dump: Failed to open input file " + folder + ": Is a directory\n"},
        {"a 5,000-character name",
         {longName},
         1,
         "",
         "ravelin-dump: Failed to open input file " + longName + ": File name too long\n"},
        {"a name that is not UTF-8", {odd.Name()}, 0, ExampleListing, ""},
        {"a name starting with a dash, after --",
         {"--", dashed.Path().filename().string()},
         0,
         ExampleListing,
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The dashed name is given relative to its folder.
        const auto previous = std::filesystem::current_path();
        std::filesystem::current_path(dashed.Path().parent_path());
        const TResult result = Dump(c.Args);
        std::filesystem::current_path(previous);
        EXPECT_EQ(result.ExitCode, c.Exit) << result.Err;
        EXPECT_EQ(result.Out, c.Out);
        EXPECT_EQ(result.Err.substr(0, c.ErrStart.size()), c.ErrStart);
        if (c.ErrStart.empty()) {
            EXPECT_EQ(result.Err, "");
        }
    }
}

// A sparse file past 4 GiB: offsets whose byte positions leave 32 bits.
TEST(CliHostileInput, SparseFilePastFourGibibytes)
{
    const TTempFile file({});
    constexpr std::uint64_t Chunks = 40'960; // 5 GiB
    {
        std::ofstream out(file.Path(), std::ios::binary);
        const auto chunk = ExampleRecordsChunk();
        out.seekp(static_cast<std::streamoff>((Chunks - 1) * chunk.size()));
        out.write(reinterpret_cast<const char*>(chunk.data()),
                  static_cast<std::streamsize>(chunk.size()));
    }
    if (::truncate(file.Name().c_str(), static_cast<off_t>(Chunks * 131'072)) != 0)
        GTEST_SKIP() << "this file system cannot hold a 5 GiB sparse file";

    struct TCase {
        std::string Offset;
        std::string Count;
        std::string Out;
    };
    const std::vector<TCase> cases = {
        {"40959", "1", ExampleListing},         // the last chunk, at 5 GiB - 128 KiB
        {"40958", "3", " \n" + ExampleListing}, // a hole, then the last chunk, then the end
        {"40960", "1", ""},                     // just past the end
        {"536870912", "1", ""},                 // 2^29 chunks: 2^46 bytes
        {"2147483647", "2", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Offset);
        const TResult result = Dump({"-o", c.Offset, "-n", c.Count, file.Name()});
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_EQ(result.Out, c.Out);
    }
}

// Standard output that cannot be written says why; only a closed pipe is
// quiet (CliOutput.ClosedPipeEndsQuietly).
TEST(CliHostileInput, OutputFailuresAreReported)
{
    const TTempFile file(ExampleRecordsChunk());
    struct TCase {
        std::vector<std::string> Args;
        TStdout Output;
        std::string Err;
    };
    const std::string full = "ravelin-dump: write error: No space left on device\n";
    const std::string closed = "ravelin-dump: write error: Bad file descriptor\n";
    const std::vector<TCase> cases = {
        {{file.Name()}, TStdout::DevFull, full},
        {{"--json", file.Name()}, TStdout::DevFull, full},
        // The example's aud-P record has no PES header: a problem to print.
        {{"--check", file.Name()}, TStdout::DevFull, full},
        {{"--summary", file.Name()}, TStdout::DevFull, full},
        {{"--help"}, TStdout::DevFull, full},
        {{"--version"}, TStdout::DevFull, full},
        {{file.Name()}, TStdout::Closed, closed},
        {{"--version"}, TStdout::Closed, closed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args.front() + (c.Output == TStdout::Closed ? " closed" : " full"));
        const TResult result = RunTool(RAVELIN_DUMP, TRun{c.Args, c.Output, {}});
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Err, c.Err);
    }
}

// A name or value with a line break or an escape sequence in it is shown,
// not obeyed: every message stays one line of plain text.
TEST(CliHostileInput, NamesAndValuesAreQuoted)
{
    struct TCase {
        std::vector<std::string> Args;
        int Exit;
        std::string Err;
    };
    const std::vector<TCase> cases = {
        {{"/nonexistent/nl\nname.ty"},
         1,
         "ravelin-dump: Failed to open input file $'/nonexistent/nl\\nname.ty': No such file or "
         "directory\n"},
        {{"/nonexistent/\x1b[31mred's.ty"},
         1,
         "ravelin-dump: Failed to open input file $'/nonexistent/\\033[31mred\\'s.ty': No such "
         "file or directory\n"},
        {{"-n", "\x1b[31m", "/dev/null"},
         2,
         "ravelin-dump: '\\033[31m' is not a valid integer value for '--count'\n"},
        {{"--color", "a\rb", "/dev/null"},
         2,
         "ravelin-dump: invalid value 'a\\rb' for '--color': auto, always or never\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args.front());
        const TResult result = Dump(c.Args);
        EXPECT_EQ(result.ExitCode, c.Exit);
        // The usage hint may follow a usage error.
        EXPECT_EQ(result.Err.substr(0, c.Err.size()), c.Err);
        EXPECT_EQ(result.Err.find('\x1b'), std::string::npos);
    }
}

// /proc files say they are empty and still hold data: they are read to
// their real end, as a pipe is.
TEST(CliHostileInput, AFileThatSaysItIsEmptyIsReadAsAStream)
{
    const TResult result = Dump({"--json", "/proc/self/maps"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const auto objects = ParseJsonLines(result.Out);
    ASSERT_FALSE(objects.empty());
    const std::int64_t delivered = objects.front().at("delivered").Integer();
    EXPECT_GT(delivered, 0);
    EXPECT_LT(delivered, 131'072);
}

// A recording changed while it is listed: truncated, grown or removed. The
// program is caught waiting on its first output, a few chunks into a
// 300-chunk file, and the file is changed then. The listing goes on from
// the file as it now is, and ends clearly: a file cut shorter than it was
// says so, as a failed read does.
TEST(CliHostileInput, FileChangedDuringTheRun)
{
    TStreamOptions options;
    options.Seed = 11;
    options.MediaChunks = 300;
    options.MasterChunk = false;
    const std::vector<std::uint8_t> stream = GenerateStream(options);
    const auto firstChunks = [&](std::size_t chunks) {
        return std::vector<std::uint8_t>(
            stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(chunks * 131'072));
    };
    const auto listing = [](const TTempFile& file) {
        const TResult result = Dump({"--all", file.Name()});
        EXPECT_EQ(result.ExitCode, 0);
        return result.Out;
    };
    const TTempFile first100(firstChunks(100));
    const TTempFile whole(stream);
    const TTempFile doubled(Concat({stream, stream}));
    const std::string full = listing(whole);
    ASSERT_GT(full.size(), std::size_t{2} << 20) << "the output must outgrow the program's buffer";

    struct TCase {
        const char* Name;
        std::function<void(const std::filesystem::path&)> Change;
        std::string Expected;
        bool Shrank = false; // said on standard error, with exit status 1
    };
    const std::vector<TCase> cases = {
        {"truncated to 100 chunks",
         [](const std::filesystem::path& path) {
             std::filesystem::resize_file(path, std::uintmax_t{100} * 131'072);
         },
         listing(first100), true},
        {"grown to twice its length",
         [&](const std::filesystem::path& path) {
             std::ofstream out(path, std::ios::binary | std::ios::app);
             out.write(reinterpret_cast<const char*>(stream.data()),
                       static_cast<std::streamsize>(stream.size()));
         },
         listing(doubled)},
        {"removed", [](const std::filesystem::path& path) { std::filesystem::remove(path); }, full},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTempFile file(stream);
        TRun run{{"--all", file.Name()}, TStdout::Pipe, {}};
        run.AfterFirstOutput = [&] { c.Change(file.Path()); };
        const TResult result = RunTool(RAVELIN_DUMP, run);
        EXPECT_EQ(result.ExitCode, c.Shrank ? 1 : 0) << result.Err;
        EXPECT_EQ(result.Err, c.Shrank ? "ravelin-dump: read error: " + file.Name() +
                                             ": the file shrank from 39321600 to 13107200 "
                                             "bytes while it was read\n"
                                       : "");
        EXPECT_EQ(result.Out.size(), c.Expected.size());
        EXPECT_TRUE(result.Out == c.Expected);
    }
}

// A file cut under a walk was not read as far as asked, as after a failed
// read: every mode exits 1 and says so on standard error in the listing's
// words, the walks in their output too. 8 GiB of zero chunks, cut to 16 MiB
// once 64 MiB were read: long before the walk would have ended.
TEST(CliHostileInput, AFileThatShrankIsAFailedReadInEveryMode)
{
    const TTempFile file({});
    const std::vector<std::vector<std::string>> modes = {
        {"--all"},
        {"--all", "--json"},
        {"--check"},
        {"--check", "--json"},
        {"--check", "--quick"},
        {"--check", "--quick", "--json"},
        {"--summary"},
        {"--summary", "--json"},
        {"--summary", "--quick"},
        {"--summary", "--quick", "--json"},
    };
    for (std::vector<std::string> args : modes) {
        if (::truncate(file.Name().c_str(), off_t{8} << 30) != 0)
            GTEST_SKIP() << "this file system cannot hold an 8 GiB sparse file";
        std::string mode;
        for (const std::string& arg : args)
            mode += arg + " ";
        SCOPED_TRACE(mode);
        args.push_back(file.Name());
        const TResult result = RunChangedAfterReading(
            RAVELIN_DUMP, TRun{args, TStdout::Pipe, {}}, 64 << 20,
            [&](pid_t) { ASSERT_EQ(::truncate(file.Name().c_str(), off_t{16} << 20), 0); });
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Err, "ravelin-dump: read error: " + file.Name() +
                                  ": the file shrank from 8589934592 to 16777216 bytes while it "
                                  "was read\n");
        if (args.front() != "--all") {
            EXPECT_NE(result.Out.find("file-shrank"), std::string::npos) << result.Out.substr(
                result.Out.size() - std::min<std::size_t>(result.Out.size(), 300));
        }
    }
}

// Runs ravelin-dump on a FIFO whose writer sends `bytes` and then holds it
// open, so that the run waits for more, until the run ends. The writer
// gives up after 30 s, so a run that waits for nothing else fails instead
// of hanging.
TResult RunOnHeldFifo(const std::string& fifo, std::span<const std::uint8_t> bytes, const TRun& run)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        std::unique_lock lock(mutex);
        finished.wait_for(lock, std::chrono::seconds(30), [&] { return done; });
        ::close(fd);
    });
    TResult result = RunTool(RAVELIN_DUMP, run);
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    writer.join();
    return result;
}

// A FIFO fed one chunk, its writer holding it open: on a terminal the chunk's
// lines show while the run waits for the next one, and Ctrl-C or kill ends
// the wait with those lines kept.
TEST(CliHostileInput, ATerminalSeesEachChunkAndStopSignalsKeepItsLines)
{
    const TTempFile folder({});
    const std::string fifo = (folder.Path().parent_path() / "live.ty").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto chunk = ExampleRecordsChunk();

    for (const auto& [signal, exit] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(signal);
        TRun run{{"--color=never", "--all", fifo}, TStdout::Terminal, {}};
        run.SignalAfterFirstOutput = signal;
        const TResult result = RunOnHeldFifo(fifo, chunk, run);

        EXPECT_EQ(result.ExitCode, exit) << result.Err;
        EXPECT_EQ(result.Out, ExampleListing);
        EXPECT_EQ(result.Err, "");
    }
}

// --check on a terminal shows each problem as it is found, not when its
// stream is done: a FIFO fed a zero chunk, its writer holding it open, shows
// the chunk's problem while the walk waits for more, and Ctrl-C then ends
// the wait with it kept, and the verdict that the walk stopped after it. A check that held its
// lines to the end would print nothing before the writer gave up, and end with exit status 3.
TEST(CliHostileInput, ATerminalSeesEachProblemAsItIsFound)
{
    const TTempFile folder({});
    const std::string fifo = (folder.Path().parent_path() / "live.ty").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::uint8_t> zeros(131'072, 0);
    const TTempFile file(zeros);

    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"--check"}, {"--check", "--json"}}) {
        SCOPED_TRACE(mode.back());
        auto withFile = mode;
        withFile.push_back(file.Name());
        const TResult expected = Dump(withFile);
        ASSERT_EQ(expected.ExitCode, 3);
        ASSERT_NE(expected.Out, "");

        auto withFifo = mode;
        withFifo.push_back(fifo);
        TRun run{withFifo, TStdout::Terminal, {}};
        run.SignalAfterFirstOutput = SIGINT;
        const TResult result = RunOnHeldFifo(fifo, zeros, run);

        EXPECT_EQ(result.ExitCode, 130) << result.Err;
        EXPECT_EQ(result.Err, "");
        if (mode.back() != "--json") {
            EXPECT_EQ(result.Out, expected.Out + fifo + ": stopped at chunk 1\n");
            continue;
        }
        // The problem as the file gives it; the verdict says the walk was
        // stopped after the chunk, where the file's is damaged.
        const auto objects = ParseJsonLines(result.Out);
        const auto fileObjects = ParseJsonLines(expected.Out);
        ASSERT_EQ(objects.size(), 2u);
        ASSERT_EQ(fileObjects.size(), 2u);
        EXPECT_EQ(objects[0], fileObjects[0]);
        EXPECT_EQ(std::get<std::string>(objects[1].at("verdict")), "stopped");
        EXPECT_EQ(std::get<std::string>(fileObjects[1].at("verdict")), "damaged");
        EXPECT_EQ(std::get<std::int64_t>(objects[1].at("chunks")), 1);
    }
}

// --check and --summary stopped by Ctrl-C while a FIFO's writer has sent only
// part of a chunk: that chunk was cut by the stop, not by the end of the
// file, so it is neither a file-cut nor counted; what the walk told of the
// chunk before it stays, as a file holding only that chunk tells it; the
// verdict line and the summary say it stopped there.
TEST(CliHostileInput, CtrlCInTheMiddleOfAChunkIsNoCutFile)
{
    const auto first = TChunkBuilder().Record(8, 0, 0x07).Record(4, 0, 0x03).Bytes();
    const TTempFile alone(first);
    const TResult expected = Dump({"--check", "--summary", alone.Name()});
    ASSERT_NE(expected.Out.find("unknown-type"), std::string::npos) << expected.Out;

    const std::string fifo = (alone.Path().parent_path() / "live.ty").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::promise<pid_t> started;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // Sends the chunk and 1,000 bytes of the next, and Ctrl-C once the run
    // has taken them all; gives up after a while, so that a run that does
    // not read them fails instead of hanging.
    std::thread writer([&] {
        const pid_t pid = started.get_future().get();
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        auto bytes = first;
        bytes.resize(ChunkSize + 1000);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        int unread = 1;
        for (int tries = 0; tries < 30'000 && unread > 0; ++tries) {
            ::ioctl(fd, FIONREAD, &unread);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(pid, SIGINT);
        std::unique_lock lock(mutex);
        finished.wait_for(lock, std::chrono::seconds(30), [&] { return done; });
        ::close(fd);
    });
    TRun run{{"--check", "--summary", fifo}, TStdout::Pipe, {}};
    run.Started = [&](pid_t pid) { started.set_value(pid); };
    const TResult result = RunTool(RAVELIN_DUMP, run);
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    writer.join();

    // The verdict and the summary say the walk stopped after the chunk.
    std::string stopped = expected.Out;
    const auto problemsEnd = stopped.find("\n\n");
    ASSERT_NE(problemsEnd, std::string::npos);
    stopped.insert(problemsEnd + 1, fifo + ": stopped at chunk 1\n");
    const auto records = stopped.find("records   ");
    ASSERT_NE(records, std::string::npos);
    stopped.insert(records, "read      stopped at chunk 1: the figures are of the part read\n");
    const auto problems = stopped.find("problems  1:");
    ASSERT_NE(problems, std::string::npos);
    stopped.replace(problems, 12, "problems  1 in the part read:");
    EXPECT_EQ(result.ExitCode, 130) << result.Err;
    EXPECT_EQ(result.Out, stopped);
    EXPECT_EQ(result.Err, "");
}

// Ctrl-C ends a walk over a large regular file between its chunks, with the
// lines already made, rather than after the whole file. A sparse file of
// 524,288 empty chunks reports a zero-chunk for each, so output comes at
// once; read to its end, the walk would report the last chunk too.
TEST(CliHostileInput, CtrlCEndsAWalkOverALargeFile)
{
    constexpr std::int64_t Chunks = 524'288;
    const TTempFile file({});
    if (::truncate(file.Name().c_str(), static_cast<off_t>(Chunks * 131'072)) != 0)
        GTEST_SKIP() << "this file system cannot hold a 64 GiB sparse file";
    for (const char* mode : {"--check", "--summary"}) {
        SCOPED_TRACE(mode);
        TRun run{{"--check", mode, file.Name()}, TStdout::Pipe, {}};
        run.SignalAfterFirstOutput = SIGINT;
        const TResult result = RunTool(RAVELIN_DUMP, run);
        EXPECT_EQ(result.ExitCode, 130) << result.Err;
        EXPECT_EQ(result.Out.find("chunk " + std::to_string(Chunks - 1) + " "), std::string::npos);
        ASSERT_FALSE(result.Out.empty());
        EXPECT_EQ(result.Out.back(), '\n');
    }
}

// A stop ends ravelin-dump even while its output waits for a reader that
// has stopped reading: at once, with 128 + the signal's number, no write
// error, and what it wrote before stays written. Before, the write was tried
// again until the reader went away, and the program then ended with 1.
TEST(CliHostileInput, AStopEndsAWriteThatWaitsForItsReader)
{
    TStreamOptions options;
    options.MediaChunks = 40;
    const TTempFile stream(GenerateStream(options));
    const TResult whole = Dump({"--all", stream.Name()});
    ASSERT_EQ(whole.ExitCode, 0);
    for (const auto& args : {std::vector<std::string>{"--all", stream.Name()},
                             {"--all", "--json", stream.Name()},
                             {"--check", "--all", "/dev/zero"}}) {
        for (const int signal : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(args.front() + " " + args.back() + " " + std::to_string(signal));
            TRun run{args, TStdout::StalledPipe, {}};
            run.SignalAfterFirstOutput = signal;
            const TResult result = RunTool(RAVELIN_DUMP, run);
            EXPECT_EQ(result.ExitCode, 128 + signal);
            EXPECT_EQ(result.Err, "");
            ASSERT_FALSE(result.Out.empty());
            if (args.back() == stream.Name() && args.size() == 2) {
                EXPECT_EQ(whole.Out.substr(0, result.Out.size()), result.Out);
            }
        }
    }
}

// Run as a user with no powers over other users' files (root may read any
// file): the same file lists while its permissions let everyone read it, and
// once they let no one, the run ends with the system's reason and status 1.
TEST(CliHostileInput, AFileWithoutReadPermission)
{
    if (const auto why = WhyNotUnprivileged())
        GTEST_SKIP() << *why;
    const TTempFile file(ExampleRecordsChunk());
    file.ShareFolder();
    using std::filesystem::perms;
    struct TCase {
        const char* Name;
        perms Permissions;
        int ExitCode;
        std::string Out;
        std::string Err;
    };
    const std::vector<TCase> cases = {
        {"readable by all", perms::owner_read | perms::group_read | perms::others_read, 0,
         ExampleListing, ""},
        {"readable by none", perms::none, 1, "",
         "ravelin-dump: Failed to open input file " + file.Name() + ": Permission denied\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::permissions(file.Path(), c.Permissions);
        const TResult result =
            RunTool(RAVELIN_DUMP, TRun{.Args = {file.Name()}, .User = TUser::Unprivileged});
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_EQ(result.Out, c.Out);
        EXPECT_EQ(result.Err, c.Err);
    }
}

} // namespace
} // namespace ravelin::test
