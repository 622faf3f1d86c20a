#pragma once

#include "analysis/Problems.h"
#include "analysis/RecordingWalk.h"
#include "base/ExitStatus.h"
#include "base/KindTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ravelin {

// What a walk over a recording allows us to say of it, worst last: the file
// is called sound only when it was read, from the chunk asked, as far as
// asked, and nothing was found.
enum class TVerdictKind : std::uint8_t {
    Sound,
    TablesSound,
    Damaged,
    NotJudged,
    Empty,
    NothingRead,
    Stopped,
    NotOpened,
    NotRead,
    NoRecordings,
};

// The exit status of a run a signal stopped: 128 + the signal's number.
inline constexpr int ExitBySignal = -1;

struct TVerdictEntry {
    TVerdictKind Kind;
    std::string_view Name; // as JSON names it
    int ExitStatus;        // of --check, or ExitBySignal
    std::string_view When;
};

inline constexpr std::array<TVerdictEntry, 10> VerdictTable{{
    {TVerdictKind::Sound, "sound", ExitListed,
     "the stream was read as far as asked and no problem was found"},
    {TVerdictKind::TablesSound, "tables-sound", ExitListed,
     "a quick walk (--quick) read the record tables as far as asked and found no problem; the "
     "payloads, their PES headers and PTS, and read errors past the tables were not judged"},
    {TVerdictKind::Damaged, "damaged", ExitProblems,
     "problems were found (by kind, see Problems); with file-shrank among them the exit status "
     "is 1 whatever was asked, as for a failed read: the bytes the walk was to read are gone"},
    {TVerdictKind::NotJudged, "not-judged", ExitNotJudged,
     "the stream has the Series 3 layout: its chunks hold transport-stream fragments, not record "
     "tables"},
    {TVerdictKind::Empty, "empty", ExitProblems,
     "the file or standard input holds no byte (a stream-empty problem)"},
    {TVerdictKind::NothingRead, "nothing-read", ExitFileOrOutput,
     "no chunk was read: the offset lies past the end of the stream, or the count is 0"},
    {TVerdictKind::Stopped, "stopped", ExitBySignal,
     "Ctrl-C, a kill or Cancel ended the walk before the end: the figures are of the part read"},
    {TVerdictKind::NotOpened, "not-opened", ExitFileOrOutput,
     "the file could not be opened (with the system's reason)"},
    {TVerdictKind::NotRead, "not-read", ExitFileOrOutput,
     "reading failed before the end of the stream (with the system's reason)"},
    {TVerdictKind::NoRecordings, "no-recordings", ExitFileOrOutput,
     "a directory given holds no recording"},
}};

constexpr const TVerdictEntry& Verdict(TVerdictKind kind) noexcept
{
    return VerdictTable[static_cast<std::size_t>(kind)];
}

static_assert(InKindOrder(VerdictTable), "the table is in the order of the kinds");

// One file's verdict and the facts it rests on.
struct TVerdict {
    TVerdictKind Kind = TVerdictKind::Sound;
    // The system's reason (not-opened, not-read), or what a directory stood
    // for (no-recordings).
    std::string Reason;
    std::int64_t FirstChunk = 0; // the chunk the walk began at
    std::int64_t Chunks = 0;     // chunks walked
    // The chunks the file holds from the offset on, and the bytes of its
    // whole stream, where known.
    std::optional<std::int64_t> ChunksHeld;
    std::optional<std::int64_t> StreamLength;
    bool StreamEnded = false; // the walk met the stream's end
    bool TablesOnly = false;  // a quick walk read the record tables alone
    std::array<std::int64_t, ProblemTable.size()> Problems{};
    std::optional<TChunkAt> Series3Master;
    // The file shrank under the walk (its file-shrank problem), by how much.
    std::optional<TChunkRead::TShrink> Shrank;

    std::int64_t ProblemTotal() const noexcept;
    // How many kinds of problem were found.
    std::size_t ProblemKinds() const noexcept;
};

// The verdict on a file from its walk.
TVerdict JudgeRecording(const TRecordingWalk& walk);
// The verdict on a directory under which no recording lies.
TVerdict NoRecordingsVerdict(std::string reason);

// The verdict as a walk over several files ends each file with it, after
// "NAME: ": "sound", "3 problems", "could not be opened: No such file or
// directory", "the Series 3 layout, not judged", "stopped at chunk 8001",
// "no chunk at offset 99: the file holds 12 chunks".
std::string VerdictText(const TVerdict& verdict);

// The exit status of a run over files with these verdicts, the worst
// winning (1 over 4 over 3 over 0); problems set it only when `check`, but
// file-shrank, which sets 1 whatever was asked: the bytes the walk was to
// read are gone, as after a failed read. A stop is the run's own to report
// (ExitForSignal), and counts here as 0.
int VerdictExitStatus(const TVerdict& verdict, bool check) noexcept;
int WorseExitStatus(int a, int b) noexcept;

} // namespace ravelin
