// Whole streams from pipes, FIFOs and standard input, read errors, and inputs
// that are empty, closed or endless.

#include "tests/cli/WholeStream.h"

#include "tests/support/ChunkBuilder.h"
#include "tests/support/JsonReader.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ravelin::test {
namespace {

std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// ravelin-dump run by the shell, standard input as `input` says: "cat FILE |"
// or "< FILE" or anything else the shell takes.
TResult DumpThroughShell(const std::vector<std::string>& args, const std::string& input,
                         bool inputFirst = true)
{
    std::string command;
    for (const std::string& arg : args)
        command += " " + Quote(arg);
    command = inputFirst ? input + " " + Quote(RAVELIN_DUMP) + command
                         : Quote(RAVELIN_DUMP) + command + " " + input;
    return RunTool("/bin/sh", TRun{{"-c", command}, TStdout::Pipe, {}});
}

// The same bytes through a pipe (named "-", "/dev/stdin" or a FIFO) and on
// standard input as a regular file give byte for byte what the file gives.
TEST(WholeStreamInput, PipesAndStandardInputEqualTheFile)
{
    TBytes damaged = Generated(5, 70'000);
    damaged[2 * ChunkSize] = 0xFF; // chunk 2: a table too large
    const TTempFile file(damaged);
    const std::string name = file.Name();
    const std::string fifo = (file.Path().parent_path() / "fifo").string();

    const std::vector<std::vector<std::string>> modes = {
        {"-n", "3"},
        {"--all"},
        {"--all", "--labels", "--color=always"},
        {"--json", "--all"},
        {"-o", "2", "-n", "3", "--json"},
        {"-o", "3", "--all", "-s", "<600", "--no-other"},
        {"--check"},
        {"--check", "--json", "-o", "1"},
        {"--summary"},
        {"--summary", "--json"},
        {"--check", "--summary", "-n", "4"},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(Joined(mode));
        auto withFile = mode;
        withFile.push_back(name);
        const TResult expected = Dump(withFile);
        ASSERT_NE(expected.Out, "");
        ASSERT_EQ(expected.Err, "");

        auto withDash = mode;
        withDash.push_back("-");
        auto withStdin = mode;
        withStdin.push_back("/dev/stdin");
        auto withFifo = mode;
        withFifo.push_back(fifo);
        struct TInput {
            std::string Name;
            TResult Result;
        };
        std::filesystem::remove(fifo);
        const std::vector<TInput> inputs = {
            {"cat | -", DumpThroughShell(withDash, "cat " + Quote(name) + " |")},
            {"cat | /dev/stdin", DumpThroughShell(withStdin, "cat " + Quote(name) + " |")},
            {"- < file", DumpThroughShell(withDash, "< " + Quote(name), false)},
            {"a FIFO",
             DumpThroughShell(withFifo, "mkfifo " + Quote(fifo) + " && (cat " + Quote(name) +
                                            " > " + Quote(fifo) + " &) &&")},
        };
        for (const TInput& input : inputs) {
            SCOPED_TRACE(input.Name);
            EXPECT_TRUE(input.Result.Out == expected.Out) << "output differs";
            EXPECT_EQ(input.Result.Err, "");
            EXPECT_EQ(input.Result.ExitCode, expected.ExitCode);
        }
    }
}

// Standard input named more than once is one stream, read once, as cat - -
// reads it: each "-" is walked after the one before it has read as far as
// it goes, whatever --jobs says, and goes on from where it stopped. Through
// a pipe and as a regular file alike, the first gets the stream and the
// next an empty one; with --count, each the next chunks. Two jobs once split
// a pipe between them, into two damaged streams.
TEST(WholeStreamInput, StandardInputIsReadOnce)
{
    const TTempFile file(Generated(4)); // 5 chunks
    struct TCase {
        std::vector<std::string> Args;
        // Each walk's verdict and chunks, in turn.
        std::vector<std::pair<std::string, std::int64_t>> Walks;
    };
    const std::vector<TCase> cases = {
        {{"--check", "--json", "-", "-"}, {{"sound", 5}, {"empty", 0}}},
        {{"--check", "--json", "--count", "2", "-", "-", "-"},
         {{"sound", 2}, {"sound", 2}, {"sound", 1}}},
        {{"--check", "--json", "--quick", "--count", "3", "-", "-"},
         {{"tables-sound", 3}, {"tables-sound", 2}}},
    };
    for (const TCase& c : cases) {
        for (const char* jobs : {"-j1", "-j2"}) {
            for (const std::string& input :
                 {"cat " + Quote(file.Name()) + " |", "< " + Quote(file.Name())}) {
                SCOPED_TRACE(Joined(c.Args) + " " + jobs + " " + input);
                auto args = c.Args;
                args.insert(args.begin(), jobs);
                const TResult result = DumpThroughShell(args, input, input[0] != '<');
                std::vector<std::pair<std::string, std::int64_t>> walks;
                for (const TJsonObject& object : ParseJsonLines(result.Out))
                    if (object.count("verdict"))
                        walks.emplace_back(std::get<std::string>(object.at("verdict")),
                                           object.at("chunks").Integer());
                // A pipe cannot skip: a quick walk reads it whole.
                auto expected = c.Walks;
                for (auto& [verdict, chunks] : expected)
                    if (input[0] != '<' && verdict == "tables-sound")
                        verdict = "sound";
                EXPECT_EQ(walks, expected) << result.Out << result.Err;
            }
        }
    }
}

// What was wrong before the reader kept its pipe: each chunk came from where
// the pipe stood after the last.
TEST(WholeStreamInput, EachChunkOfAPipeOnce)
{
    const TTempFile file(Generated(4));
    const TResult result =
        DumpThroughShell({"-n", "3", "--json", "/dev/stdin"}, "cat " + Quote(file.Name()) + " |");
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    std::vector<std::int64_t> chunks;
    for (const TJsonObject& object : ParseJsonLines(result.Out))
        if (object.count("file_offset"))
            chunks.push_back(object.at("chunk").Integer());
    EXPECT_EQ(chunks, (std::vector<std::int64_t>{0, 1, 2}));
}

// A read that fails is an error, not the end of a sound stream: the lines
// made before it stay, the reason goes to standard error, --check reports it
// at its chunk and --summary says the stream was not read to its end.
TEST(WholeStreamInput, ReadErrorsAreErrors)
{
    const TTempFile file(Generated(2));
    // Standard input open for writing only: every read fails.
    const std::string writeOnly = "exec 0>>" + Quote(file.Name()) + " &&";
    const std::string memError = "ravelin-dump: read error: /proc/self/mem: Input/output error\n";
    const std::string fdError = "ravelin-dump: read error: -: Bad file descriptor\n";
    struct TCase {
        std::vector<std::string> Args;
        std::string Input;
        std::string Out;
        std::string Err;
    };
    const std::vector<TCase> cases = {
        {{"--all", "/proc/self/mem"}, "", "", memError},
        {{"--check", "/proc/self/mem"},
         "",
         "chunk 0 (file offset 0): read-error: Input/output error after 0 of the chunk's 131072 "
         "bytes\n",
         memError},
        {{"--summary", "--json", "/proc/self/mem"},
         "",
         R"({"type":"summary","chunks":0,"master_chunks":0,"cut_chunks":0,"eight_bit_chunks":0,"records":0,)"
         R"("layout":"records","form":"ty",)"
         R"("read_error":{"chunk":0,"file_offset":0,)"
         R"("detail":"Input/output error after 0 of the chunk's 131072 bytes"},)"
         R"("video":{"records":0,"bytes":0},"audio":{"records":0,"bytes":0},)"
         R"("other":{"records":0},"types":[],"problems":{"read-error":1}})"
         "\n",
         memError},
        {{"--all", "--json", "-"}, writeOnly, "", fdError},
        {{"--check", "--json", "-"},
         writeOnly,
         R"({"type":"problem","problem":"read-error","chunk":0,"file_offset":0,)"
         R"("detail":"Bad file descriptor after 0 of the chunk's 131072 bytes"})"
         "\n"
         R"({"type":"verdict","verdict":"not-read","chunks":0,"problems":{"read-error":1},)"
         R"("reason":"Bad file descriptor"})"
         "\n",
         fdError},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Joined(c.Args) + c.Input);
        const TResult result = DumpThroughShell(c.Args, c.Input);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Out, c.Out);
        EXPECT_EQ(result.Err, c.Err);
    }

