/*
 * Turns a recording walk into a verdict, then into words and an exit status. JudgeRecording copies
 * the walk's facts and picks one kind by a fixed precedence. VerdictText words each kind, and
 * VerdictExitStatus maps it to a status, which WorseExitStatus combines across files.
 */
#include "Verdict.h"

#include "stream/Chunk.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ravelin {

std::int64_t TVerdict::ProblemTotal() const noexcept
{
    std::int64_t total = 0;
    for (const std::int64_t count : Problems)
        total += count;
    return total;
}

std::size_t TVerdict::ProblemKinds() const noexcept
{
    return static_cast<std::size_t>(
        std::count_if(Problems.begin(), Problems.end(), [](std::int64_t n) { return n > 0; }));
}

TVerdict JudgeRecording(const TRecordingWalk& walk)
{
    TVerdict verdict;
    // When the file could not be opened, the verdict returns at once, so none of the walk's facts
    // are copied and Reason holds the system's text.
    if (walk.OpenError != 0) {
        verdict.Kind = TVerdictKind::NotOpened;
        verdict.Reason = std::strerror(walk.OpenError);
        return verdict;
    }
    const TWalkEnd& end = walk.End;
    verdict.FirstChunk = walk.FirstChunk;
    verdict.Chunks = end.Chunks;
    verdict.ChunksHeld = walk.ChunksHeld;
    verdict.StreamLength = end.StreamLength;
    verdict.StreamEnded = end.StreamEnded;
    verdict.TablesOnly = end.TablesOnly;
    verdict.Problems = walk.Summary.Problems;
    verdict.Series3Master = end.Series3Master;
    verdict.Shrank = end.Shrank;
    // The order of these tests is the precedence. A read error wins over a stop, a stop over a
    // Series 3 master, the master over stream-empty, and stream-empty over a walk with no chunks.
    // A walk that stopped after finding problems is therefore Stopped, not Damaged.
    if (end.ReadError != 0) {
        verdict.Kind = TVerdictKind::NotRead;
        verdict.Reason = std::strerror(end.ReadError);
    } else if (end.Stopped) {
        verdict.Kind = TVerdictKind::Stopped;
    } else if (end.Series3Master) {
        verdict.Kind = TVerdictKind::NotJudged;
    } else if (verdict.Problems[static_cast<std::size_t>(TProblemKind::StreamEmpty)] > 0) {
        verdict.Kind = TVerdictKind::Empty;
    } else if (end.Chunks == 0) {
        verdict.Kind = TVerdictKind::NothingRead;
    } else {
        // Any problem makes the file Damaged, even on a tables-only walk; a tables-only walk
        // without problems is only TablesSound.
        verdict.Kind = verdict.ProblemTotal() > 0 ? TVerdictKind::Damaged
                       : end.TablesOnly           ? TVerdictKind::TablesSound
                                                  : TVerdictKind::Sound;
    }
    return verdict;
}

TVerdict NoRecordingsVerdict(std::string reason)
{
    TVerdict verdict;
    verdict.Kind = TVerdictKind::NoRecordings;
    verdict.Reason = std::move(reason);
    return verdict;
}

std::string VerdictText(const TVerdict& verdict)
{
    switch (verdict.Kind) {
    case TVerdictKind::Sound: return "sound";
    case TVerdictKind::TablesSound:
        return "sound in its record tables (the payloads were not read)";
    case TVerdictKind::Damaged: {
        const std::int64_t problems = verdict.ProblemTotal();
        return std::to_string(problems) + (problems == 1 ? " problem" : " problems");
    }
    case TVerdictKind::NotJudged: return "the Series 3 layout, not judged";
    case TVerdictKind::Empty: return "empty: the stream holds no byte";
    case TVerdictKind::NothingRead: {
        // A walk that read no chunk and did not meet the end is put down to a count of 0.
        if (!verdict.StreamEnded)
            return "no chunk read: the count is 0";
        std::string text = "no chunk at offset " + std::to_string(verdict.FirstChunk);
        if (const auto length = verdict.StreamLength) {
            // Rounds up, so a partial last chunk counts: a stream of two chunks and one byte gives
            // 3.
            const std::int64_t chunks = (*length + ChunkBytes - 1) / ChunkBytes;
            text +=
                ": the file holds " + std::to_string(chunks) + (chunks == 1 ? " chunk" : " chunks");
        }
        return text;
    }
    case TVerdictKind::Stopped:
        // The chunk named is the one after the last walked: a walk from chunk 8000 that walked 1
        // chunk names 8001.
        return "stopped at chunk " + std::to_string(verdict.FirstChunk + verdict.Chunks);
    case TVerdictKind::NotOpened: return "could not be opened: " + verdict.Reason;
    case TVerdictKind::NotRead: return "could not be read: " + verdict.Reason;
    case TVerdictKind::NoRecordings: return verdict.Reason;
    }
    // Reached only for a value outside the listed kinds.
    return {};
}

int VerdictExitStatus(const TVerdict& verdict, bool check) noexcept
{
    // File-shrank is tested first, so it sets the status whatever the kind and whatever `check`
    // is.
    if (verdict.Problems[static_cast<std::size_t>(TProblemKind::FileShrank)] > 0)
        return ExitFileOrOutput;
    const int status = Verdict(verdict.Kind).ExitStatus;
    // A stop counts as 0 here, and Damaged or Empty count as problems only under check.
    if (status == ExitBySignal || (status == ExitProblems && !check))
        return ExitListed;
    return status;
}

// Each status is ranked by its place in Order, and on a tie `a` is kept. A status not in Order
// gets find's end position, 4, so it wins over every listed one.
int WorseExitStatus(int a, int b) noexcept
{
    // From the least to the worst.
    constexpr std::array<int, 4> Order{ExitListed, ExitProblems, ExitNotJudged, ExitFileOrOutput};
    const auto rank = [&](int status) {
        return std::find(Order.begin(), Order.end(), status) - Order.begin();
    };
    return rank(a) >= rank(b) ? a : b;
}

} // namespace ravelin
