// A quick walk in a sandbox that refuses what it reads with: a seccomp
// filter, as container runtimes install, refuses one of io_uring's system
// calls, or the threads a fetch starts. Each time the walk falls back to
// the next way of reading and tells exactly what it tells unrefused, and
// says which way it read. Each case runs in a child process of its own (a
// filter cannot be taken back), which walks unrefused first, then loads the
// filter and walks again.

#include "analysis/Verdict.h"
#include "generator/StreamGenerator.h"
#include "tests/analysis/WalkFixtures.h"
#include "tests/support/ChunkBuilder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sched.h>
#include <seccomp.h>
#include <unistd.h>

namespace ravelin::test {
namespace {

// A system call refused with an error number; with a mask, only where the
// first argument holds all of its bits.
struct TRefusal {
    int Call = 0;
    int Error = EPERM;
    std::uint64_t FirstArgMask = 0;
};

// Threads cannot start: clone3 is not there, so the C library falls back to
// clone, which is refused for threads alone (a fork still works).
const std::vector<TRefusal> NoThreads{{SCMP_SYS(clone3), ENOSYS},
                                      {SCMP_SYS(clone), EAGAIN, CLONE_THREAD}};

bool LoadFilter(const std::vector<TRefusal>& refusals)
{
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ALLOW);
    if (!filter)
        return false;
    bool made = true;
    for (const TRefusal& refusal : refusals) {
        const auto action = SCMP_ACT_ERRNO(static_cast<std::uint16_t>(refusal.Error));
        // The first argument, masked, equal to the mask.
        const scmp_arg_cmp masked{0, SCMP_CMP_MASKED_EQ, refusal.FirstArgMask,
                                  refusal.FirstArgMask};
        made = made && (refusal.FirstArgMask == 0
                            ? ::seccomp_rule_add(filter, action, refusal.Call, 0)
                            : ::seccomp_rule_add(filter, action, refusal.Call, 1, masked)) == 0;
    }
    made = made && ::seccomp_load(filter) == 0;
    ::seccomp_release(filter);
    return made;
}

// In the child: exits 0 when the refused walk tells what the unrefused one
// told and read one of the ways `expected` names, else says what differed
// and exits 1.
[[noreturn]] void WalkRefused(const std::string& fileName, TFetchKind asked,
                              const std::vector<TRefusal>& refusals,
                              const std::vector<TFetchKind>& expected)
{
    // A walk that spins or hangs once refused ends the child, and fails.
    ::alarm(60);
    const TWalked before = Walked(fileName, TWalkReads::Tables, "0", {asked});
    if (!LoadFilter(refusals)) {
        std::fprintf(stderr, "the filter did not load\n");
        std::_Exit(2);
    }
    const TWalked after = Walked(fileName, TWalkReads::Tables, "0", {asked});
    const auto kind = after.Walk.End.TableFetch;
    bool same = true;
    const auto differ = [&](bool equal, const char* what) {
        if (!equal)
            std::fprintf(stderr, "%s differ\n", what);
        same = same && equal;
    };
    differ(after.Told.Chunks == before.Told.Chunks, "chunks");
    differ(after.Told.Records == before.Told.Records, "records");
    differ(after.Told.Problems == before.Told.Problems, "problems");
    differ(JudgeRecording(after.Walk).Kind == JudgeRecording(before.Walk).Kind, "verdicts");
    bool kindExpected = false;
    for (const TFetchKind one : expected)
        kindExpected = kindExpected || kind == one;
    if (!kindExpected)
        std::fprintf(stderr, "read %s\n",
                     kind ? std::string(FetchKindName(*kind)).c_str() : "no table");
    std::_Exit(same && kindExpected ? 0 : 1);
}

struct TRefusalCase {
    const char* What;
    TFetchKind Asked;
    std::vector<TRefusal> Refused;
    // A polled ring's thread takes requests with no system call while it is
    // awake, so the walk may finish before a wait is ever refused.
    std::vector<TFetchKind> Expected;
};

TEST(FetchRefusal, EveryRefusalFallsBackWithTheSameAnswer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TTempFile file(StreamDamagedAt(33, 150, 77));
    const std::string name = file.Name();

    const std::vector<TRefusalCase> cases{
        {"setup refused, plain ring",
         TFetchKind::Uring,
         {{SCMP_SYS(io_uring_setup)}},
         {TFetchKind::Threads}},
        {"setup refused, polled ring",
         TFetchKind::UringPolled,
         {{SCMP_SYS(io_uring_setup)}},
         {TFetchKind::Threads}},
        {"enter refused, plain ring",
         TFetchKind::Uring,
         {{SCMP_SYS(io_uring_enter)}},
         {TFetchKind::Threads}},
        {"enter refused, polled ring",
         TFetchKind::UringPolled,
         {{SCMP_SYS(io_uring_enter)}},
         {TFetchKind::Threads, TFetchKind::UringPolled}},
        {"register refused",
         TFetchKind::Uring,
         {{SCMP_SYS(io_uring_register)}},
         {TFetchKind::Uring}},
        {"no threads", TFetchKind::Threads, NoThreads, {TFetchKind::InTurn}},
        {"no ring and no threads",
         TFetchKind::Uring,
         [] {
             std::vector<TRefusal> both = NoThreads;
             both.push_back({SCMP_SYS(io_uring_setup)});
             return both;
         }(),
         {TFetchKind::InTurn}},
    };
    for (const TRefusalCase& refusal : cases) {
        SCOPED_TRACE(refusal.What);
        EXPECT_EXIT(WalkRefused(name, refusal.Asked, refusal.Refused, refusal.Expected),
                    testing::ExitedWithCode(0), "");
    }
}

} // namespace
} // namespace ravelin::test
