// The first recorders' 8-bit record counts.

#include "tests/cli/WholeStream.h"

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

// The first recorder software wrote the count in byte 0 alone, with bit 7 of
// byte 3 clear: the analysis reads it so, and finds the same records, PTS and
// soundness as in the 16-bit twin of the stream. The listing keeps reading
// bytes 0-1 but for --recorder-count.
TEST(WholeStreamCounts, EightBitCountsAreReadAsTheRecorderWroteThem)
{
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
    EXPECT_EQ(eightSummary.at("eight_bit_chunks").Integer(), 6);
    EXPECT_EQ(sixteenSummary.at("eight_bit_chunks").Integer(), 0);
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
    EXPECT_GT(twin.size(), 400u);
    EXPECT_EQ(lines({"--all", "--json", "--recorder-count", eight.Name()}), twin);
    // By bytes 0-1, byte 1 (the sequence header's record) makes the count too
    // large for the chunk in most chunks, which then list nothing.
    EXPECT_LT(lines({"--all", "--json", eight.Name()}).size(), twin.size());

    const TResult chunks = Dump({"--json", "-o", "1", eight.Name()});
    const TJsonObject first = ParseJsonLines(chunks.Out).at(0);
    EXPECT_EQ(first.at("recorder_records").Integer(), first.at("records").Integer() % 256);
}

} // namespace
} // namespace ravelin::test
