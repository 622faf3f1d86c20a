// --check on sound generated streams and on damaged copies of them: each
// problem at its chunk and record, as text and as JSON.

#include "tests/cli/WholeStream.h"

#include "generator/StreamGenerator.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/JsonReader.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace ravelin::test {
namespace {

// The line --check prints for a JSON problem object.
std::string LineOf(const TJsonObject& problem)
{
    const auto chunk = static_cast<std::size_t>(problem.at("chunk").Integer());
    // The JSON file offset must equal the chunk index times ChunkSize, so the JSON and text places
    // agree.
    EXPECT_EQ(problem.at("file_offset").Integer(), static_cast<std::int64_t>(chunk * ChunkSize));
    std::string place = At(chunk);
    // Only record problems carry an index; a chunk problem keeps the place At(chunk) gives.
    if (problem.count("index")) {
        const auto index = static_cast<std::size_t>(problem.at("index").Integer());
        // The header lies 4 + 16 * index bytes into the chunk: chunk 1, index 2 gives 131072 + 36
        // = 131108.
        EXPECT_EQ(problem.at("header_offset").Integer(),
                  static_cast<std::int64_t>(chunk * ChunkSize + 4 + 16 * index));
        place = At(chunk, index);
    }
    EXPECT_EQ(std::get<std::string>(problem.at("type")), "problem");
    // A chunk problem has exactly the five members read here: chunk, file_offset, type, problem
    // and detail. A record problem adds index and header_offset, making seven.
    EXPECT_EQ(problem.size(), problem.count("index") ? 7u : 5u);
    return place + ": " + std::get<std::string>(problem.at("problem")) + ": " +
           std::get<std::string>(problem.at("detail"));
}

// Runs --check on the stream as text and as JSON. Both must give exactly these lines in this
// order, with exit 3 when there are any lines and 0 when there are none.
void ExpectCheck(const TBytes& stream, const std::vector<std::string>& lines)
{
    const TTempFile file(stream);
    std::string expected;
    for (const std::string& line : lines)
        expected += line + "\n";
    // The text output is the lines, each ending in a newline, and stderr stays empty even when
    // problems are found.
    const TResult text = Dump({"--check", file.Name()});
    EXPECT_EQ(text.Out, expected);
    EXPECT_EQ(text.Err, "");
    EXPECT_EQ(text.ExitCode, lines.empty() ? 0 : 3);

    // The JSON run must give the same lines through LineOf, so the two outputs cannot drift apart.
    const TResult json = Dump({"--check", "--json", file.Name()});
    EXPECT_EQ(json.ExitCode, lines.empty() ? 0 : 3);
    const TCheckedJson checked = ParseCheckJson(json.Out);
    std::vector<std::string> fromJson;
    std::map<std::string, std::int64_t> byKind;
    for (const TJsonObject& problem : checked.Problems) {
        fromJson.push_back(LineOf(problem));
        ++byKind[std::get<std::string>(problem.at("problem"))];
    }
    EXPECT_EQ(fromJson, lines);
    // The verdict sums them up by kind.
    EXPECT_EQ(std::get<std::string>(checked.Verdict.at("verdict")),
              lines.empty() ? "sound" : "damaged");
    // The verdict's per-kind counts must equal a tally made from the problem objects themselves.
    EXPECT_EQ(VerdictProblems(checked.Verdict), byKind);
    // Chunks are counted rounding up, so a cut chunk still counts: 8 * 131072 + 1234 bytes gives
    // 9.
    EXPECT_EQ(checked.Verdict.at("chunks").Integer(),
              static_cast<std::int64_t>((stream.size() + ChunkSize - 1) / ChunkSize));
}

TEST(WholeStreamCheck, SoundStreamsReportNothing)
{
    // Tries a plain stream, one with the early video series, and one with AC-3 audio.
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
    // The chunk index of each damage assumes these 9 chunks: a master chunk and 8 media chunks.
    ASSERT_EQ(sound.size(), 9 * ChunkSize);
    std::vector<std::string> all;
    TBytes everything = sound;
    for (const TDamage& damage : Damages()) {
        SCOPED_TRACE(damage.Kind);
        // Each damage alone on a fresh copy must report its own line and nothing else.
        TBytes damaged = sound;
        const std::string line = damage.Apply(damaged);
        ExpectCheck(damaged, {line});
        // The same damage is also added to the shared copy. Each kind finds its records anew and
        // uses a chunk of its own, so the lines match the single-damage ones.
        all.push_back(damage.Apply(everything));
    }
    // All of them in one stream, in stream order.
    ExpectCheck(everything, all);
}

// A file cut anywhere: one file-cut at the chunk where it ends, nothing else.
TEST(WholeStreamCheck, FilesCutAnywhere)
{
    // Three media chunks make a 4-chunk stream, so every length below cuts inside it, from within
    // the first four bytes up to one byte short of the end.
    const TBytes sound = Generated(3);
    for (const std::size_t length :
         {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{20}, std::size_t{2000},
          ChunkSize - 1, ChunkSize + 1, ChunkSize + 100, 2 * ChunkSize + 70'000,
          4 * ChunkSize - 1}) {
        SCOPED_TRACE(length);
        TBytes cut(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(length));
        // The cut chunk is length / ChunkSize and the bytes kept of it are length % ChunkSize:
        // ChunkSize + 100 gives chunk 1 with 100 bytes.
        const std::size_t chunk = length / ChunkSize;
        ExpectCheck(cut, {At(chunk) + ": file-cut: the stream ends after " +
                          std::to_string(length % ChunkSize) + " of the chunk's 131072 bytes"});
        const TTempFile file(cut);
        // Listing and summary must read a cut file without failing, with exit 0 and nothing on
        // stderr.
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
    // The damage sits at chunks 2 and 4. With -n 3, chunks 0 to 2 are read and only the zero chunk
    // is seen; -n 2 stops before it; --all overrides the count; -o 3 starts past chunk 2; -o 5
    // starts past both. Exit 1 marks nothing to read or a file that cannot be opened, and exit 2 a
    // value that is not an integer.
    const std::vector<TCase> cases = {
        {{"--check", name}, 3, zero + master, ""},
        {{"--check", "-n", "3", name}, 3, zero, ""},
        {{"--check", "-n", "2", name}, 0, "", ""},
        {{"--check", "-n", "2", "--all", name}, 3, zero + master, ""},
        {{"--check", "-o", "3", name}, 3, master, ""},
        {{"--check", "-o", "5", name}, 0, "", ""},
        // Nothing read is not sound, and says so.
        {{"--check", "-n", "0", name},
         1,
         "",
         "ravelin-dump: " + name + ": no chunk read: the count is 0\n"},
        {{"--check", "-o", "99", name},
         1,
         "",
         "ravelin-dump: " + name + ": no chunk at offset 99: the file holds 9 chunks\n"},
        {{"--summary", "-o", "9", name},
         1,
         "",
         "ravelin-dump: " + name + ": no chunk at offset 9: the file holds 9 chunks\n"},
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
        // Output is compared only for --check; the --summary cases check just the exit status and
        // stderr.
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
    // Kinds missing from this map, such as EveryType and FullTable, are checked by their counts
    // below; the kinds listed must give exactly these lines.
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
        const TTempFile file(GenerateAdversarialStream(kind, 7));
        const TResult check = Dump({"--check", "--json", file.Name()});
        EXPECT_EQ(check.Err, "");
        std::vector<std::string> lines;
        for (const TJsonObject& problem : ParseCheckJson(check.Out).Problems)
            lines.push_back(LineOf(problem));
        // Exit 3 follows from there being any problem at all, whatever its kind.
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
        // Whatever --check finds, listing and summary must read the whole stream, as text and as
        // JSON, with exit 0 and no error.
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

} // namespace
} // namespace ravelin::test
