// A quick walk reads each chunk's record table alone. Held to the full walk:
// on every stream form the generator writes, and every stream made to break
// a reader, it tells the same problems, but pes-header-missing, which only
// the payloads show, and the same counts, but the PTS.

#include "analysis/RecordingWalk.h"
#include "analysis/Verdict.h"
#include "generator/StreamGenerator.h"
#include "generator/TmfArchive.h"
#include "stream/TarArchive.h"
#include "tests/analysis/WalkFixtures.h"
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

TEST(QuickWalk, TellsWhatTheTablesShowAsTheFullWalkDoes)
{
    for (const auto& [name, stream] : QuickWalkStreams()) {
        for (const auto& [form, bytes, fileName] :
             {std::tuple{"a .ty", stream, "stream.ty"},
              std::tuple{"a .tmf", ArchiveOfStream(stream, TTmfOptions{300000}), "stream.tmf"}}) {
            SCOPED_TRACE(name + ", " + form);
            const TTempFile file(bytes, fileName);
            const TWalked full = Walked(file.Name(), TWalkReads::Whole);
            // Every means of keeping the reads in flight reads the same.
            for (const TFetchKind fetch :
                 {TFetchKind::UringPolled, TFetchKind::Threads, TFetchKind::InTurn}) {
                const TWalked other = Walked(file.Name(), TWalkReads::Tables, "0", {fetch});
                EXPECT_EQ(other.Told.Problems, full.Told.Problems);
                EXPECT_EQ(other.Told.Records, full.Told.Records);
            }
            const TWalked quick = Walked(file.Name(), TWalkReads::Tables);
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

namespace ravelin::test {
namespace {

// Where to cut a file of `length` bytes: at a chunk's start and a byte past
// it, in a chunk's first page and just past it, inside a table longer than
// the page (the damaged stream's eighth chunk), in a chunk's payloads, in
// its last byte, in the last chunk, and before the first byte.
std::vector<std::int64_t> CutPoints(std::int64_t length)
{
    const std::int64_t middle = length / 2 / ChunkBytes * ChunkBytes;
    std::vector<std::int64_t> cuts{0,
                                   middle,
                                   middle + 1,
                                   middle + 700,
                                   middle + 4096,
                                   middle + 4097,
                                   middle + 30000,
                                   middle + ChunkBytes - 1,
                                   8 * ChunkBytes + 6000,
                                   length - 1};
    std::erase_if(cuts, [&](std::int64_t cut) { return cut < 0 || cut >= length; });
    return cuts;
}

// A file cut after it was opened, before the walk read there, as a file on
// a network or FUSE mount is cut while its length says what it was: the
// quick walk meets the cut where the full walk does, and judges no byte past
// it.
TEST(QuickWalk, MeetsACutWhereTheFullWalkDoes)
{
    for (const auto& [name, stream] : QuickWalkStreams()) {
        for (const auto& [form, bytes] :
             {std::pair{"a .ty", stream}, std::pair{"a .tmf", ArchiveOfStream(stream, {300000})}}) {
            for (const std::int64_t cut : CutPoints(static_cast<std::int64_t>(bytes.size()))) {
                SCOPED_TRACE(name + ", " + form + ", cut to " + std::to_string(cut));
                const TWalked full = WalkedCut(bytes, cut, TWalkReads::Whole);
                for (const TFetchKind fetch : {TFetchKind::Uring, TFetchKind::InTurn}) {
                    const TWalked quick = WalkedCut(bytes, cut, TWalkReads::Tables, {fetch, 4});
                    EXPECT_EQ(quick.Told.Chunks, full.Told.Chunks);
                    EXPECT_EQ(quick.Told.Problems, full.Told.Problems);
                    EXPECT_EQ(quick.Told.Records, full.Told.Records);
                    EXPECT_EQ(quick.Walk.End.Chunks, full.Walk.End.Chunks);
                    EXPECT_EQ(quick.Walk.End.StreamEnded, full.Walk.End.StreamEnded);
                }
            }
        }
    }
}

// Twenty sound chunks and one of 8191 records, cut 8 KiB into that one: the
// walk judges the 511 records whose headers it read, and tells the cut and
// the shrink there, not the zeros a page buffer held past the cut.
TEST(QuickWalk, ACutPastTheFirstPageOfATableEndsTheJudging)
{
    TStreamOptions options;
    options.MediaChunks = 20;
    TBytes bytes = GenerateStream(options);
    TChunkBuilder full;
    for (int i = 0; i < static_cast<int>(MaxRecordCount); ++i)
        full.Record(0, 3, 0x03);
    const TBytes chunk = full.Tag(0xFF, 0xFF).Bytes();
    const auto last = static_cast<std::int64_t>(bytes.size()) / ChunkBytes;
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    for (const TFetchKind fetch :
         {TFetchKind::Uring, TFetchKind::UringPolled, TFetchKind::Threads, TFetchKind::InTurn}) {
        SCOPED_TRACE(std::string(FetchKindName(fetch)));
        const TWalked quick =
            WalkedCut(bytes, last * ChunkBytes + 8192, TWalkReads::Tables, {fetch});
        std::vector<std::pair<std::string, std::int64_t>> problems;
        for (const auto& problem : quick.Told.Problems)
            problems.emplace_back(std::get<0>(problem), std::get<1>(problem));
        EXPECT_EQ(problems, (std::vector<std::pair<std::string, std::int64_t>>{
                                {"file-cut", last}, {"file-shrank", last}}));
        EXPECT_EQ(quick.Walk.End.Chunks, last + 1);
        ASSERT_FALSE(quick.Told.Records.empty());
        EXPECT_EQ(std::get<0>(quick.Told.Records.back()), last);
        EXPECT_EQ(std::get<1>(quick.Told.Records.back()), (8192 - RecordTableOffset) / 16 - 1);
        EXPECT_EQ(JudgeRecording(quick.Walk).Kind, TVerdictKind::Damaged);
    }
}

// With only four reads in flight, the ring comes round ten times over forty
// chunks; every means of reading tells what the full walk tells, and the
// walk says which means it used.
TEST(QuickWalk, EveryFetchComesRoundItsRingAndSaysSo)
{
    const TTempFile file(StreamDamagedAt(40, 40, 17));
    const TWalked full = Walked(file.Name(), TWalkReads::Whole);
    EXPECT_FALSE(full.Told.Problems.empty());
    EXPECT_FALSE(full.Walk.End.TableFetch);
    for (const TFetchKind fetch :
         {TFetchKind::Uring, TFetchKind::UringPolled, TFetchKind::Threads, TFetchKind::InTurn}) {
        SCOPED_TRACE(std::string(FetchKindName(fetch)));
        const TWalked quick = Walked(file.Name(), TWalkReads::Tables, "0", {fetch, 4});
        EXPECT_EQ(quick.Walk.End.TableFetch, fetch);
        EXPECT_EQ(quick.Told.Chunks, full.Told.Chunks);
        EXPECT_EQ(quick.Told.Records, full.Told.Records);
        EXPECT_EQ(quick.Told.Problems, full.Told.Problems);
    }
}

// A recording still being written: the file grows from two chunks to 131
// while it is walked, always ending 1000 bytes into a chunk, so that the
// last page read ahead is shorter than the walk wants once the file has
// grown past it. The walk reads on to the end, as the full walk of the
// whole file does.
TEST(QuickWalk, AGrowingFileIsReadToItsEnd)
{
    TStreamOptions options;
    options.Seed = 7;
    options.MediaChunks = 130;
    const TBytes bytes = GenerateStream(options);
    const TTempFile whole(bytes, "whole.ty");
    const TWalked full = Walked(whole.Name(), TWalkReads::Whole);

    class TGrower final : public TStreamObserver {
    public:
        TGrower(const std::string& name, const TBytes& bytes) : name_(name), bytes_(bytes) {}
        void ChunkFound(const TChunkFacts& chunk) override { GrowTo(chunk.Number + 3); }
        // Chunks 0 to chunks - 1, and 1000 bytes of the next.
        void GrowTo(std::int64_t chunks)
        {
            const auto to = std::min<std::size_t>(
                bytes_.size(), static_cast<std::size_t>(chunks) * ChunkSize + 1000);
            if (to <= written_)
                return;
            std::FILE* out = std::fopen(name_.c_str(), written_ == 0 ? "wb" : "ab");
            ASSERT_TRUE(out);
            ASSERT_EQ(std::fwrite(bytes_.data() + written_, 1, to - written_, out), to - written_);
            std::fclose(out);
            written_ = to;
        }

    private:
        std::string name_;
        const TBytes& bytes_;
        std::size_t written_ = 0;
    };

    for (const TFetchKind fetch :
         {TFetchKind::Uring, TFetchKind::UringPolled, TFetchKind::Threads, TFetchKind::InTurn}) {
        SCOPED_TRACE(std::string(FetchKindName(fetch)));
        const TTempFile growing(TBytes{}, "growing.ty");
        TGrower grower(growing.Name(), bytes);
        grower.GrowTo(2);
        TTold told(true);
        TStreamObservers observers;
        observers.Add(grower);
        observers.Add(told);
        const std::string name = growing.Name();
        TWalkRequest request{name, -1, "0", std::nullopt, TWalkReads::Tables};
        request.TableFetch = fetch;
        request.TableDepth = 4;
        const TRecordingWalk walk = WalkRecording(request, observers, nullptr);
        EXPECT_EQ(walk.End.TableFetch, fetch);
        EXPECT_EQ(told.Chunks, full.Told.Chunks);
        EXPECT_EQ(told.Records, full.Told.Records);
        EXPECT_EQ(told.Problems, full.Told.Problems);
    }
}

} // namespace
} // namespace ravelin::test

namespace ravelin::test {
namespace {

// An archive whose headers end in damage (a block after its last member
// that is no tar header) tells it at the stream's end; cut under the walk
// inside its stream, it tells the shrink alone, in either walk: the damage
// lay behind what the file still holds.
TEST(QuickWalk, ACutArchiveTellsTheShrinkNotTheDamageBehindIt)
{
    TStreamOptions options;
    options.MediaChunks = 5;
    TBytes archive = ArchiveOfStream(GenerateStream(options), {300000});
    const auto last =
        std::find_if(archive.rbegin(), archive.rend(), [](std::uint8_t b) { return b != 0; });
    const auto end = static_cast<std::size_t>(archive.rend() - last);
    archive[(end + TarBlockSize - 1) / TarBlockSize * TarBlockSize] = 0x55;
    const auto kinds = [](const TWalked& walked) {
        std::vector<std::string> names;
        for (const auto& problem : walked.Told.Problems)
            names.push_back(std::get<0>(problem));
        return names;
    };
    const auto size = static_cast<std::int64_t>(archive.size());
    EXPECT_EQ(kinds(WalkedCut(archive, size, TWalkReads::Whole)),
              std::vector<std::string>{"archive-damaged"});
    for (const TWalkReads reads : {TWalkReads::Whole, TWalkReads::Tables}) {
        const TWalked cut = WalkedCut(archive, 3 * ChunkBytes + 5000, reads);
        EXPECT_EQ(kinds(cut), (std::vector<std::string>{"file-cut", "file-shrank"}));
    }
}

} // namespace
} // namespace ravelin::test
