/*
 * Exercises the chunk analysis and the stream walk through their observers. Single chunks built
 * with TChunkBuilder go through AnalyseChunk via Analyse. Whole files written to a temporary file
 * go through TRunStream::Open and WalkStream via Walk or directly. A TFound observer keeps every
 * chunk, record and problem, and renders each problem as text, so a case can compare the exact
 * messages. TSummaryCollector is checked last against hand-counted totals of a small stream.
 */
#include "analysis/StreamWalk.h"

#include "analysis/StreamSummary.h"
#include "generator/StreamGenerator.h"
#include "generator/TmfArchive.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/FailingSocket.h"
#include "tests/support/Recorders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace ravelin {
namespace {

using test::PatternBytes;
using test::TChunkBuilder;
using test::TTempFile;
using TBytes = std::vector<std::uint8_t>;

// Keeps what a walk found: the chunks and records, and each problem as
// "kind: detail" or "kind@index: detail".
class TFound final : public TStreamObserver {
public:
    // Each callback keeps a copy of the facts it is handed, in the order the walk tells them, so
    // tests can index into them afterwards.
    void ChunkFound(const TChunkFacts& chunk) override { Chunks.push_back(chunk); }
    void RecordFound(const TRecordFacts& record) override { Records.push_back(record); }
    void ProblemFound(const TProblem& problem) override
    {
        Problems.push_back(problem);
        // The problem's kind table gives its name; only problems placed at a record carry the
        // record's index, so "payload-overrun@1" names record 1 while "file-cut" has no index.
        std::string text(Problem(problem.Kind).Name);
        if (Problem(problem.Kind).Place == TProblemPlace::Record)
            text += "@" + std::to_string(problem.Index);
        Texts.push_back(text + ": " + problem.Detail);
    }

