// Inputs a reader meets in the wild, through ravelin-dump end to end: each
// ends in a clear listing or message and a documented exit status, never a
// crash or a hang.

#include "tests/support/ChunkBuilder.h"
#include "tests/support/ExampleChunk.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
        {"an offset far past the end", example, {"-o", "2147483647"}, ""},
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
        EXPECT_EQ(result.Err, "");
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
        {"a directory", {folder}, 1, "", "ravelin-dump: Failed to open input file " + folder},
        {"a 5,000-character name",
         {longName},
         1,
         "",
         "ravelin-dump: Failed to open input file " + longName},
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

} // namespace
} // namespace ravelin::test