    // The summary's text says it too.
    const TResult summary = Dump({"--summary", "/proc/self/mem"});
    EXPECT_EQ(summary.ExitCode, 1);
    EXPECT_NE(summary.Out.find("\nread      not to the end: chunk 0 (file offset 0): Input/output "
                               "error after 0 of the chunk's 131072 bytes\n"),
              std::string::npos)
        << summary.Out;
}

TEST(WholeStreamInput, EmptyClosedAndEndlessInputs)
{
    struct TCase {
        std::string Name;
        std::vector<std::string> Args;
        std::string Input;
        int Exit;
        std::string Out;
        std::string Err;
    };
    const std::vector<TCase> cases = {
        {"an empty pipe, listed", {"--all", "-"}, ": |", 0, "", ""},
        // An empty stream is damaged, not sound.
        {"an empty pipe, checked",
         {"--check", "-"},
         ": |",
         3,
         "chunk 0 (file offset 0): stream-empty: the stream holds no byte\n",
         ""},
        {"an empty pipe, summed up",
         {"--summary", "--json", "-"},
         ": |",
         0,
         R"({"type":"summary","chunks":0,"master_chunks":0,"cut_chunks":0,"eight_bit_chunks":0,"records":0,)"
         R"("layout":"records","form":"ty",)"
         R"("video":{"records":0,"bytes":0},"audio":{"records":0,"bytes":0},)"
         R"("other":{"records":0},"types":[],"problems":{"stream-empty":1}})"
         "\n",
         ""},
        // A regular file that says it is empty is read as a pipe is: with an
        // offset too, it is empty, not chunks a seek passed over.
        {"an empty pipe, checked from an offset",
         {"-o", "2", "--check", "-"},
         ": |",
         3,
         "chunk 2 (file offset 262144): stream-empty: the stream holds no byte\n",
         ""},
        {"an empty file, checked from an offset",
         {"-o", "2", "--check", "-"},
         "empty=$(mktemp) && exec <\"$empty\" && rm \"$empty\" &&",
         3,
         "chunk 2 (file offset 262144): stream-empty: the stream holds no byte\n",
         ""},
        {"an offset past the end of a pipe, checked",
         {"-o", "5", "--check", "-"},
         "head -c 300000 /dev/zero |",
         1,
         "",
         "ravelin-dump: -: no chunk at offset 5: the file holds 3 chunks\n"},
        {"three bytes on a pipe",
         {"--check", "-"},
         "printf abc |",
         3,
         "chunk 0 (file offset 0): file-cut: the stream ends after 3 of the chunk's 131072 bytes\n",
         ""},
        {"standard input closed",
         {"-"},
         "exec <&- &&",
         1,
         "",
         "ravelin-dump: Failed to open input file -: Bad file descriptor\n"},
        {"standard input closed, checked",
         {"--check", "-"},
         "exec <&- &&",
         1,
         "",
         "ravelin-dump: Failed to open input file -: Bad file descriptor\n"},
        // Offsets are skipped on a pipe by reading.
        {"an offset past the end of a pipe",
         {"-o", "5", "--all", "-"},
         "head -c 300000 /dev/zero |",
         0,
         "",
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult result = DumpThroughShell(c.Args, c.Input);
        EXPECT_EQ(result.ExitCode, c.Exit);
        EXPECT_EQ(result.Out, c.Out);
        EXPECT_EQ(result.Err, c.Err);
    }

    // /dev/zero never ends: a reader that goes away ends --all and --check.
    for (const auto& args : {std::vector<std::string>{"--all", "/dev/zero"},
                             {"--all", "--json", "/dev/zero"},
                             {"--check", "/dev/zero"}}) {
        SCOPED_TRACE(Joined(args));
        const TResult result = Dump(args, TStdout::FirstLine);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Err, "");
    }
}

} // namespace
} // namespace ravelin::test
