// The verdict a walk earns: sound only for chunks read, as far as asked,
// with nothing found in them; every other ending of a walk has a verdict of
// its own, whatever the chunks read before it showed.

#include "analysis/Verdict.h"
#include "analysis/RecordingWalk.h"
#include "base/ExitStatus.h"
#include "generator/AdversarialStreams.h"
#include "generator/StreamGenerator.h"
#include "interfaces/RunProgress.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/FailingSocket.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ravelin::test {
namespace {

// Ends a walk once it has walked `chunks` chunks.
class TStopAfter final : public TRunProgress {
public:
    explicit TStopAfter(std::int64_t chunks) : chunks_(chunks) {}
    bool KeepGoing(const TRunProgressFacts& facts) override { return facts.ChunksDone < chunks_; }

private:
    std::int64_t chunks_;
};

TVerdict Judged(const std::string& name, int descriptor, const std::string& offset,
                std::optional<std::int64_t> count, TRunProgress* progress = nullptr)
{
    TStreamObserver nothing;
    return JudgeRecording(
        WalkRecording({name, descriptor, offset, count, TWalkReads::Whole}, nothing, progress));
}

TEST(Verdict, EachEndingOfAWalkHasItsVerdict)
{
    TStreamOptions options;
    options.Seed = 4;
    options.MediaChunks = 4;
    const std::vector<std::uint8_t> sound = GenerateStream(options);
    const TTempFile soundFile(sound);
    const TTempFile damaged(GenerateAdversarialStream(TAdversarialKind::CutInTable, 1));
    TStreamOptions series3 = options;
    series3.Series3 = true;
    const TTempFile layout(GenerateStream(series3));
    const TTempFile empty({});
    TStopAfter stop(2);

    struct TCase {
        const char* Name;
        TVerdict Verdict;
        TVerdictKind Kind;
        std::string Text;
        std::int64_t Chunks;
    };
    const TCase cases[] = {
        {"sound", Judged(soundFile.Name(), -1, "0", std::nullopt), TVerdictKind::Sound, "sound", 5},
        {"a part of it, as asked", Judged(soundFile.Name(), -1, "1", 2), TVerdictKind::Sound,
         "sound", 2},
        {"damaged", Judged(damaged.Name(), -1, "0", std::nullopt), TVerdictKind::Damaged,
         "1 problem", 2},
        {"Series 3", Judged(layout.Name(), -1, "0", std::nullopt), TVerdictKind::NotJudged,
         "the Series 3 layout, not judged", 5},
        {"empty", Judged(empty.Name(), -1, "0", std::nullopt), TVerdictKind::Empty,
         "empty: the stream holds no byte", 0},
        {"an offset past the end", Judged(soundFile.Name(), -1, "9", std::nullopt),
         TVerdictKind::NothingRead, "no chunk at offset 9: the file holds 5 chunks", 0},
        {"a count of 0", Judged(soundFile.Name(), -1, "0", 0), TVerdictKind::NothingRead,
         "no chunk read: the count is 0", 0},
        {"stopped", Judged(soundFile.Name(), -1, "0", std::nullopt, &stop), TVerdictKind::Stopped,
         "stopped at chunk 2", 2},
        {"not there", Judged("/nonexistent/a.ty", -1, "0", std::nullopt), TVerdictKind::NotOpened,
         "could not be opened: No such file or directory", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Verdict.Kind, c.Kind);
        EXPECT_EQ(VerdictText(c.Verdict), c.Text);
        EXPECT_EQ(c.Verdict.Chunks, c.Chunks);
    }
}

// A read that fails is not the end of the stream, even where the chunks
// before it were sound.
TEST(Verdict, AFailedReadIsNotRead)
{
    TStreamOptions options;
    options.Seed = 4;
    options.MediaChunks = 4;
    std::vector<std::uint8_t> stream = GenerateStream(options);
    stream.resize(2 * ChunkSize + 1000);
    const TFailingSocket socket(stream);
    ASSERT_GE(socket.ReadEnd(), 0);
    const TVerdict verdict = Judged("recording.ty", socket.ReadEnd(), "0", std::nullopt);
    EXPECT_EQ(verdict.Kind, TVerdictKind::NotRead);
    EXPECT_EQ(VerdictText(verdict), "could not be read: Connection reset by peer");
    EXPECT_EQ(verdict.Chunks, 2);
    EXPECT_EQ(verdict.ProblemTotal(), 1); // the read-error
}

// A run over several files exits with the worst of their statuses; problems
// count only where they were asked for, but a shrink counts everywhere.
TEST(Verdict, TheWorstStatusWins)
{
    const auto status = [](TVerdictKind kind, bool check) {
        TVerdict verdict;
        verdict.Kind = kind;
        return VerdictExitStatus(verdict, check);
    };
    EXPECT_EQ(status(TVerdictKind::Damaged, true), ExitProblems);
    EXPECT_EQ(status(TVerdictKind::Damaged, false), ExitListed);
    EXPECT_EQ(status(TVerdictKind::NotJudged, false), ExitNotJudged);
    EXPECT_EQ(status(TVerdictKind::Stopped, true), ExitListed);
    EXPECT_EQ(status(TVerdictKind::NotOpened, false), ExitFileOrOutput);
    // A file that shrank was not read as far as asked, whatever was asked.
    for (const bool check : {true, false}) {
        TVerdict shrank;
        shrank.Kind = TVerdictKind::Damaged;
        shrank.Problems[static_cast<std::size_t>(TProblemKind::FileShrank)] = 1;
        shrank.Problems[static_cast<std::size_t>(TProblemKind::ZeroChunk)] = 3;
        EXPECT_EQ(VerdictExitStatus(shrank, check), ExitFileOrOutput) << check;
    }
    const struct {
        int A, B, Worse;
    } pairs[] = {{ExitListed, ExitProblems, ExitProblems},
                 {ExitProblems, ExitNotJudged, ExitNotJudged},
                 {ExitFileOrOutput, ExitNotJudged, ExitFileOrOutput},
                 {ExitProblems, ExitListed, ExitProblems}};
    for (const auto& pair : pairs) {
        EXPECT_EQ(WorseExitStatus(pair.A, pair.B), pair.Worse);
        EXPECT_EQ(WorseExitStatus(pair.B, pair.A), pair.Worse);
    }
}

} // namespace
} // namespace ravelin::test
