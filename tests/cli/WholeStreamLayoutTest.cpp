// A Series 3 stream: named, not judged.

#include "tests/cli/WholeStream.h"

#include "stream/Chunk.h"

#include "generator/StreamGenerator.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/JsonReader.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace ravelin::test {
namespace {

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
    EXPECT_EQ(check.ExitCode, 4);
    EXPECT_EQ(check.Out, "chunk 0 (file offset 0): the Series 3 layout: its chunks hold "
                         "transport-stream fragments, which are not judged\n");
    const TResult json = Dump({"--check", "--json", stream.Name()});
    EXPECT_EQ(json.Out, R"({"type":"layout","layout":"series-3","chunk":0,"file_offset":0})"
                        "\n"
                        R"({"type":"verdict","verdict":"not-judged","chunks":4,"problems":{}})"
                        "\n");

    const TResult summary = Dump({"--summary", stream.Name()});
    EXPECT_EQ(summary.ExitCode, 4);
    EXPECT_NE(summary.Out.find("chunks    4 (1 master, 0 cut)\nlayout    Series 3 from chunk 0"),
              std::string::npos)
        << summary.Out;
    EXPECT_NE(summary.Out.find("problems  not judged"), std::string::npos);
    EXPECT_EQ(summary.Out.find("problems  none"), std::string::npos);
    const TJsonObject totals =
        ParseJsonLines(Dump({"--summary", "--json", stream.Name()}).Out).at(0);
    EXPECT_EQ(std::get<std::string>(totals.at("layout")), "series-3");
    EXPECT_EQ(totals.at("chunks").Integer(), 4);

    const TResult listing = Dump({"--all", "--json", stream.Name()});
    EXPECT_EQ(listing.ExitCode, 0);
    std::vector<TJsonObject> chunks;
    for (const TJsonObject& object : ParseJsonLines(listing.Out))
        if (!object.contains("line"))
            chunks.push_back(object);
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(std::get<std::string>(chunks[0].at("first_bytes")), "F5 46 7A BD");
}

// Fragments that read as a table are listed as the bytes say, and named
// once on standard error; a listing of the master chunk alone says nothing.
TEST(WholeStreamLayout, ASeries3ChunkListedAsATableIsNamed)
{
    TStreamOptions options;
    options.Seed = 2026;
    options.MediaChunks = 3;
    options.Series3 = true;
    std::vector<std::uint8_t> bytes = GenerateStream(options);
    bytes[2 * ChunkSize] = 0x00; // a count of 256
    bytes[2 * ChunkSize + 1] = 0x01;
    const TTempFile stream(bytes);
    for (const char* offset : {"2", "0"}) {
        const TResult listing = Dump({"--offset", offset, "--count", "3", stream.Name()});
        EXPECT_EQ(listing.ExitCode, 0) << offset;
        EXPECT_EQ(listing.Err, "ravelin-dump: chunk 2 lies behind the Series 3 master chunk 0: its "
                               "bytes are transport-stream fragments, and the records listed of "
                               "it are no records.\n")
            << offset;
    }
    EXPECT_EQ(Dump({"--offset", "0", "--count", "1", stream.Name()}).Err, "");
}

} // namespace
} // namespace ravelin::test
