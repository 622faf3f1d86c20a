// A quick walk reads each chunk's record table alone. Held to the full walk:
// on every stream form the generator writes, and every stream made to break
// a reader, it tells the same problems, but pes-header-missing, which only
// the payloads show, and the same counts, but the PTS.

#include "analysis/RecordingWalk.h"
#include "analysis/Verdict.h"
#include "generator/AdversarialStreams.h"
#include "generator/StreamGenerator.h"
#include "generator/TmfArchive.h"
#include "tests/support/ChunkBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace ravelin::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Every problem as all its facts, and what else a walk was told.
class TTold final : public TStreamObserver {
public:
    explicit TTold(bool withPesHeaders) : withPesHeaders_(withPesHeaders) {}
    void ChunkFound(const TChunkFacts& chunk) override
    {
        Chunks.emplace_back(chunk.Number, chunk.FileOffset, chunk.Delivered, chunk.RecordCount,
                            chunk.Records, chunk.Zero, chunk.Master);
    }
    void RecordFound(const TRecordFacts& record) override
    {
        Records.emplace_back(record.ChunkNumber, record.Index, record.HeaderOffset, record.Cursor,
                             record.TimestampNs);
    }
    void ProblemFound(const TProblem& problem) override
    {
        if (OnlyPayloadsShow(problem.Kind) && !withPesHeaders_)
            return;
        Problems.emplace_back(std::string(Problem(problem.Kind).Name), problem.Chunk,
                              problem.FileOffset, problem.Index, problem.HeaderOffset,
                              problem.Detail);
    }

    std::vector<
        std::tuple<std::int64_t, std::int64_t, std::size_t, std::uint32_t, std::size_t, bool, bool>>
        Chunks;
    std::vector<std::tuple<std::int64_t, std::size_t, std::int64_t, std::int64_t, std::uint64_t>>
        Records;
    std::vector<
        std::tuple<std::string, std::int64_t, std::int64_t, std::size_t, std::int64_t, std::string>>
        Problems;

private:
    bool withPesHeaders_;
};

struct TWalked {
    TTold Told;
    TRecordingWalk Walk;
};

TWalked Walked(const TTempFile& file, TWalkReads reads, const std::string& offset = "0",
               TFetchKind fetch = TFetchKind::Uring)
{
    TWalked walked{TTold(reads == TWalkReads::Tables), {}};
    const std::string name = file.Name();
    TWalkRequest request{name, -1, offset, std::nullopt, reads};
    request.TableFetch = fetch;
    walked.Walk = WalkRecording(request, walked.Told, nullptr);
    return walked;
}

std::vector<std::pair<std::string, TBytes>> Streams()
{
    std::vector<std::pair<std::string, TBytes>> streams;
    const auto with = [&](const std::string& name, auto change) {
        TStreamOptions options;
        options.Seed = 12;
        options.MediaChunks = 9;
        change(options);
        streams.emplace_back(name, GenerateStream(options));
    };
    with("later series", [](TStreamOptions&) {});
    with("early series", [](TStreamOptions& o) { o.EarlySeries = true; });
    with("8-bit counts", [](TStreamOptions& o) { o.EightBitCounts = true; });
    with("AC-3", [](TStreamOptions& o) { o.Audio = TAudioKind::Ac3; });
    with("DirecTV MPEG", [](TStreamOptions& o) { o.Audio = TAudioKind::DirecTvMpeg; });
    with("no master", [](TStreamOptions& o) { o.MasterChunk = false; });
    with("cut", [](TStreamOptions& o) { o.TrailingPartialBytes = 3000; });
    with("cut in the first page", [](TStreamOptions& o) { o.TrailingPartialBytes = 700; });
    with("Series 3", [](TStreamOptions& o) { o.Series3 = true; });
    with("PES headers 3 bytes in", [](TStreamOptions& o) { o.PesOffset = 3; });
    for (const TAdversarialKind kind : AdversarialKinds)
        streams.emplace_back(std::string(AdversarialKindName(kind)),
                             GenerateAdversarialStream(kind, 5));
    // Damage of every kind a table shows: a zero chunk, a zero chunk but
    // for its last byte, an overwritten table, a master chunk out of place,
    // a table of more records than one page holds.
    TStreamOptions options;
    options.Seed = 13;
    options.MediaChunks = 9;
    TBytes damaged = GenerateStream(options);
    std::fill_n(damaged.begin() + 2 * ChunkSize, ChunkSize, 0);
    std::fill_n(damaged.begin() + 3 * ChunkSize, ChunkSize, 0);
    damaged[4 * ChunkSize - 1] = 1;
    std::fill_n(damaged.begin() + 4 * ChunkSize, 4, 0xEE);
    std::copy_n(damaged.begin(), ChunkSize, damaged.begin() + 6 * ChunkSize);
    TChunkBuilder many;
    for (int i = 0; i < 600; ++i)
        many.Record(i % 7 == 0 ? 0 : 4, 3, i % 5 == 0 ? 0x77 : 0xC0);
    const TBytes manyChunk = many.Tag(0x10, 0x80).Bytes();
    std::copy(manyChunk.begin(), manyChunk.end(), damaged.begin() + 8 * ChunkSize);
    streams.emplace_back("damaged", damaged);
    return streams;
}

