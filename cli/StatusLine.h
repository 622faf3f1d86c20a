#pragma once

#include "analysis/Verdict.h"
#include "base/WriteAll.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ravelin {

// One line on a terminal's standard error while long work lasts: the files
// done of the files and those of them not sound, the bytes read of the
// bytes, the rate and the time left. A thread of its own draws it at most ten times a second, once
// the work has lasted half a second, and it is cleared at the end. Everything else bound for
// standard error goes through Write, which clears the line first and draws it again after, so the
// line never mixes into a message.
class TStatusLine {
public:
    // shown: StatusLineWanted. files:
    // 0 for work on one stream. bytes: what the work reads in all, when
    // known (regular files).
    TStatusLine(int errFd, bool shown, TStopAsked stopAsked, std::int64_t files,
                std::optional<std::int64_t> bytes, std::size_t jobs);
    TStatusLine(const TStatusLine&) = delete;
    TStatusLine& operator=(const TStatusLine&) = delete;
    ~TStatusLine();

    // Job `job` has read `bytes` of its present file.
    void Reading(std::size_t job, std::int64_t bytes) noexcept;
    // Job `job` is done with its file, with this verdict; a stopped file is
    // not done.
    void FileDone(std::size_t job, TVerdictKind verdict) noexcept;
    // Writes text to standard error whole; 0 or the system's error number.
    int Write(std::string_view text);
    // The same to another descriptor, which may be the same terminal:
    // standard output, while problems show as they are found.
    int WriteTo(int fd, std::string_view text);
    // Clears the line for good: the work is over.
    void End();

private:
    void Draw(); // with the lock held
    void Clear();
    std::string Text() const;

    int errFd_;
    bool shown_;
    TStopAsked stopAsked_;
    std::int64_t files_;
    std::optional<std::int64_t> bytes_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::vector<std::atomic<std::int64_t>> reading_; // by job
    std::atomic<std::int64_t> doneBytes_ = 0;
    std::atomic<std::int64_t> doneFiles_ = 0;
    std::array<std::atomic<std::int64_t>, VerdictTable.size()> verdicts_{}; // of the files done

    std::mutex mutex_;
    std::condition_variable wake_;
    bool ended_ = false;
    bool drawn_ = false;
    std::thread drawer_;
};

// Whether a status line is drawn on errFd: a terminal that is not "dumb"
// (which cannot clear a line), and neither --quiet nor --no-progress given.
bool StatusLineWanted(int errFd, bool refused);

} // namespace ravelin