    std::vector<TChunkFacts> Chunks;
    std::vector<TRecordFacts> Records;
    std::vector<TProblem> Problems;
    std::vector<std::string> Texts;
};

// Copies at most ChunkSize bytes into a fresh chunk and analyses it as chunk `number`.
// `delivered`, not the vector's length, tells the analysis how many bytes the file gave, so a case
// can cut a chunk short without shortening its bytes.
TFound Analyse(const TBytes& bytes, std::int64_t number = 1, std::size_t delivered = ChunkSize)
{
    auto chunk = std::make_unique<TChunk>();
    std::copy_n(bytes.begin(), std::min(bytes.size(), ChunkSize), chunk->begin());
    TFound found;
    AnalyseChunk(*chunk, number, delivered, found);
    return found;
}

// A whole chunk of zeros behind the master-chunk signature. AnalyseChunk reads a record count from
// these bytes, but ChunkFacts shows that it walks none of those records.
TBytes MasterChunk()
{
    TBytes bytes(ChunkSize, 0);
    std::copy(MasterChunkSignature.begin(), MasterChunkSignature.end(), bytes.begin());
    bytes[7] = 0x02; // as real master chunks go on; not looked at
    return bytes;
}

// A 16-byte PES header: start code, the stream id, zero length, flags, a header length of 7, then
// five PTS bytes that RecordFacts reads as a PTS of 0, and two stuffing bytes. A larger `size`
// pads with 0x55; a smaller one truncates, as Pes(0xC0, 10) does in RecordFacts.
TBytes Pes(std::uint8_t streamId, std::size_t size = 16)
{
    TBytes bytes = {0x00, 0x00, 0x01, streamId, 0x00, 0x00, 0x81, 0x80,
                    0x07, 0x21, 0x00, 0x01,     0x00, 0x01, 0xFF, 0xFF};
    bytes.resize(size, 0x55);
    return bytes;
}

// The tail every unknown-type detail ends with; the six type bytes it lists are the ones the "type
// bytes" case does not flag.
const std::string NotKnown = " is none of 0x01, 0x02, 0x03, 0x05, 0xC0, 0xE0";

// Audio, then the sequence header, then a GOP header, with bytes 2-3 as given.
TBytes SequenceChunk(std::uint8_t byte2, std::uint8_t byte3)
{
    // Record 0 is audio, record 1 is the video record of subtype 0x07, and record 2 is the GOP
    // header. So Tag(0x01, 0x80) names the right record, and the 20 zero bytes give records 1 and
    // 2 their payloads.
    return TChunkBuilder()
        .Record(16, 3, 0xC0)
        .Record(12, 7, 0xE0)
        .Record(8, 0xC, 0xE0)
        .Payload(Pes(0xC0))
        .Payload(TBytes(20, 0x00))
        .Tag(byte2, byte3)
        .Bytes();
}

TEST(StreamWalk, ProblemsOfOneChunk)
{
    // MaxRecordCount (8191) payload-less records: the largest count that is still accepted, set
    // against the 8192 of "a table too large".
    TBytes fullTable = [] {
        TChunkBuilder builder;
        for (std::size_t i = 0; i < MaxRecordCount; ++i)
            builder.Record(0, 0xE, 0x01);
        return builder.Bytes();
    }();
    // One nonzero byte in the last position means the chunk is neither a zero chunk nor a table
    // with records: its count is 0, and nothing is told.
    TBytes notQuiteZero(ChunkSize, 0);
    notQuiteZero.back() = 1;

    struct TCase {
        std::string Name;
        TBytes Chunk;
        std::int64_t Number;
        std::size_t Delivered;
        std::vector<std::string> Problems;
    };
    // Payloads follow the table, which ends at 4 + 16 * count. In "a payload past the end" the
    // table ends at 52, record 1's payload starts at 52 + 1000 = 1052, and 1052 + 130100 = 131152,
    // which is 80 past 131072. The "up to the end" case ends at exactly 1036 + 130036 = 131072. In
    // "two problems" the payload starts at 20 and is 131072 long, so it ends 20 past the chunk.
    const std::vector<TCase> cases = {
        // Bit 7 of byte 3 set: the count is 16 bits wide.
        {"a table too large",
         TChunkBuilder().Count(8192).Tag(0xFF, 0xFF).Bytes(),
         3,
         ChunkSize,
         {"table-too-large: record count 8192 is more than a chunk holds (8191)"}},
        {"the largest table", fullTable, 3, ChunkSize, {}},
        {"a master chunk at 0", MasterChunk(), 0, ChunkSize, {}},
        {"a master chunk at 4096", MasterChunk(), 4096, ChunkSize, {}},
        {"a master chunk at 4097",
         MasterChunk(),
         4097,
         ChunkSize,
         {"master-chunk-misplaced: a master chunk (F5 46 7A BD) where no part begins: 4097 is "
          "not a multiple of 4096"}},
        {"a zero chunk",
         TBytes(ChunkSize, 0),
         2,
         ChunkSize,
         {"zero-chunk: all 131072 bytes are zero"}},
        {"zeros, cut",
         TBytes(ChunkSize, 0),
         2,
         5000,
         {"file-cut: the stream ends after 5000 of the chunk's 131072 bytes"}},
        {"an empty table with one byte set", notQuiteZero, 2, ChunkSize, {}},
        // Three bytes hold no record count.
        {"three bytes",
         TChunkBuilder().Count(9000).Bytes(),
         2,
         3,
         {"file-cut: the stream ends after 3 of the chunk's 131072 bytes"}},
        {"a payload past the end",
         TChunkBuilder()
             .Record(1000, 0xB, VideoType)
             .Record(130'100, 4, AudioType)
             .Record(10, 2, VideoType)
             .Bytes(),
         1,
         ChunkSize,
         {"payload-overrun@1: the payload at chunk offset 1052, 130100 bytes, ends 80 bytes past "
          "the chunk"}},
        {"a payload up to the end",
         TChunkBuilder().Record(1000, 0xB, VideoType).Record(130'036, 4, AudioType).Bytes(),
         1,
         ChunkSize,
         {}},
        {"other records' sizes locate nothing",
         TChunkBuilder().Record(0xFFFFF, 0, 0x03).Record(16, 4, AudioType).Bytes(),
         1,
         ChunkSize,
         {}},
        {"PES-header records",
         TChunkBuilder()
             .Record(16, 6, VideoType)
             .Record(16, 6, VideoType)
             .Record(16, 3, AudioType)
             .Record(16, 3, AudioType)
             .Record(3, 3, AudioType)
             .Record(16, 7, VideoType)
             .Record(16, 4, AudioType)
             .Payload(Pes(0xE0))
             .Payload(Pes(0xC0))
             .Payload(Pes(0xDF))
             .Payload(Pes(0xE0))
             .Payload({0x00, 0x00, 0x01})
             .Payload(PatternBytes(32, 1))
             .Bytes(),
         1,
         ChunkSize,
         {"pes-header-missing@1: video subtype 0x06 payload begins 00 00 01 C0, not 00 00 01 and "
          "a stream id E0-EF",
          "pes-header-missing@3: audio subtype 0x03 payload begins 00 00 01 E0, not 00 00 01 and "
          "a stream id C0-DF",
          "pes-header-missing@4: audio subtype 0x03 payload of 3 bytes has no room for 00 00 01 "
          "and a stream id C0-DF"}},
        // Its payload starts at 20; two bytes of it came, then four.
        {"a PES-header record cut short",
         TChunkBuilder().Record(16, 6, VideoType).Payload(PatternBytes(16, 9)).Bytes(),
         1,
         22,
         {"file-cut: the stream ends after 22 of the chunk's 131072 bytes"}},
        // A start code may begin at any of the first five bytes: four bytes
        // cannot tell, eight can.
        {"a PES-header record cut after its start",
         TChunkBuilder().Record(16, 6, VideoType).Payload({0x00, 0x00, 0x02, 0xE0}).Bytes(),
         1,
         24,
         {"file-cut: the stream ends after 24 of the chunk's 131072 bytes"}},
        {"a PES-header record cut after its first eight bytes",
         TChunkBuilder()
             .Record(16, 6, VideoType)
             .Payload({0x00, 0x00, 0x02, 0xE0, 0xAA, 0xAA, 0xAA, 0xAA})
             .Bytes(),
         1,
         28,
         {"file-cut: the stream ends after 28 of the chunk's 131072 bytes",
          "pes-header-missing@0: video subtype 0x06 payload begins 00 00 02 E0, not 00 00 01 and "
          "a stream id E0-EF"}},
        {"PES headers some bytes into their payloads",
         TChunkBuilder()
             .Record(16, 6, VideoType)
             .Payload({0xFF, 0x00, 0x00, 0x01, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
             .Record(16, 3, AudioType)
             .Payload({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0})
             .Bytes(),
         1,
         ChunkSize,
         {}},
        {"type bytes",
         [] {
             // Eleven payload-less records, one per type byte, so a record's index is its position
             // in this list: indices 0, 4, 6, 9 and 10 hold the unknown types.
             TChunkBuilder builder;
             for (const std::uint8_t type : std::initializer_list<std::uint8_t>{
                      0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xC0, 0xE0, 0xFF, 0xE1})
                 builder.Record(0, 0, type);
             return builder.Bytes();
         }(),
         1,
         ChunkSize,
         {"unknown-type@0: type 0x00" + NotKnown, "unknown-type@4: type 0x04" + NotKnown,
          "unknown-type@6: type 0x06" + NotKnown, "unknown-type@9: type 0xFF" + NotKnown,
          "unknown-type@10: type 0xE1" + NotKnown}},
        {"two problems of one record",
         TChunkBuilder().Record(0x20000, 3, AudioType).Payload(PatternBytes(8, 2)).Bytes(),
         1,
         ChunkSize,
         {"payload-overrun@0: the payload at chunk offset 20, 131072 bytes, ends 20 bytes past "
          "the chunk",
          "pes-header-missing@0: audio subtype 0x03 payload begins 02 21 40 5F, not 00 00 01 and "
          "a stream id C0-DF"}},
        // Bytes 2-3 of a 16-bit count: 0x8000 | the sequence header's record.
        {"the sequence header named", SequenceChunk(0x01, 0x80), 1, ChunkSize, {}},
        {"no sequence header named", SequenceChunk(0xFF, 0xFF), 1, ChunkSize, {}},
        {"an audio record named as the sequence header",
         SequenceChunk(0x00, 0x80),
         1,
         ChunkSize,
         {"sequence-index-wrong: bytes 2-3 (00 80) name record 0, a record of audio (type 0xC0, "
          "subtype 0x03), not the video record of subtype 0x07 that starts the sequence header"}},
        {"a record past the table named",
         SequenceChunk(0x05, 0x80),
         1,
         ChunkSize,
         {"sequence-index-wrong: bytes 2-3 (05 80) name record 5, past the 3 records of the "
          "table"}},
        // An 8-bit count: byte 1 names the record, bytes 2-3 are not looked at.
        {"an 8-bit count", SequenceChunk(0x05, 0x00), 1, ChunkSize, {}},
        // The named record lies past what the file delivered: not judged.
        {"a named record cut off",
         SequenceChunk(0x02, 0x80),
         1,
         4 + 16 * 2 + 5,
         {"file-cut: the stream ends after 41 of the chunk's 131072 bytes"}},
        // Three whole headers came: the rest of the table is not looked at.
        {"a table cut short",
         [] {
             // The first three records are type 0x01 and the rest 0xFF, so an unknown-type would
             // appear if the walk read past the three headers that 57 = 4 + 16 * 3 + 5 bytes
             // deliver.
             TChunkBuilder builder;
             for (int i = 0; i < 10; ++i)
                 builder.Record(0, 0, i < 3 ? 0x01 : 0xFF);
             return builder.Bytes();
         }(),
         1,
         4 + 16 * 3 + 5,
         {"file-cut: the stream ends after 57 of the chunk's 131072 bytes"}},
    };
    // Beyond the messages, every case must tell exactly one chunk, cut or not. Every problem is
    // placed at the chunk's start, Number * 131072. Record problems are also placed at their
    // header: payload-overrun@1 in chunk 1 lies at 131072 + 4 + 16 = 131092.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFound found = Analyse(c.Chunk, c.Number, c.Delivered);
        EXPECT_EQ(found.Texts, c.Problems);
        ASSERT_EQ(found.Chunks.size(), 1u);
        for (const TProblem& problem : found.Problems) {
            EXPECT_EQ(problem.Chunk, c.Number);
            EXPECT_EQ(problem.FileOffset, c.Number * 131072);
            if (Problem(problem.Kind).Place == TProblemPlace::Record) {
                EXPECT_EQ(problem.HeaderOffset,
                          c.Number * 131072 + 4 + 16 * static_cast<std::int64_t>(problem.Index));
            }
        }
    }
}

TEST(StreamWalk, ChunkFacts)
{
    // A master chunk yields a nonzero RecordCount from its bytes, but Records stays 0 and no
    // record is told: its table is not walked.
    const TFound master = Analyse(MasterChunk(), 0);
    ASSERT_EQ(master.Chunks.size(), 1u);
    EXPECT_TRUE(master.Chunks[0].Master);
    EXPECT_EQ(master.Chunks[0].RecordCount, 18165u);
    EXPECT_EQ(master.Chunks[0].Records, 0u);
    EXPECT_TRUE(master.Records.empty());

    // Delivered 30 = 4 + 16 + 10 holds one whole header of the two, so Records is 1 while
    // RecordCount is 2. FirstBytes shows the count 02 in byte 0 and the tag bytes 1A 3F in bytes
    // 2-3.
    const TFound cut =
        Analyse(TChunkBuilder().Tag(0x1A, 0x3F).Record(0, 0, 1).Record(0, 0, 1).Bytes(), 7, 30);
    ASSERT_EQ(cut.Chunks.size(), 1u);
    const TChunkFacts& facts = cut.Chunks[0];
    EXPECT_EQ(facts.Number, 7);
    EXPECT_EQ(facts.FileOffset, 7 * 131072);
    EXPECT_EQ(facts.Delivered, 30u);
    EXPECT_TRUE(facts.Cut());
    EXPECT_FALSE(facts.Master);
    EXPECT_FALSE(facts.Zero);
    EXPECT_EQ(facts.RecordCount, 2u);
    EXPECT_EQ(facts.FirstBytes, (std::array<std::uint8_t, 4>{0x02, 0x00, 0x1A, 0x3F}));
    EXPECT_EQ(facts.Records, 1u);
    EXPECT_EQ(cut.Records.size(), 1u);
}

// The records of a chunk with the payload cursor, the header timestamp and
// the PTS of the PES header a payload begins with.
TEST(StreamWalk, RecordFacts)
{
    // The table ends at 4 + 4 * 16 = 68.
    TBytes video = Pes(0xE0, 30);
    // Rewrites the PTS bytes 9-13 so that the header carries the PTS 0x123456789 that record 0
    // expects.
    video[9] = 0x29, video[10] = 0x8D, video[11] = 0x15, video[12] = 0xCF, video[13] = 0x13;
    // The extra twelve bytes on record 0 fill the rest of its header, and its last eight give the
    // timestamp 0x0000000102030405 that the expectation reads. The raw record's eight 0xFF bytes
    // likewise give the all-ones timestamp.
    const TBytes bytes =
        TChunkBuilder()
            .Record(30, 0xB, VideoType,
                    {0, 0, 0, 0, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05})
            .Record(10, 4, AudioType)
            .RawRecord(std::array<std::uint8_t, 16>{0x88, 0x08, 0x0E, 0x01, 0, 0, 0, 0, 0xFF, 0xFF,
                                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})
            .Record(16, 3, AudioType)
            .Payload(video)
            .Payload(Pes(0xC0, 10))
            .Payload(Pes(0xC0))
            .Bytes();

    struct TExpected {
        std::int64_t Cursor;
        std::uint64_t Timestamp;
        std::optional<std::uint64_t> Pts;
        std::string Kind;
    };
    const std::vector<TExpected> expected = {
        {68, 0x0000000102030405, 0x123456789, "video"},
        // A 10-byte payload cannot hold the 14-byte header it starts with; the
        // bytes behind it are the next payload's.
        {98, 0, std::nullopt, "audio"},
        {108, 0xFFFFFFFFFFFFFFFF, std::nullopt, "0x01"},
        {108, 0, 0, "aud-P"},
    };
    // Cursors trace the payloads: the table ends at 68, the 30-byte video payload runs to 98, and
    // the 10-byte audio payload runs to 108. Record 2 moves the cursor nothing, since record 3
    // also starts at 108.
    const TFound found = Analyse(bytes, 2);
    EXPECT_TRUE(found.Problems.empty());
    ASSERT_EQ(found.Records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const TRecordFacts& record = found.Records[i];
        EXPECT_EQ(record.ChunkNumber, 2);
        EXPECT_EQ(record.Index, i);
        EXPECT_EQ(record.HeaderOffset, 2 * 131072 + 4 + 16 * static_cast<std::int64_t>(i));
        EXPECT_EQ(record.Cursor, expected[i].Cursor);
        EXPECT_EQ(record.TimestampNs, expected[i].Timestamp);
        EXPECT_EQ(record.Pts, expected[i].Pts);
        EXPECT_EQ(record.Kind().Name(), expected[i].Kind);
    }

    // The last PES header one byte short of the delivered bytes: no PTS, and
    // its start is there, so it is no missing header.
    const TFound cut = Analyse(bytes, 2, 108 + 13);
    ASSERT_EQ(cut.Records.size(), 4u);
    EXPECT_EQ(cut.Records[3].Pts, std::nullopt);
    EXPECT_EQ(cut.Texts, std::vector<std::string>{
                             "file-cut: the stream ends after 121 of the chunk's 131072 bytes"});
}

// Observers that ignore records are not handed them, and a list of observers
// asks again at each chunk which of its own take them: one that gains a
// record taker after it was added to another list still passes the records
// on, and every observer sees every chunk and problem.
TEST(StreamWalk, EveryObserverSeesTheWholeWalk)
{
    // Declares through TakesRecords that it wants no records, so its Records counter shows whether
    // a list of observers still handed it any.
    class TProblemsOnly final : public TStreamObserver {
    public:
        void ChunkFound(const TChunkFacts&) override { ++Chunks; }
        void RecordFound(const TRecordFacts&) override { ++Records; }
        void ProblemFound(const TProblem&) override { ++Problems; }
        bool TakesRecords() const noexcept override { return false; }
        int Chunks = 0, Records = 0, Problems = 0;
    };
    const TBytes bytes =
        TChunkBuilder().Record(16, 3, AudioType).Record(8, 0, 0x07).Payload(Pes(0xC0)).Bytes();
    auto chunk = std::make_unique<TChunk>();
    std::copy(bytes.begin(), bytes.end(), chunk->begin());

    TProblemsOnly problemsOnly;
    TFound late;
    TStreamObservers inner;
    inner.Add(problemsOnly);
    TStreamObservers outer;
    outer.Add(inner);
    // Asked before `late` joins, the outer list holds no record taker. Adding `late` to the inner
    // list afterwards must still reach the records, because each chunk asks again.
    EXPECT_FALSE(outer.TakesRecords());
    inner.Add(late);
    AnalyseChunk(*chunk, 1, ChunkSize, outer);

    EXPECT_EQ(late.Chunks.size(), 1u);
    EXPECT_EQ(late.Records.size(), 2u);
    EXPECT_EQ(late.Texts, std::vector<std::string>{"unknown-type@1: type 0x07" + NotKnown});
    EXPECT_EQ(problemsOnly.Chunks, 1);
    EXPECT_EQ(problemsOnly.Records, 0);
    EXPECT_EQ(problemsOnly.Problems, 1);
}

// Writes `stream` to a temporary file, opens it at the offset text and walks at most `count`
// chunks. The number of chunks walked goes to `walked` when given.
TFound Walk(const TBytes& stream, const std::string& offset = "0",
            std::optional<std::int64_t> count = std::nullopt, std::int64_t* walked = nullptr)
{
    const TTempFile file(stream);
    const auto run = TRunStream::Open({file.Name()}, offset, nullptr, std::nullopt).Stream;
    EXPECT_NE(run, nullptr);
    TFound found;
    const std::int64_t chunks = WalkStream(*run, count, found).Chunks;
    if (walked)
        *walked = chunks;
    return found;
}

// Realistic streams of every shape the generator makes report nothing.
TEST(StreamWalk, SoundStreamsReportNothing)
{
    struct TCase {
        std::string Name;
        TStreamOptions Options;
    };
    std::vector<TCase> cases(4);
    cases[0].Name = "later series, MPEG audio";
    cases[1].Name = "early series";
    cases[1].Options.EarlySeries = true;
    cases[2].Name = "AC-3";
    cases[2].Options.Audio = TAudioKind::Ac3;
    cases[3].Name = "no master chunk";
    cases[3].Options.MasterChunk = false;
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Options.MediaChunks = 6;
        c.Options.Seed = 11;
        const TFound found = Walk(GenerateStream(c.Options));
        EXPECT_EQ(found.Texts, std::vector<std::string>{});
        // The master chunk, when generated, adds one chunk ahead of the six media chunks.
        EXPECT_EQ(found.Chunks.size(), c.Options.MasterChunk ? 7u : 6u);
        // The PES headers of the audio and the video carry PTS.
        const auto withPts = std::count_if(found.Records.begin(), found.Records.end(),
                                           [](const TRecordFacts& r) { return r.Pts.has_value(); });
        // More than twenty records with PTS shows that the walk reads PES headers in the generated
        // payloads, not just the tables.
        EXPECT_GT(withPts, 20);
    }
}

TEST(StreamWalk, WalksFromTheOffsetToTheEndOrTheCount)
{
    // A master chunk, five media chunks and a 50,000-byte tail make chunks 0 to 6, and chunk 6 is
    // the cut one.
    TStreamOptions options;
    options.MediaChunks = 5;
    options.TrailingPartialBytes = 50'000;
    const TBytes stream = GenerateStream(options);

    struct TCase {
        std::string Offset;
        std::optional<std::int64_t> Count;
        std::vector<std::int64_t> Numbers;
    };
    // As the table shows, "-4" starts at chunk 0, a count past the end stops at chunk 6, an offset
    // of 7 walks nothing, and a count of 0 walks nothing.
    for (const TCase& c : std::vector<TCase>{{"0", std::nullopt, {0, 1, 2, 3, 4, 5, 6}},
                                             {"2", std::nullopt, {2, 3, 4, 5, 6}},
                                             {"2", 3, {2, 3, 4}},
                                             {"-4", 2, {0, 1}},
                                             {"6", 9, {6}},
                                             {"7", std::nullopt, {}},
                                             {"0", 0, {}}}) {
        SCOPED_TRACE(c.Offset + " " + std::to_string(c.Count.value_or(-1)));
        std::int64_t walked = -1;
        const TFound found = Walk(stream, c.Offset, c.Count, &walked);
        std::vector<std::int64_t> numbers;
        for (const TChunkFacts& chunk : found.Chunks)
            numbers.push_back(chunk.Number);
        EXPECT_EQ(numbers, c.Numbers);
        EXPECT_EQ(walked, static_cast<std::int64_t>(c.Numbers.size()));
        // The cut chunk is the stream's last, and the only problem.
        const bool last = !c.Numbers.empty() && c.Numbers.back() == 6;
        // Only a walk that reaches chunk 6 meets its file-cut; every other range tells no problem
        // at all.
        EXPECT_EQ(found.Texts.size(), last ? 1u : 0u);
    }
}

// A read that fails ends the walk with a read-error at the chunk it cut, which
// is not walked, and the summary says the stream was not read to its end.
TEST(StreamWalk, AFailedReadEndsTheWalkWithAReadError)
{
    TStreamOptions options;
    options.MediaChunks = 3;
    TBytes stream = GenerateStream(options);
    // Two whole chunks and 1000 bytes of the third: the reset comes inside chunk 2.
    stream.resize(2 * ChunkSize + 1000);
    const test::TFailingSocket socket(stream);
    ASSERT_GE(socket.ReadEnd(), 0);
    const auto run =
        TRunStream::Open({"recording.ty", socket.ReadEnd()}, "0", nullptr, std::nullopt).Stream;
    ASSERT_NE(run, nullptr);
    TFound found;
    TSummaryCollector summary;
    TStreamObservers observers;
    observers.Add(found);
    observers.Add(summary);
    const TWalkEnd end = WalkStream(*run, std::nullopt, observers);

    // Chunk 2 is not counted, yet the read-error is placed at it, at offset 2 * 131072. The
    // summary keeps the failure as ReadFailure with that chunk.
    EXPECT_EQ(end.Chunks, 2);
    EXPECT_EQ(end.ReadError, ECONNRESET);
    ASSERT_EQ(found.Chunks.size(), 2u);
    EXPECT_EQ(found.Texts, std::vector<std::string>{"read-error: Connection reset by peer after "
                                                    "1000 of the chunk's 131072 bytes"});
    EXPECT_EQ(found.Problems[0].Chunk, 2);
    EXPECT_EQ(found.Problems[0].FileOffset, 2 * std::int64_t{ChunkSize});
    const TStreamSummary totals = summary.Summary();
    EXPECT_EQ(totals.Chunks, 2);
    EXPECT_EQ(totals.ProblemCount(TProblemKind::ReadError), 1);
    ASSERT_TRUE(totals.ReadFailure);
    EXPECT_EQ(totals.ReadFailure->Chunk, 2);
}

// A file cut while it is walked is not a stream that ended: the walk tells
// file-shrank at the chunk whose read met the new end, whether that end
// lies at a chunk's boundary, inside a chunk, or before chunks already read,
// and whether the file is a .ty or a .tmf archive.
TEST(StreamWalk, AFileCutUnderTheWalkShrank)
{
    TStreamOptions options;
    options.MediaChunks = 7;
    const TBytes stream = GenerateStream(options); // 8 chunks, 1,048,576 bytes
    ASSERT_EQ(stream.size(), 8 * ChunkSize);
    const TBytes archive = GenerateTmfArchive(options, TTmfOptions{300000});
    struct TCase {
        const char* Name;
        const TBytes* Bytes;
        const char* FileName;
        std::int64_t CutAtChunk; // truncate once this chunk is told
        std::int64_t CutTo;
        std::int64_t Walked;           // the chunks told, a cut last one among them
        std::vector<std::string> Ends; // the last problems told
    };
    // Half the archive, a cut that falls inside its stream.
    const auto size = static_cast<std::int64_t>(archive.size());
    // Boundary case: cut after chunk 1 to three whole chunks, so chunks 0-2 are told and chunk 3's
    // read meets the end. Inside case: the cut leaves 5000 bytes of chunk 3, which is told as cut
    // before the shrink. Behind case: the cut to two chunks comes after chunk 5, so chunk 6's read
    // meets it.
    const TCase cases[] = {
        {"at a chunk's boundary",
         &stream,
         "stream.ty",
         1,
         3 * ChunkSize,
         3,
         {"file-shrank: the file shrank from 1048576 to 393216 bytes while it was read: the "
          "stream now ends after chunk 2"}},
        {"inside a chunk",
         &stream,
         "stream.ty",
         1,
         3 * ChunkSize + 5000,
         4,
         {"file-cut: the stream ends after 5000 of the chunk's 131072 bytes",
          "file-shrank: the file shrank from 1048576 to 398216 bytes while it was read: the "
          "stream now ends inside chunk 3"}},
        {"behind the walk",
         &stream,
         "stream.ty",
         5,
         2 * ChunkSize,
         6,
         {"file-shrank: the file shrank from 1048576 to 262144 bytes while it was read: the "
          "stream now ends after chunk 1"}},
        {"an archive", &archive, "recording.tmf", 1, size / 2, 4, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTempFile file(*c.Bytes, c.FileName);
        // Cuts the file once the chunk is told, as a tool might while the
        // walk goes on.
        class TCutter final : public TStreamObserver {
        public:
            TCutter(const TTempFile& file, const TCase& c) : file_(file), case_(c) {}
            void ChunkFound(const TChunkFacts& chunk) override
            {
                // Truncating inside the callback happens before the walk reads the next chunk, so
                // the file is shorter than its length was when opened.
                if (chunk.Number == case_.CutAtChunk) {
                    ASSERT_EQ(::truncate(file_.Name().c_str(), case_.CutTo), 0);
                }
            }

        private:
            const TTempFile& file_;
            const TCase& case_;
        } cutter(file, c);
        TFound found;
        TStreamObservers observers;
        observers.Add(cutter);
        observers.Add(found);
        const auto run = TRunStream::Open({file.Name()}, "0", nullptr, std::nullopt).Stream;
        ASSERT_NE(run, nullptr);
        const TWalkEnd end = WalkStream(*run, std::nullopt, observers);
        ASSERT_FALSE(found.Problems.empty());
        EXPECT_EQ(found.Problems.back().Kind, TProblemKind::FileShrank);
        // The shrink is placed at the chunk whose read met the new end. When the last chunk was
        // told as cut (two expected endings), that is the last walked chunk, Walked - 1 = 3.
        // Otherwise it is the first chunk not walked, Walked itself: 3, 6 and 4.
        EXPECT_EQ(found.Problems.back().Chunk, c.Walked - (c.Ends.size() > 1 ? 1 : 0));
        if (!c.Ends.empty()) {
            EXPECT_EQ(std::vector<std::string>(found.Texts.end() -
                                                   static_cast<std::ptrdiff_t>(c.Ends.size()),
                                               found.Texts.end()),
                      c.Ends);
            EXPECT_EQ(end.Chunks, c.Walked);
        }
        // A shrink still counts as the stream ending; it is told as a problem, not as a failed
        // read.
        EXPECT_TRUE(end.StreamEnded);
    }
}

// From a Series 3 master chunk on, chunks are read and counted, never
// judged: a stream that opens with one tells no record and no problem, even
// where the record-table reading would find garbage; record-table chunks
// before such a master are judged as ever.
TEST(StreamWalk, ASeries3MasterEndsTheJudging)
{
    TStreamOptions options;
    options.MediaChunks = 2;
    TStreamOptions series3 = options;
    series3.Series3 = true;
    // A master, two chunks and a 3000-byte tail make the four chunks of the first case.
    series3.TrailingPartialBytes = 3000;
    const TBytes series3Stream = GenerateStream(series3);
    // Record chunks, a Series 3 master, then record chunks again (the layout
    // is not mixed by any recorder: they are fragments too).
    TBytes mixed = GenerateStream(options);
    // Each part is a master plus two media chunks, so recordChunks is 3. The Series 3 master lands
    // at chunk 3, and the mixed file has 3 + 1 + 3 = 7 chunks.
    const std::size_t recordChunks = mixed.size() / ChunkSize;
    mixed.insert(mixed.end(), series3Stream.begin(), series3Stream.begin() + ChunkSize);
    const TBytes records = GenerateStream(options);
    mixed.insert(mixed.end(), records.begin(), records.end());

    struct TCase {
        std::string Name;
        const TBytes& Stream;
        std::int64_t Master;
        std::size_t Chunks;
    };
    for (const TCase& c : {TCase{"opens the stream", series3Stream, 0, 4},
                           TCase{"after record chunks", mixed,
                                 static_cast<std::int64_t>(recordChunks), 2 * recordChunks + 1}}) {
        SCOPED_TRACE(c.Name);
        const TTempFile file(c.Stream);
        const auto run = TRunStream::Open({file.Name()}, "0", nullptr, std::nullopt).Stream;
        ASSERT_NE(run, nullptr);
        TFound found;
        const TWalkEnd end = WalkStream(*run, std::nullopt, found);
        ASSERT_TRUE(end.Series3Master);
        EXPECT_EQ(end.Series3Master->Number, c.Master);
        EXPECT_EQ(end.Series3Master->FileOffset, c.Master * std::int64_t{ChunkSize});
        EXPECT_TRUE(end.StreamEnded);
        EXPECT_EQ(end.Chunks, static_cast<std::int64_t>(c.Chunks));
        ASSERT_EQ(found.Chunks.size(), c.Chunks);
        // A master chunk where no part begins is still told.
        if (c.Master == 0)
            EXPECT_TRUE(found.Texts.empty()) << found.Texts.front();
        else
            EXPECT_EQ(found.Texts, std::vector<std::string>{
                                       "master-chunk-misplaced: a master chunk (F5 46 7A BD) "
                                       "where no part begins: 3 is not a multiple of 4096"});
        // Every chunk after the Series 3 master is marked as fragments, and only the master itself
        // is marked Series3. Chunks before it are neither.
        for (const TChunkFacts& chunk : found.Chunks) {
            EXPECT_EQ(chunk.Fragments, chunk.Number > c.Master) << chunk.Number;
            EXPECT_EQ(chunk.Series3, chunk.Number == c.Master) << chunk.Number;
        }
        // Records come only from chunks before the master. A stream opening with one tells none,
        // while the mixed stream tells those of chunks 0-2.
        for (const TRecordFacts& record : found.Records)
            EXPECT_LT(record.ChunkNumber, c.Master);
        EXPECT_EQ(found.Records.empty(), c.Master == 0);
    }
    // A version-2 master is the record-table layout's own.
    EXPECT_FALSE(Analyse(MasterChunk()).Chunks.at(0).Series3);
}

TEST(StreamSummary, AddsUpAWalk)
{
    // Packs `pts` into bytes 9-13 in the PES layout: three groups of bits, each followed by a
    // marker bit, with 0x21 marking a PTS-only header.
    const auto pesWithPts = [](std::uint8_t id, std::size_t size, std::uint32_t pts) {
        TBytes bytes = Pes(id, size);
        bytes[9] = static_cast<std::uint8_t>(0x21 | ((pts >> 29) & 0x0E));
        bytes[10] = static_cast<std::uint8_t>(pts >> 22);
        bytes[11] = static_cast<std::uint8_t>(0x01 | ((pts >> 14) & 0xFE));
        bytes[12] = static_cast<std::uint8_t>(pts >> 7);
        bytes[13] = static_cast<std::uint8_t>(0x01 | ((pts << 1) & 0xFE));
        return bytes;
    };
    // One 130-byte video payload covers records 0 and 1 (30 + 100), and one 592-byte audio payload
    // covers records 2 and 3 (16 + 576). Each PES header therefore lands at the start of records 0
    // and 2.
    const TBytes first = TChunkBuilder()
                             .Record(30, 7, VideoType)
                             .Record(100, 2, VideoType)
                             .Record(16, 3, AudioType)
                             .Record(576, 4, AudioType)
                             .RawRecord(std::array<std::uint8_t, 16>{0x88, 0x08, 0x0E, 0x01})
                             .Record(0, 0, 0x05)
                             .Payload(pesWithPts(0xE0, 130, 9000))
                             .Payload(pesWithPts(0xC0, 592, 4500))
                             .Bytes();
    const TBytes second = TChunkBuilder()
                              .Record(30, 0xB, VideoType)
                              .Record(16, 3, AudioType)
                              .Record(5, 0, 0x07)
                              .Payload(pesWithPts(0xE0, 30, 189'000))
                              .Payload(pesWithPts(0xC0, 16, 94'500))
                              .Bytes();
    // One 100-byte audio record in a chunk cut to 1000 bytes: its payload at 20-120 is whole, so
    // the chunk adds a record and a file-cut.
    TBytes cut = TChunkBuilder().Record(100, 4, AudioType).Bytes();
    cut.resize(1000);

    const TTempFile file(test::Concat({MasterChunk(), first, second, cut}));
    const auto stream = TRunStream::Open({file.Name()}, "0", nullptr, std::nullopt).Stream;
    ASSERT_NE(stream, nullptr);
    TSummaryCollector collector;
    EXPECT_EQ(WalkStream(*stream, std::nullopt, collector).Chunks, 4);
    const TStreamSummary summary = collector.Summary();

    EXPECT_EQ(summary.Chunks, 4);
    EXPECT_EQ(summary.MasterChunks, 1);
    EXPECT_EQ(summary.CutChunks, 1);
    // The records add up as 6 + 3 + 1 = 10. Video is 30 + 100 + 30 = 160 bytes in 3 records, and
    // audio is 16 + 576 + 16 + 100 = 708 bytes in 4 records. The raw record, 0x05 and 0x07 make
    // the 3 others.
    EXPECT_EQ(summary.Records, 10);
    EXPECT_EQ(summary.Video.Records, 3);
    EXPECT_EQ(summary.Video.Bytes, 160u);
    EXPECT_EQ(summary.Video.PtsMin, 9000u);
    EXPECT_EQ(summary.Video.PtsMax, 189'000u);
    EXPECT_EQ(summary.Audio.Records, 4);
    EXPECT_EQ(summary.Audio.Bytes, 708u);
    EXPECT_EQ(summary.Audio.PtsMin, 4500u);
    EXPECT_EQ(summary.Audio.PtsMax, 94'500u);
    EXPECT_EQ(summary.OtherRecords, 3);
    // Video PTS runs from 9000 to 189000, a span of 180000 ticks of the 90 kHz clock, which is 2.0
    // seconds.
    EXPECT_EQ(summary.DurationSeconds(), 2.0);
    EXPECT_EQ(summary.ProblemCount(TProblemKind::FileCut), 1);
    EXPECT_EQ(summary.ProblemCount(TProblemKind::UnknownType), 1);
    EXPECT_EQ(summary.ProblemCount(TProblemKind::ZeroChunk), 0);

    std::vector<std::string> types;
    for (const TTypeTotals& t : summary.Types)
        types.push_back(std::string(t.Kind.Name()) + " " + std::to_string(t.Type) + "/" +
                        std::to_string(t.Subtype) + " " + std::to_string(t.Records) + " " +
                        std::to_string(t.Bytes));
    // The totals come in ascending type, then subtype, and kinds of one name stay apart by
    // subtype: video 224/2 and 224/11.
    EXPECT_EQ(types, (std::vector<std::string>{"0x01 1/14 1 0", "0x05 5/0 1 0", "0x07 7/0 1 5",
                                               "aud-P 192/3 2 32", "audio 192/4 2 676",
                                               "video 224/2 1 100", "vid-H 224/7 1 30",
                                               "video 224/11 1 30"}));

    // Without video PTS the audio gives the duration; without either, none.
    TStreamSummary audioOnly = summary;
    audioOnly.Video = {};
    // Audio spans 94500 - 4500 = 90000 ticks, which gives 1.0 second once the video totals are
    // cleared.
    EXPECT_EQ(audioOnly.DurationSeconds(), 1.0);
    audioOnly.Audio = {};
    EXPECT_EQ(audioOnly.DurationSeconds(), std::nullopt);
}

} // namespace
} // namespace ravelin