TEST(QuickWalk, TellsWhatTheTablesShowAsTheFullWalkDoes)
{
    for (const auto& [name, stream] : Streams()) {
        for (const auto& [form, bytes, fileName] :
             {std::tuple{"a .ty", stream, "stream.ty"},
              std::tuple{"a .tmf", ArchiveOfStream(stream, TTmfOptions{300000}), "stream.tmf"}}) {
            SCOPED_TRACE(name + ", " + form);
            const TTempFile file(bytes, fileName);
            const TWalked full = Walked(file, TWalkReads::Whole);
            // Every means of keeping the reads in flight reads the same.
            for (const TFetchKind fetch :
                 {TFetchKind::UringPolled, TFetchKind::Threads, TFetchKind::InTurn}) {
                const TWalked other = Walked(file, TWalkReads::Tables, "0", fetch);
                EXPECT_EQ(other.Told.Problems, full.Told.Problems);
                EXPECT_EQ(other.Told.Records, full.Told.Records);
            }
            const TWalked quick = Walked(file, TWalkReads::Tables);
            EXPECT_TRUE(quick.Walk.End.TablesOnly);
            EXPECT_FALSE(full.Walk.End.TablesOnly);
            EXPECT_EQ(quick.Told.Problems, full.Told.Problems);
            EXPECT_EQ(quick.Told.Chunks, full.Told.Chunks);
            EXPECT_EQ(quick.Told.Records, full.Told.Records);
            const TStreamSummary& a = full.Walk.Summary;
            const TStreamSummary& b = quick.Walk.Summary;
            EXPECT_EQ(b.Records, a.Records);
            EXPECT_EQ(b.Video.Bytes, a.Video.Bytes);
            EXPECT_EQ(b.Audio.Records, a.Audio.Records);
            EXPECT_FALSE(b.Video.PtsMin || b.Audio.PtsMin);
            EXPECT_EQ(b.Types.size(), a.Types.size());
            // Its verdict says what it judged.
            const TVerdict fullVerdict = JudgeRecording(full.Walk);
            const TVerdict quickVerdict = JudgeRecording(quick.Walk);
            if (fullVerdict.Kind == TVerdictKind::Sound ||
                (fullVerdict.Kind == TVerdictKind::Damaged && quick.Told.Problems.empty()))
                EXPECT_EQ(quickVerdict.Kind, TVerdictKind::TablesSound);
            else
                EXPECT_EQ(quickVerdict.Kind, fullVerdict.Kind);
        }
    }
}

// A pipe cannot skip: its quick walk reads it whole, and says so.
TEST(QuickWalk, APipeIsReadWhole)
{
    TStreamOptions options;
    options.MediaChunks = 3;
    const TBytes stream = GenerateStream(options);
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < stream.size()) {
            const ssize_t wrote = ::write(ends[1], stream.data() + done, stream.size() - done);
            if (wrote <= 0)
                break;
            done += static_cast<std::size_t>(wrote);
        }
        ::close(ends[1]);
    });
    TTold told(true);
    const TRecordingWalk walk =
        WalkRecording({"-", ends[0], "0", std::nullopt, TWalkReads::Tables}, told, nullptr);
    writer.join();
    ::close(ends[0]);
    EXPECT_FALSE(walk.End.TablesOnly);
    EXPECT_TRUE(walk.Summary.Video.PtsMin.has_value());
    EXPECT_EQ(JudgeRecording(walk).Kind, TVerdictKind::Sound);
}

// A file cut while a quick walk reads it tells a cut or a shrink, as the
// full walk does.
TEST(QuickWalk, AFileCutUnderItShrank)
{
    TStreamOptions options;
    options.MediaChunks = 40;
    const TBytes stream = GenerateStream(options);
    for (const std::int64_t cutTo : {5 * ChunkBytes, 5 * ChunkBytes + 2000}) {
        SCOPED_TRACE(cutTo);
        const TTempFile file(stream);
        class TCutter final : public TStreamObserver {
        public:
            TCutter(const TTempFile& file, std::int64_t to) : file_(file), to_(to) {}
            void ChunkFound(const TChunkFacts& chunk) override
            {
                if (chunk.Number == 1) {
                    ASSERT_EQ(::truncate(file_.Name().c_str(), to_), 0);
                }
            }

        private:
            const TTempFile& file_;
            std::int64_t to_;
        } cutter(file, cutTo);
        TTold told(false);
        TStreamObservers observers;
        observers.Add(cutter);
        observers.Add(told);
        const TRecordingWalk walk = WalkRecording(
            {file.Name(), -1, "0", std::nullopt, TWalkReads::Tables}, observers, nullptr);
        ASSERT_FALSE(told.Problems.empty());
        EXPECT_EQ(std::get<0>(told.Problems.back()), "file-shrank");
        EXPECT_EQ(JudgeRecording(walk).Kind, TVerdictKind::Damaged);
    }
}

} // namespace
} // namespace ravelin::test
