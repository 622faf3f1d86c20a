// End-to-end tests of ravelin-dump over whole streams: --all, streams from
// pipes and standard input, --check on damaged copies of a sound generated
// stream, --summary, and the PTS against FFmpeg's ty demuxer.

#include "generator/StreamGenerator.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/JsonReader.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ravelin::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Runs the ravelin-dump binary named by RAVELIN_DUMP directly, with no shell, so each argument
// reaches it unchanged. Output mode defaults to TStdout::Pipe, and the third TRun member is left
// empty.
TResult Dump(std::vector<std::string> args, TStdout output = TStdout::Pipe)
{
    return RunTool(RAVELIN_DUMP, TRun{std::move(args), output, {}});
}

// Makes one shell word of text inside single quotes, so spaces and shell characters in paths and
// arguments stay literal. A quote cannot appear inside single quotes, so each one closes the
// quote, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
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
    // The input text is shell syntax and stays unquoted. With inputFirst this gives "cat 'f' |
    // 'dump' '-n' '3' '-'"; without it, "'dump' '-' < 'f'", so the redirection follows the
    // arguments.
    command = inputFirst ? input + " " + Quote(RAVELIN_DUMP) + command
                         : Quote(RAVELIN_DUMP) + command + " " + input;
    // Goes through /bin/sh -c so the pipes, redirections, exec and mkfifo in the input text take
    // effect before ravelin-dump starts.
    return RunTool("/bin/sh", TRun{{"-c", command}, TStdout::Pipe, {}});
}

// Every stream built here uses seed 2026. mediaChunks, partial and early pass straight into the
// generator's options, and the other options keep their defaults.
TBytes Generated(int mediaChunks, std::size_t partial = 0, bool early = false)
{
    TStreamOptions options;
    options.Seed = 2026;
    options.MediaChunks = mediaChunks;
    options.TrailingPartialBytes = partial;
    options.EarlySeries = early;
    return GenerateStream(options);
}

// Used only for SCOPED_TRACE labels, so the trailing space after the last argument does no harm.
std::string Joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args)
        text += arg + " ";
    return text;
}

// Each needle only has to appear somewhere in the help text. It covers the three whole-stream
// options, the note on "-" as a file name, exit status 3 for --check and the pointer to the man
// page.
TEST(WholeStreamHelp, DocumentsTheOptionsAndExitStatus3)
{
    const TResult help = Dump({"--help"});
    ASSERT_EQ(help.ExitCode, 0);
    // The leading spaces tie each option needle to an indented option line, so a mention of the
    // option in running text does not satisfy the check.
    for (const char* text : {"      --all ", "      --check ", "      --summary ", "FILE \"-\" is",
                             "  3    --check reported problems", "(man ravelin-dump)"})
        EXPECT_NE(help.Out.find(text), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// Streams from pipes

// The same bytes through a pipe (named "-", "/dev/stdin" or a FIFO) and on
// standard input as a regular file give byte for byte what the file gives.
TEST(WholeStreamInput, PipesAndStandardInputEqualTheFile)
{
    // Chunk 0 is the master chunk, chunks 1-5 are media and a 70,000-byte partial chunk ends the
    // stream. Every input kind must therefore also deliver a final read that is shorter than a
    // chunk.
    TBytes damaged = Generated(5, 70'000);
    damaged[2 * ChunkSize] = 0xFF; // chunk 2: a table too large
    // The damage means --check always has a line to print, so the ASSERT_NE below has real output
    // to compare on every mode that checks.
    const TTempFile file(damaged);
    const std::string name = file.Name();
    // The FIFO path lies in the temporary file's own directory, so nothing is created outside it.
    const std::string fifo = (file.Path().parent_path() / "fifo").string();

    // Each mode runs once on the file by name to give the reference output. It then runs through
    // four kinds of pipe or standard input, and each of those must match the reference byte for
    // byte.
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
        // An empty reference would let equal empty outputs pass without testing anything, so each
        // mode must print something and print nothing on standard error.
        ASSERT_NE(expected.Out, "");
        ASSERT_EQ(expected.Err, "");

        // The same mode with three other names for standard input or a pipe: "-", the /dev/stdin
        // path and the FIFO.
        auto withDash = mode;
        withDash.push_back("-");
        auto withStdin = mode;
        withStdin.push_back("/dev/stdin");
        auto withFifo = mode;
        withFifo.push_back(fifo);
        // Pairs a trace label with the finished run for that input.
        struct TInput {
            std::string Name;
            TResult Result;
        };
        // mkfifo fails if the path already exists, and the FIFO from the previous mode would still
        // be there.
        std::filesystem::remove(fifo);
        // The four runs happen one after another as the vector is built. In the FIFO case the
        // shell makes the FIFO and starts a background cat that writes into it. It then runs the
        // tool on the FIFO path, so cat's open waits until the tool opens the FIFO for reading.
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
            // EXPECT_TRUE on == keeps gtest from printing both long outputs in full when they
            // differ; only "output differs" is shown.
            EXPECT_TRUE(input.Result.Out == expected.Out) << "output differs";
            EXPECT_EQ(input.Result.Err, "");
            EXPECT_EQ(input.Result.ExitCode, expected.ExitCode);
        }
    }
}

// What was wrong before the reader kept its pipe: each chunk came from where
// the pipe stood after the last.
TEST(WholeStreamInput, EachChunkOfAPipeOnce)
{
    // Four media chunks, of which -n 3 asks for chunks 0, 1 and 2 only.
    const TTempFile file(Generated(4));
    const TResult result =
        DumpThroughShell({"-n", "3", "--json", "/dev/stdin"}, "cat " + Quote(file.Name()) + " |");
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    std::vector<std::int64_t> chunks;
    // Only chunk objects carry "file_offset", so record lines are skipped and the chunk numbers
    // remain in listing order. A skipped or repeated chunk would show as a gap or duplicate, such
    // as {0, 2, 4}.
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
    // A real generated file, used only so that there is something to open for writing.
    const TTempFile file(Generated(2));
    // Standard input open for writing only: every read fails.
    const std::string writeOnly = "exec 0>>" + Quote(file.Name()) + " &&";
    // Opening /proc/self/mem succeeds, but reading it at offset 0 fails because the low addresses
    // of a process are not mapped. The expected messages carry EIO's text.
    const std::string memError = "ravelin-dump: read error: /proc/self/mem: Input/output error\n";
    // fd 0 is open but only for writing, so each read on it fails with EBADF. The tool names
    // standard input "-" in its messages.
    const std::string fdError = "ravelin-dump: read error: -: Bad file descriptor\n";
    struct TCase {
        std::vector<std::string> Args;
        std::string Input;
        std::string Out;
        std::string Err;
    };
    // In each case the lines already made stay, and the listing has none yet. --check gives a
    // read-error line at chunk 0, and --summary gives its JSON with a read_error object. Every
    // case exits 1 with the same reason on standard error.
    const std::vector<TCase> cases = {
        {{"--all", "/proc/self/mem"}, "", "", memError},
        {{"--check", "/proc/self/mem"},
         "",
         "chunk 0 (file offset 0): read-error: Input/output error after 0 of the chunk's 131072 "
         "bytes\n",
         memError},
        {{"--summary", "--json", "/proc/self/mem"},
         "",
         R"({"chunks":0,"master_chunks":0,"cut_chunks":0,"eight_bit_chunks":0,"records":0,)"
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
         R"({"problem":"read-error","chunk":0,"file_offset":0,)"
         R"("detail":"Bad file descriptor after 0 of the chunk's 131072 bytes"})"
         "\n",
         fdError},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Joined(c.Args) + c.Input);
        // DumpThroughShell is used even for the empty input text, so the /proc/self/mem cases and
        // the redirected cases run the same way.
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

// Covers input with no bytes, with a few bytes, with no descriptor at all, and with fewer bytes
// than an offset skips.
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
    // ": |" pipes the no-op builtin's empty output: an empty stream is no error, so it exits 0
    // with no problems. "printf abc" gives 3 bytes, a file-cut in chunk 0, so it exits 3. "exec
    // <&-" closes fd 0, so opening "-" fails and it exits 1. head gives 300,000 bytes, two full
    // chunks and 37,856 more, so -o 5 reads past the end and lists nothing, exiting 0.
    const std::vector<TCase> cases = {
        {"an empty pipe, listed", {"--all", "-"}, ": |", 0, "", ""},
        {"an empty pipe, checked", {"--check", "-"}, ": |", 0, "", ""},
        {"an empty pipe, summed up",
         {"--summary", "--json", "-"},
         ": |",
         0,
         R"({"chunks":0,"master_chunks":0,"cut_chunks":0,"eight_bit_chunks":0,"records":0,)"
         R"("layout":"records","form":"ty",)"
         R"("video":{"records":0,"bytes":0},"audio":{"records":0,"bytes":0},)"
         R"("other":{"records":0},"types":[],"problems":{}})"
         "\n",
         ""},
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
        // The Input strings above already end in "|" or "&&", so they go before the program.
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
        // /dev/zero never ends, so the run ends only if the tool notices its output going away.
        // Each run must then exit 1 with nothing on standard error.
        const TResult result = Dump(args, TStdout::FirstLine);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Err, "");
    }
}

