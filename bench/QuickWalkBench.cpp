// How a quick walk keeps its reads in flight, for bench/quick to choose by:
// walks FILEs' record tables on JOBS threads, a file each at a time, each
// walk with DEPTH chunks' first pages in flight by FETCH, and prints the
// problems found (so that nothing is optimised away). FETCH is uring,
// polled, threads or inturn; `whole` walks every byte instead, as --check does.
//
//   ravelin-quick-bench FETCH DEPTH JOBS FILE...
#include "analysis/RecordingWalk.h"
#include "stream/PageFetch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace ravelin;

class TCounted final : public TStreamObserver {
public:
    void ProblemFound(const TProblem&) override { ++Problems; }
    std::int64_t Problems = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fputs(
            "usage: ravelin-quick-bench uring|polled|threads|inturn|whole DEPTH JOBS FILE...\n",
            stderr);
        return 2;
    }
    const std::string_view fetch = argv[1];
    const auto depth = static_cast<std::size_t>(std::max(1, std::atoi(argv[2])));
    const auto jobs = static_cast<std::size_t>(std::max(1, std::atoi(argv[3])));
    const std::vector<std::string> files(argv + 4, argv + argc);
    const TFetchKind kind = fetch == "uring"     ? TFetchKind::Uring
                            : fetch == "polled"  ? TFetchKind::UringPolled
                            : fetch == "threads" ? TFetchKind::Threads
                                                 : TFetchKind::InTurn;
    const TWalkReads reads = fetch == "whole" ? TWalkReads::Whole : TWalkReads::Tables;

    std::atomic<std::size_t> next = 0;
    std::atomic<std::int64_t> problems = 0;
    const auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            TCounted counted;
            TWalkRequest request{files[i], -1, "0", std::nullopt, reads};
            request.TableDepth = depth;
            request.TableFetch = kind;
            WalkRecording(request, counted, nullptr);
            problems += counted.Problems;
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t job = 1; job < std::min(jobs, files.size()); ++job)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    std::printf("%lld\n", static_cast<long long>(problems.load()));
    return 0;
}