// ---------------------------------------------------------------------------
// --all

TEST(WholeStreamAll, ListsFromTheOffsetToTheEndWhateverTheCount)
{
    // Eight chunks in all: the master chunk, six media chunks and a 40,000-byte partial one.
    const TTempFile file(Generated(6, 40'000));
    const std::string name = file.Name();
    struct TCase {
        std::vector<std::string> All;
        std::vector<std::string> Counted; // the same listing with a count
    };
    // --all must equal a count that reaches the end. "-n 100" runs past the 8 chunks and "-n 8" is
    // exact. With --all, "-n 2" and even the non-integer "abc" are ignored, and the run still
    // exits 0. From -o 4, chunks 4-7 remain. From -o 9, past the end, both forms must agree.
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

// ---------------------------------------------------------------------------
// --check

struct TTableRecord {
    // Position of the record in its chunk's table, as used by the header arithmetic in the
    // damages.
    std::size_t Index;
    // Byte 3 of the 16-byte record header.
    std::uint8_t Type;
    // Low nibble of header byte 2; the high nibble belongs to Size.
    std::uint8_t Subtype;
    // A 20-bit size, at most 0xFFFFF = 1,048,575.
    std::uint32_t Size;
    std::size_t Cursor; // chunk offset of the payload (audio and video)
};

// The record table of chunk k, read as the chunk layout describes it.
std::vector<TTableRecord> TableOf(const TBytes& stream, std::size_t k)
{
    // No bounds check: k must name a chunk whose first bytes and table lie inside the stream.
    const std::uint8_t* chunk = stream.data() + k * ChunkSize;
    // The count is 16 bits, little-endian, from bytes 0-1: bytes 44 20 read as 0x2044 = 8260, as
    // the table-too-large damage uses.
    const std::size_t count = chunk[0] | std::size_t{chunk[1]} << 8;
    std::vector<TTableRecord> records;
    // The table takes a 4-byte chunk header plus 16 bytes per record, and payloads start right
    // after it. With 3 records, the first payload is at 4 + 48 = 52.
    std::size_t cursor = 4 + 16 * count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* header = chunk + 4 + 16 * i;
        // Size is big-endian across byte 0, byte 1 and the high nibble of byte 2. Bytes 12 34 5x
        // give 0x12345 = 74,565.
        const std::uint32_t size = std::uint32_t{header[0]} << 12 | std::uint32_t{header[1]} << 4 |
                                   std::uint32_t{header[2]} >> 4;
        records.push_back(
            {i, header[3], static_cast<std::uint8_t>(header[2] & 0x0F), size, cursor});
        // Only audio (0xC0) and video (0xE0) payloads follow the table, so other records' sizes
        // never move the cursor.
        if (header[3] == 0xC0 || header[3] == 0xE0)
            cursor += size;
    }
    return records;
}

struct TDamage {
    // Used as the SCOPED_TRACE label of the damage.
    std::string Kind;
    // Damages the stream and returns the line --check reports for it.
    std::function<std::string(TBytes&)> Apply;
};

// With 131072-byte chunks, At(2) gives "chunk 2 (file offset 262144)", the form --check prints.
std::string At(std::size_t chunk)
{
    return "chunk " + std::to_string(chunk) + " (file offset " + std::to_string(chunk * ChunkSize) +
           ")";
}

// Adds the record's table index, as in "chunk 1 (file offset 131072) record 3".
std::string At(std::size_t chunk, std::size_t record)
{
    return At(chunk) + " record " + std::to_string(record);
}

// One damage of each kind, each in a chunk of its own of a 9-chunk stream:
// a master chunk and 8 media chunks.
std::vector<TDamage> Damages()
{
    // The damages are in chunks 1, 2, 3, 4, 5, 6 and 8, in that order, with chunk 7 left sound.
    // Each changes only its own chunk, so applying them all in turn still gives one line per
    // damage in stream order. CountOffsetAndErrors and AddsUpTheListing pick entries by position,
    // so the order matters.
    return {
        {"unknown-type",
         [](TBytes& s) {
             const auto table = TableOf(s, 1);
             const auto caption = std::find_if(
                 table.begin(), table.end(), [](const TTableRecord& r) { return r.Type == 0x01; });
             // Header byte 3 is the type. The first caption record (type 0x01) of chunk 1 gets the
             // unlisted type 0x07.
             s[ChunkSize + 4 + 16 * caption->Index + 3] = 0x07;
             return At(1, caption->Index) +
                    ": unknown-type: type 0x07 is none of 0x01, 0x02, 0x03, 0x05, 0xC0, 0xE0";
         }},
        {"zero-chunk",
         [](TBytes& s) {
             // Every byte of chunk 2 becomes zero, which is what zero-chunk reports.
             std::fill_n(s.begin() + 2 * ChunkSize, ChunkSize, 0);
             return At(2) + ": zero-chunk: all 131072 bytes are zero";
         }},
        {"table-too-large",
         [](TBytes& s) {
             // Little-endian 0x2044 = 8260, more than the 8191 records a chunk can hold.
             s[3 * ChunkSize] = 0x44; // 8260
             s[3 * ChunkSize + 1] = 0x20;
             return At(3) +
                    ": table-too-large: record count 8260 is more than a chunk holds (8191)";
         }},
        {"master-chunk-misplaced",
         [](TBytes& s) {
             // Chunk 4 becomes a copy of the master chunk at chunk 0. It begins with F5 46 7A BD,
             // and 4 is not a multiple of 4096.
             std::copy_n(s.begin(), ChunkSize, s.begin() + 4 * ChunkSize);
             return At(4) + ": master-chunk-misplaced: a master chunk (F5 46 7A BD) where no "
                            "part begins: 4 is not a multiple of 4096";
         }},
        {"payload-overrun",
         [](TBytes& s) {
             const auto table = TableOf(s, 5);
             // The search runs in reverse to find the last audio or video record of chunk 5, whose
             // payload starts furthest into the chunk.
             const auto last =
                 std::find_if(table.rbegin(), table.rend(), [](const TTableRecord& r) {
                     return r.Type == 0xC0 || r.Type == 0xE0;
                 });
             std::uint8_t* header = s.data() + 5 * ChunkSize + 4 + 16 * last->Index;
             // Sets the size to 0xFFFFF and keeps the subtype in the low nibble. With a cursor of
             // 100,000 the payload ends 100,000 + 1,048,575 - 131,072 = 1,017,503 bytes past the
             // chunk.
             header[0] = 0xFF;
             header[1] = 0xFF;
             header[2] = static_cast<std::uint8_t>(0xF0 | last->Subtype);
             return At(5, last->Index) + ": payload-overrun: the payload at chunk offset " +
                    std::to_string(last->Cursor) + ", 1048575 bytes, ends " +
                    std::to_string(last->Cursor + 0xFFFFF - ChunkSize) + " bytes past the chunk";
         }},
        {"pes-header-missing",
         [](TBytes& s) {
             const auto table = TableOf(s, 6);
             const auto pes = std::find_if(table.begin(), table.end(), [](const TTableRecord& r) {
                 return r.Type == 0xC0 && r.Subtype == 3;
             });
             // Byte 2 of the PES start code 00 00 01 becomes 02, so the payload begins 00 00 02
             // C0.
             s[6 * ChunkSize + pes->Cursor + 2] = 0x02;
             return At(6, pes->Index) +
                    ": pes-header-missing: audio subtype 0x03 payload begins 00 00 02 C0, not "
                    "00 00 01 and a stream id C0-DF";
         }},
        {"file-cut",
         [](TBytes& s) {
             // The stream is cut to 8 full chunks and 1,234 bytes, so the last chunk, 8, is cut.
             s.resize(8 * ChunkSize + 1234);
             return At(8) + ": file-cut: the stream ends after 1234 of the chunk's 131072 bytes";
         }},
    };
}

// The line --check prints for a JSON problem object.
std::string LineOf(const TJsonObject& problem)
{
    // Rebuilds the text line from a JSON problem, so the text and JSON forms of --check can be
    // compared line for line.
    const auto chunk = static_cast<std::size_t>(problem.at("chunk").Integer());
    EXPECT_EQ(problem.at("file_offset").Integer(), static_cast<std::int64_t>(chunk * ChunkSize));
    std::string place = At(chunk);
    if (problem.count("index")) {
        const auto index = static_cast<std::size_t>(problem.at("index").Integer());
        // A record's header lies at the chunk start plus 4 plus 16 per index: chunk 1, record 2
        // gives 131072 + 36 = 131108.
        EXPECT_EQ(problem.at("header_offset").Integer(),
                  static_cast<std::int64_t>(chunk * ChunkSize + 4 + 16 * index));
        place = At(chunk, index);
    }
    // The keys are problem, chunk, file_offset and detail, plus index and header_offset for a
    // record. Any other key changes the size and fails here.
    EXPECT_EQ(problem.size(), problem.count("index") ? 6u : 4u);
    return place + ": " + std::get<std::string>(problem.at("problem")) + ": " +
           std::get<std::string>(problem.at("detail"));
}

// Runs --check in both forms on one stream. The text must be exactly the expected lines, the JSON
// must rebuild to the same lines, and both must exit 0 for none or 3 for any.
void ExpectCheck(const TBytes& stream, const std::vector<std::string>& lines)
{
    const TTempFile file(stream);
    std::string expected;
    for (const std::string& line : lines)
        expected += line + "\n";
    const TResult text = Dump({"--check", file.Name()});
    EXPECT_EQ(text.Out, expected);
    EXPECT_EQ(text.Err, "");
    EXPECT_EQ(text.ExitCode, lines.empty() ? 0 : 3);

    const TResult json = Dump({"--check", "--json", file.Name()});
    EXPECT_EQ(json.ExitCode, lines.empty() ? 0 : 3);
    std::vector<std::string> fromJson;
    for (const TJsonObject& problem : ParseJsonLines(json.Out))
        fromJson.push_back(LineOf(problem));
    EXPECT_EQ(fromJson, lines);
}

TEST(WholeStreamCheck, SoundStreamsReportNothing)
{
    // A sound stream in the default, early-series and AC-3 forms; the AC-3 stream keeps the
    // generator's default seed.
    ExpectCheck(Generated(8), {});
    ExpectCheck(Generated(8, 0, true), {});
    TStreamOptions ac3;
    ac3.Audio = TAudioKind::Ac3;
    ac3.MediaChunks = 8;
    ExpectCheck(GenerateStream(ac3), {});
}

TEST(WholeStreamCheck, EachProblemAtItsChunkAndRecord)
{
    const TBytes sound = Generated(8);
    // Nine chunks exactly: the master chunk plus 8 media chunks, with no partial chunk.
    ASSERT_EQ(sound.size(), 9 * ChunkSize);
    std::vector<std::string> all;
    TBytes everything = sound;
    for (const TDamage& damage : Damages()) {
        SCOPED_TRACE(damage.Kind);
        TBytes damaged = sound;
        // Each damage is applied alone to a fresh copy and must give exactly its own line.
        const std::string line = damage.Apply(damaged);
        ExpectCheck(damaged, {line});
        // The same damage is also added to the cumulative stream. Earlier damages touched other
        // chunks, so the tables it reads are unchanged and it returns the same line.
        all.push_back(damage.Apply(everything));
    }
    // All of them in one stream, in stream order.
    ExpectCheck(everything, all);
}

// A file cut anywhere: one file-cut at the chunk where it ends, nothing else.
TEST(WholeStreamCheck, FilesCutAnywhere)
{
    // Four chunks, 524,288 bytes, and every length below is shorter than that.
    const TBytes sound = Generated(3);
    for (const std::size_t length :
         {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{20}, std::size_t{2000},
          ChunkSize - 1, ChunkSize + 1, ChunkSize + 100, 2 * ChunkSize + 70'000,
          4 * ChunkSize - 1}) {
        SCOPED_TRACE(length);
        TBytes cut(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(length));
        // The cut lands in chunk length / ChunkSize, after length % ChunkSize bytes. For 2 ×
        // 131072 + 70,000 that is chunk 2 after 70,000 bytes; for 1 it is chunk 0 after 1 byte.
        const std::size_t chunk = length / ChunkSize;
        ExpectCheck(cut, {At(chunk) + ": file-cut: the stream ends after " +
                          std::to_string(length % ChunkSize) + " of the chunk's 131072 bytes"});
        const TTempFile file(cut);
        // A cut file is reported only by --check: listing it and summing it up both exit 0 and
        // print no error.
        for (const auto& args : {std::vector<std::string>{"--all", file.Name()},
                                 {"--all", "--json", file.Name()},
                                 {"--summary", file.Name()}}) {
            const TResult result = Dump(args);
            EXPECT_EQ(result.ExitCode, 0) << Joined(args);
            EXPECT_EQ(result.Err, "");
        }
    }
}

TEST(WholeStreamCheck, CountOffsetAndErrors)
{
    TBytes stream = Generated(8);
    // Entries 1 and 3 of Damages() are zero-chunk and master-chunk-misplaced, in chunks 2 and 4.
    Damages()[1].Apply(stream); // a zero chunk at 2
    Damages()[3].Apply(stream); // a master chunk at 4
    const TTempFile file(stream);
    const std::string name = file.Name();
    // A directory stands for the recordings under it; this one holds none.
    const std::string empty = (file.Path().parent_path() / "empty").string();
    std::filesystem::create_directory(empty);
    const std::string zero = At(2) + ": zero-chunk: all 131072 bytes are zero\n";
    const std::string master = At(4) + ": master-chunk-misplaced: a master chunk (F5 46 7A BD) "
                                       "where no part begins: 4 is not a multiple of 4096\n";
    struct TCase {
        std::vector<std::string> Args;
        int Exit;
        std::string Out;
        std::string Err;
    };
    // -n counts chunks from the offset, so -n 3 covers chunks 0-2 and finds only the zero chunk,
    // while -n 2 finds nothing. --all overrides -n. -o 3 starts past chunk 2, -o 5 starts past
    // both, and -n 0 checks nothing. Bad integers exit 2, while an unopenable file and an empty
    // directory exit 1.
    const std::vector<TCase> cases = {
        {{"--check", name}, 3, zero + master, ""},
        {{"--check", "-n", "3", name}, 3, zero, ""},
        {{"--check", "-n", "2", name}, 0, "", ""},
        {{"--check", "-n", "2", "--all", name}, 3, zero + master, ""},
        {{"--check", "-o", "3", name}, 3, master, ""},
        {{"--check", "-o", "5", name}, 0, "", ""},
        {{"--check", "-n", "0", name}, 0, "", ""},
        // The listing's filters and options do not change what is checked.
        {{"--check", "--no-video", "--no-other", "-s", "abc", "--labels", name},
         3,
         zero + master,
         ""},
        {{"--check", "/nonexistent/stream.ty"},
         1,
         "",
         "ravelin-dump: Failed to open input file /nonexistent/stream.ty: No such file or "
         "directory\n"},
        {{"--check", empty},
         1,
         empty + ": no recordings (.ty, .ty+, .tmf) under it\n",
         "ravelin-dump: " + empty + ": no recordings (.ty, .ty+, .tmf) under it\n"},
        {{"--check", "-n", "x", name},
         2,
         "",
         "ravelin-dump: 'x' is not a valid integer value for '--count'\n"},
        {{"--check", "-o", "x", name},
         2,
         "",
         "ravelin-dump: 'x' is not a valid integer value for '--offset'\n"},
        // The summary says what it found, and is no failure.
        {{"--summary", "--json", "-n", "3", name}, 0, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Joined(c.Args));
        const TResult result = Dump(c.Args);
        EXPECT_EQ(result.ExitCode, c.Exit);
        // Only --check output is compared. The summary case checks just its exit status and its
        // empty standard error.
        if (c.Args[0] == "--check") {
            EXPECT_EQ(result.Out, c.Out);
        }
        EXPECT_EQ(result.Err, c.Err);
    }
}

// Every adversarial stream of the generator: a clear result, and the
// problems it was built to show.
TEST(WholeStreamCheck, AdversarialStreams)
{
    // Kinds missing from this map get only the general checks, plus the counts below for EveryType
    // and FullTable.
    const std::map<TAdversarialKind, std::vector<std::string>> expected = {
        {TAdversarialKind::EmptyTable, {}},
        {TAdversarialKind::ShortSizes, {}},
        {TAdversarialKind::OversizeTable,
         {At(1) + ": table-too-large: record count 8192 is more than a chunk holds (8191)",
          At(2) + ": table-too-large: record count 65535 is more than a chunk holds (8191)"}},
        {TAdversarialKind::RunawaySizes,
         {At(0, 1) + ": payload-overrun: the payload at chunk offset 131064, 1048575 bytes, ends "
                     "1048567 bytes past the chunk"}},
        {TAdversarialKind::CutInTable,
         {At(1) + ": file-cut: the stream ends after 171 of the chunk's 131072 bytes"}},
        {TAdversarialKind::CutInPayload,
         {At(1) + ": file-cut: the stream ends after 68928 of the chunk's 131072 bytes"}},
    };
    for (const TAdversarialKind kind : AdversarialKinds) {
        SCOPED_TRACE(std::string(AdversarialKindName(kind)));
        // Every adversarial kind is generated with seed 7, and that seed fixes the numbers
        // expected above.
        const TTempFile file(GenerateAdversarialStream(kind, 7));
        const TResult check = Dump({"--check", "--json", file.Name()});
        EXPECT_EQ(check.Err, "");
        std::vector<std::string> lines;
        for (const TJsonObject& problem : ParseJsonLines(check.Out))
            lines.push_back(LineOf(problem));
        // Exit 3 exactly when some problem was printed, and 0 otherwise.
        EXPECT_EQ(check.ExitCode, lines.empty() ? 0 : 3);
        if (expected.count(kind)) {
            EXPECT_EQ(lines, expected.at(kind));
        }
        if (kind == TAdversarialKind::EveryType) {
            // 250 unknown type bytes; the PES-header records of the second
            // chunk (video 0x6, audio 0x3 and 0x9) hold filler.
            EXPECT_EQ(lines.size(), 253u);
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& line) {
                                        return line.find(": unknown-type: ") != std::string::npos;
                                    }),
                      250);
        }
        if (kind == TAdversarialKind::FullTable) {
            // Every sixth record is an empty audio PES-header record.
            EXPECT_EQ(lines.size(), (MaxRecordCount + 1) / 6);
            EXPECT_EQ(lines.front(),
                      At(0, 4) + ": pes-header-missing: audio subtype 0x03 payload of 0 bytes has "
                                 "no room for 00 00 01 and a stream id C0-DF");
        }
        // However hostile the stream, listing it and summing it up in either form must exit 0 with
        // nothing on standard error.
        for (const auto& args : {std::vector<std::string>{"--all", file.Name()},
                                 {"--all", "--json", file.Name()},
                                 {"--summary", file.Name()},
                                 {"--summary", "--json", file.Name()}}) {
            const TResult result = Dump(args);
            EXPECT_EQ(result.ExitCode, 0) << Joined(args);
            EXPECT_EQ(result.Err, "");
        }
    }
}

// ---------------------------------------------------------------------------
// --summary

// The summary adds up what the JSON listing of the same stream shows.
TEST(WholeStreamSummary, AddsUpTheListing)
{
    // Eight chunks: the master chunk, six media chunks and a 30,000-byte partial one, with chunk 2
    // zeroed. That gives the summary one file-cut and one zero-chunk.
    TBytes stream = Generated(6, 30'000);
    Damages()[1].Apply(stream); // a zero chunk at 2
    const TTempFile file(stream);
    const TResult listing = Dump({"--json", "--all", file.Name()});
    const TResult summary = Dump({"--summary", "--json", file.Name()});
    ASSERT_EQ(listing.ExitCode, 0);
    ASSERT_EQ(summary.ExitCode, 0);
    const auto objects = ParseJsonLines(summary.Out);
    ASSERT_EQ(objects.size(), 1u);
    // Wrapping the object in a value allows the chained got["video"]["records"] lookups below.
    const TJsonValue got(objects[0]);

    struct TMedia {
        std::int64_t Records = 0;
        std::int64_t Bytes = 0;
        std::set<std::int64_t> Pts;
    };
    std::int64_t chunks = 0;
    std::int64_t masters = 0;
    std::int64_t cut = 0;
    std::int64_t records = 0;
    std::int64_t other = 0;
    std::map<std::string, TMedia> media;
    // Maps (type, subtype) to (records, bytes), in the same shape that is built from the summary's
    // "types" array.
    std::map<std::pair<std::int64_t, std::int64_t>, std::pair<std::int64_t, std::int64_t>> types;
    for (const TJsonObject& object : ParseJsonLines(listing.Out)) {
        if (object.count("file_offset")) {
            ++chunks;
            // A chunk counts as a master chunk when its first four bytes are F5 46 7A BD; each
            // comparison adds 0 or 1.
            masters += std::get<std::string>(object.at("first_bytes")) == "F5 46 7A BD";
            // A chunk that delivered fewer than its 131072 bytes is cut.
            cut += object.at("delivered").Integer() < 131072;
            continue;
        }
        ++records;
        // Type 0xE0 is video, 0xC0 is audio, and every other type counts as other.
        const std::string kind = object.at("type").Integer() == 0xE0   ? "video"
                                 : object.at("type").Integer() == 0xC0 ? "audio"
                                                                       : "";
        auto& type = types[{object.at("type").Integer(), object.at("subtype").Integer()}];
        ++type.first;
        // A record with its data inline takes no bytes.
        type.second += object.count("inline_data") ? 0 : object.at("size").Integer();
        if (kind.empty()) {
            ++other;
            continue;
        }
        ++media[kind].Records;
        // Media bytes use each record's size, and pts_min and pts_max come from the sorted set of
        // PTS.
        media[kind].Bytes += object.at("size").Integer();
        if (object.count("pts"))
            media[kind].Pts.insert(object.at("pts").Integer());
    }

    EXPECT_EQ(got["chunks"].Integer(), chunks);
    // The summary's chunk count must agree with the listing and also equal the 8 chunks of this
    // stream.
    EXPECT_EQ(got["chunks"].Integer(), 8);
    EXPECT_EQ(got["master_chunks"].Integer(), masters);
    EXPECT_EQ(got["cut_chunks"].Integer(), cut);
    EXPECT_EQ(got["records"].Integer(), records);
    EXPECT_EQ(got["other"]["records"].Integer(), other);
    for (const std::string kind : {"video", "audio"}) {
        SCOPED_TRACE(kind);
        const TMedia& expected = media[kind];
        ASSERT_FALSE(expected.Pts.empty());
        EXPECT_EQ(got[kind]["records"].Integer(), expected.Records);
        EXPECT_EQ(got[kind]["bytes"].Integer(), expected.Bytes);
        EXPECT_EQ(got[kind]["pts_min"].Integer(), *expected.Pts.begin());
        EXPECT_EQ(got[kind]["pts_max"].Integer(), *expected.Pts.rbegin());
    }
    const auto& video = media["video"].Pts;
    // PTS count 90 kHz ticks, so 225,000 ticks between the first and last video PTS make 2.5 s.
    const double duration = static_cast<double>(*video.rbegin() - *video.begin()) / 90'000;
    // The summary's duration must be within half a millisecond of the one worked out from the
    // listing's video PTS.
    EXPECT_NEAR(std::get<double>(got["duration_s"]), duration, 0.0005);

    std::map<std::pair<std::int64_t, std::int64_t>, std::pair<std::int64_t, std::int64_t>> listed;
    for (const TJsonValue& type : got["types"].Array()) {
        EXPECT_TRUE(type.Has("kind"));
        listed[{type["type"].Integer(), type["subtype"].Integer()}] = {type["records"].Integer(),
                                                                       type["bytes"].Integer()};
    }
    EXPECT_EQ(listed, types);
    // Exactly two kinds of problem, each seen once: the partial last chunk and the zeroed chunk 2.
    EXPECT_EQ(got["problems"], TJsonValue(TJsonObject{{"file-cut", 1}, {"zero-chunk", 1}}));
}

// The text form of a small hand-built stream, written out by hand: a master
// chunk, a media chunk and a cut one.
TEST(WholeStreamSummary, TextTable)
{
    // Builds a PES packet. It has the start code, the stream id, flags 0x81 0x80 and a header
    // length byte, then the PTS in five bytes with its marker bits, padded with 0x55 to size.
    // 324,000,000 is below 2^30, so its first PTS byte is just 0x21.
    const auto pes = [](std::uint8_t id, std::size_t size, std::uint32_t pts) {
        TBytes bytes = {0x00, 0x00, 0x01, id, 0x00, 0x00, 0x81, 0x80, 0x07};
        bytes.push_back(static_cast<std::uint8_t>(0x21 | ((pts >> 29) & 0x0E)));
        bytes.push_back(static_cast<std::uint8_t>(pts >> 22));
        bytes.push_back(static_cast<std::uint8_t>(0x01 | ((pts >> 14) & 0xFE)));
        bytes.push_back(static_cast<std::uint8_t>(pts >> 7));
        bytes.push_back(static_cast<std::uint8_t>(0x01 | ((pts << 1) & 0xFE)));
        // Each size used here is at least 16, so the 14 header bytes are never cut off.
        bytes.resize(size, 0x55);
        return bytes;
    };
    // Only the four signature bytes are set; the rest of the master chunk is zero.
    TBytes master(ChunkSize, 0);
    master[0] = 0xF5, master[1] = 0x46, master[2] = 0x7A, master[3] = 0xBD;
    // PTS 1:00:00.000 and 1:00:02.500 (324,000,000 and 324,225,000 ticks).
    // 16-bit counts, as recorders since the first write them: bytes 2-3 name
    // the sequence header's record, or none.
    const TBytes media = TChunkBuilder()
                             .Record(40, 7, 0xE0)
                             .Record(30, 0xB, 0xE0)
                             .Record(16, 3, 0xC0)
                             .Record(0, 0, 0x05)
                             .Payload(pes(0xE0, 40, 324'000'000))
                             .Payload(pes(0xE0, 30, 324'225'000))
                             .Payload(pes(0xC0, 16, 324'000'000))
                             .Tag(0x00, 0x80)
                             .Bytes();
    // One 576-byte audio record, with the chunk cut to 100 bytes. Its 20-byte table still fits, so
    // the summary counts it, and audio shows 2 records and 16 + 576 = 592 bytes.
    TBytes cut = TChunkBuilder().Record(576, 4, 0xC0).Tag(0xFF, 0xFF).Bytes();
    cut.resize(100);
    // Chunk 0 is the master chunk, chunk 1 is the media chunk and chunk 2 is the cut one, giving 3
    // chunks and 5 records.
    const TTempFile file(Concat({master, media, cut}));

    const TResult result = Dump({"--summary", file.Name()});
    EXPECT_EQ(result.ExitCode, 0);
    // Video bytes are 40 + 30 = 70. The duration is (324,225,000 - 324,000,000) / 90,000 = 2.5 s,
    // and the one 0x05 record is the "other".
    EXPECT_EQ(result.Out, "chunks    3 (1 master, 1 cut)\n"
                          "records   5\n"
                          "duration  2.500 s, from the video PTS\n"
                          "\n"
                          "kind      records         bytes  first PTS      last PTS\n"
                          "video           2            70  1:00:00.000    1:00:02.500\n"
                          "audio           2           592  1:00:00.000    1:00:00.000\n"
                          "other           1\n"
                          "\n"
                          "type  subtype  kind     records         bytes  what\n"
                          "0x05  0x0      0x05           1             0  other data\n"
                          "0xC0  0x3      aud-P          1            16  audio\n"
                          "0xC0  0x4      audio          1           576  audio\n"
                          "0xE0  0x7      vid-H          1            40  video\n"
                          "0xE0  0xB      video          1            30  video\n"
                          "\n"
                          "problems  1: file-cut 1\n");

    // With --check: the problems, then the summary.
    const TResult both = Dump({"--check", "--summary", file.Name()});
    // --check exits 3 for the cut chunk, and its lines come first, then a blank line, then the
    // same summary as alone.
    EXPECT_EQ(both.ExitCode, 3);
    EXPECT_EQ(both.Out, At(2) +
                            ": file-cut: the stream ends after 100 of the chunk's 131072 "
                            "bytes\n\n" +
                            result.Out);
}

// ---------------------------------------------------------------------------
// Recorder generations

// The first recorder software wrote the count in byte 0 alone, with bit 7 of
// byte 3 clear: the analysis reads it so, and finds the same records, PTS and
// soundness as in the 16-bit twin of the stream. The listing keeps reading
// bytes 0-1 but for --recorder-count.
TEST(WholeStreamCounts, EightBitCountsAreReadAsTheRecorderWroteThem)
{
    // The two streams share seed and chunk count and differ only in EightBitCounts.
    TStreamOptions options;
    options.Seed = 2026;
    options.MediaChunks = 6;
    const TTempFile sixteen(GenerateStream(options));
    options.EightBitCounts = true;
    const TTempFile eight(GenerateStream(options));

    const TResult check = Dump({"--check", eight.Name()});
    EXPECT_EQ(check.ExitCode, 0);
    EXPECT_EQ(check.Out, "");

    const auto summary = [](const std::string& name) {
        const TResult result = Dump({"--summary", "--json", name});
        EXPECT_EQ(result.ExitCode, 0);
        return ParseJsonLines(result.Out).at(0);
    };
    TJsonObject eightSummary = summary(eight.Name());
    TJsonObject sixteenSummary = summary(sixteen.Name());
    // All 6 media chunks are 8-bit; the master chunk is not counted among them.
    EXPECT_EQ(eightSummary.at("eight_bit_chunks").Integer(), 6);
    EXPECT_EQ(sixteenSummary.at("eight_bit_chunks").Integer(), 0);
    // With the one field that must differ removed, every other total must match the twin's.
    eightSummary.erase("eight_bit_chunks");
    sixteenSummary.erase("eight_bit_chunks");
    EXPECT_EQ(eightSummary, sixteenSummary);

    // Listed by the recorder's count, every record line is the twin's.
    const auto lines = [](const std::vector<std::string>& args) {
        const TResult result = Dump(args);
        EXPECT_EQ(result.ExitCode, 0);
        std::vector<std::string> records;
        for (const TJsonObject& object : ParseJsonLines(result.Out))
            if (object.count("line"))
                records.push_back(std::get<std::string>(object.at("line")));
        return records;
    };
    const auto twin = lines({"--all", "--json", sixteen.Name()});
    // More than 400 records, so the comparison covers a real amount of content.
    EXPECT_GT(twin.size(), 400u);
    EXPECT_EQ(lines({"--all", "--json", "--recorder-count", eight.Name()}), twin);
    // By bytes 0-1, byte 1 (the sequence header's record) makes the count too
    // large for the chunk in most chunks, which then list nothing.
    EXPECT_LT(lines({"--all", "--json", eight.Name()}).size(), twin.size());

    // The first JSON object from -o 1 is the object of chunk 1, the first media chunk.
    const TResult chunks = Dump({"--json", "-o", "1", eight.Name()});
    const TJsonObject first = ParseJsonLines(chunks.Out).at(0);
    // "records" comes from bytes 0-1 and "recorder_records" from byte 0 alone. A 16-bit reading of
    // 291 (0x0123) would give 35 (0x23).
    EXPECT_EQ(first.at("recorder_records").Integer(), first.at("records").Integer() % 256);
}

// A Series 3 stream is named in one line and judged no further, with an exit
// status of its own; the listing reads its bytes as any chunk's.
TEST(WholeStreamLayout, ASeries3StreamIsNamedNotJudged)
{
    TStreamOptions options;
    options.Seed = 2026;
    options.MediaChunks = 3;
    options.Series3 = true;
    const TTempFile stream(GenerateStream(options));

    const TResult check = Dump({"--check", stream.Name()});
    // Exit status 4 is kept for a layout that is named but not judged, and it is neither 0 nor 3.
    EXPECT_EQ(check.ExitCode, 4);
    EXPECT_EQ(check.Out, "chunk 0 (file offset 0): the Series 3 layout: its chunks hold "
                         "transport-stream fragments, which are not judged\n");
    const TResult json = Dump({"--check", "--json", stream.Name()});
    EXPECT_EQ(json.Out, R"({"layout":"series-3","chunk":0,"file_offset":0})"
                        "\n");

    const TResult summary = Dump({"--summary", stream.Name()});
    EXPECT_EQ(summary.ExitCode, 4);
    // Four chunks: the master chunk and 3 media chunks, with the layout named from chunk 0.
    EXPECT_NE(summary.Out.find("chunks    4 (1 master, 0 cut)\nlayout    Series 3 from chunk 0"),
              std::string::npos)
        << summary.Out;
    EXPECT_NE(summary.Out.find("problems  not judged"), std::string::npos);
    // The summary must not claim the stream is free of problems, since it was never judged.
    EXPECT_EQ(summary.Out.find("problems  none"), std::string::npos);
    const TJsonObject totals =
        ParseJsonLines(Dump({"--summary", "--json", stream.Name()}).Out).at(0);
    EXPECT_EQ(std::get<std::string>(totals.at("layout")), "series-3");
    EXPECT_EQ(totals.at("chunks").Integer(), 4);

    const TResult listing = Dump({"--all", "--json", stream.Name()});
    EXPECT_EQ(listing.ExitCode, 0);
    std::vector<TJsonObject> chunks;
    // Objects without "line" are the chunk objects, and one is expected for each of the 4 chunks.
    for (const TJsonObject& object : ParseJsonLines(listing.Out))
        if (!object.contains("line"))
            chunks.push_back(object);
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(std::get<std::string>(chunks[0].at("first_bytes")), "F5 46 7A BD");
}

// ---------------------------------------------------------------------------
// The PTS against FFmpeg

std::optional<std::string> FindProgram(const std::string& name)
{
    // Searches PATH in order, falling back to "/usr/bin:/bin" when it is unset, and returns the
    // first executable match.
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const auto candidate = std::filesystem::path(folder) / name;
        // Empty PATH entries are skipped rather than taken as the current directory.
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::nullopt;
}

// FFmpeg's ty demuxer takes each packet's PTS from the PES headers of the
// records; on a stream it accepts, the PTS of ravelin-dump's records are
// exactly its packets' PTS, one for one.
TEST(WholeStreamPts, EqualFfprobePacketPts)
{
    const auto ffprobe = FindProgram("ffprobe");
    if (!ffprobe)
        GTEST_SKIP() << "ffprobe is not installed (scripts/setup installs ffmpeg)";

    // Unnamed members keep their defaults, so TVariant{"later series"} means default counts and
    // MPEG audio.
    struct TVariant {
        const char* Name;
        bool Early = false;
        bool EightBit = false;
        TAudioKind Audio = TAudioKind::Mpeg;
    };
    for (const TVariant& variant :
         {TVariant{"later series"}, TVariant{"early series", true},
          TVariant{"8-bit counts", true, true},
          TVariant{"DirecTV, AC-3", false, false, TAudioKind::Ac3},
          TVariant{"DirecTV, MPEG audio", false, false, TAudioKind::DirecTvMpeg}}) {
        SCOPED_TRACE(variant.Name);
        TStreamOptions options;
        options.Seed = 2026;
        options.MediaChunks = 12;
        options.EarlySeries = variant.Early;
        options.EightBitCounts = variant.EightBit;
        options.Audio = variant.Audio;
        const TTempFile file(GenerateStream(options));
        // noparse and nofillin stop ffprobe from parsing packets or filling in missing timestamps,
        // so each packet keeps the PTS read from the stream. csv=p=0 prints one bare value per
        // line.
        const TResult probe =
            RunTool(*ffprobe, TRun{{"-v", "error", "-fflags", "+noparse+nofillin", "-show_packets",
                                    "-show_entries", "packet=pts", "-of", "csv=p=0", file.Name()},
                                   TStdout::Pipe,
                                   {}});
        ASSERT_EQ(probe.ExitCode, 0) << probe.Err;
        std::multiset<std::int64_t> theirs;
        std::istringstream lines(probe.Out);
        // Packets without a PTS print "N/A" and are skipped. The multiset keeps repeats, since an
        // audio and a video packet can share a PTS.
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line != "N/A")
                theirs.insert(std::stoll(line));

        // By the counts as the recorder wrote them, as FFmpeg reads them.
        const TResult listing = Dump({"--json", "--all", "--recorder-count", file.Name()});
        ASSERT_EQ(listing.ExitCode, 0);
        std::multiset<std::int64_t> ours;
        for (const TJsonObject& object : ParseJsonLines(listing.Out))
            if (object.count("pts"))
                ours.insert(object.at("pts").Integer());

        // More than 150 PTS from ffprobe, so equal sets cannot pass with almost nothing in them.
        EXPECT_GT(theirs.size(), 150u);
        // Multiset equality ignores order but counts every repeat, so each PTS must appear in both
        // sets the same number of times.
        EXPECT_TRUE(ours == theirs)
            << ours.size() << " PTS here, " << theirs.size() << " from ffprobe";
        // And the stream it accepts is sound.
        const TResult check = Dump({"--check", file.Name()});
        // Each stream ffprobe accepts must also pass --check with no problems.
        EXPECT_EQ(check.ExitCode, 0);
        EXPECT_EQ(check.Out, "");
    }
}

} // namespace
} // namespace ravelin::test
