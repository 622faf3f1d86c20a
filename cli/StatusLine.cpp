/*
 * Draws and clears the progress line on standard error and lets other standard-error writes pass
 * it without mixing. Jobs update atomic counters without the lock; Text reads them together with
 * elapsed time, and Draw writes the line. Drawing, clearing and every write through Write or
 * WriteTo happen under mutex_, so drawn_ and the line's state stay consistent. The drawer thread
 * waits Delay, then redraws every Interval until End sets ended_, wakes it and joins it.
 */
#include "StatusLine.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <sys/ioctl.h>
#include <unistd.h>

namespace ravelin {
namespace {

constexpr auto Delay = std::chrono::milliseconds(500);
constexpr auto Interval = std::chrono::milliseconds(100);

// "1.2 GiB", "356 MiB", "12 KiB", "800 bytes".
std::string Bytes(double bytes)
{
    static constexpr const char* Units[] = {"KiB", "MiB", "GiB", "TiB"};
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%.0f bytes", bytes);
        return text;
    }
    int unit = -1;
    // Examples: 1536 gives "1.5 KiB", 356 × 1048576 gives "356 MiB", and anything past TiB stays
    // in TiB.
    while (bytes >= 1024 && unit < 3) {
        bytes /= 1024;
        ++unit;
    }
    // Below 10 one decimal is shown, otherwise none.
    std::snprintf(text, sizeof text, bytes < 10 ? "%.1f %s" : "%.0f %s", bytes, Units[unit]);
    return text;
}

// "0:02", "1:04:05".
std::string Duration(double seconds)
{
    // Rounded to whole seconds: 64.4 gives "1:04" and 3845 gives "1:04:05".
    const auto whole = static_cast<std::int64_t>(std::llround(seconds));
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64 ":%02" PRId64, whole / 3600,
                      whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64, whole / 60, whole % 60);
    return text;
}

} // namespace

TStatusLine::TStatusLine(int errFd, bool shown, TStopAsked stopAsked, std::int64_t files,
                         std::optional<std::int64_t> bytes, std::size_t jobs)
    : errFd_(errFd), shown_(shown), stopAsked_(stopAsked), files_(files), bytes_(bytes),
      reading_(jobs)
{
    // With no thread started, End and the destructor have nothing to join.
    if (!shown_)
        return;
    drawer_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        // The predicate lets End cut the first wait short.
        wake_.wait_for(lock, Delay, [this] { return ended_; });
        while (!ended_) {
            Draw();
            wake_.wait_for(lock, Interval, [this] { return ended_; });
        }
    });
}

TStatusLine::~TStatusLine()
{
    End();
}

void TStatusLine::Reading(std::size_t job, std::int64_t bytes) noexcept
{
    // Relaxed order is enough because the line shows only an approximate count.
    reading_[job].store(bytes, std::memory_order_relaxed);
}

void TStatusLine::FileDone(std::size_t job, TVerdictKind verdict) noexcept
{
    // exchange moves the job's bytes into the done total and zeroes the job's count for its next
    // file, so the bytes are not counted twice.
    doneBytes_ += reading_[job].exchange(0, std::memory_order_relaxed);
    // A stopped file keeps its bytes read but is not counted as done or given a verdict.
    if (verdict == TVerdictKind::Stopped)
        return;
    ++doneFiles_;
    ++verdicts_[static_cast<std::size_t>(verdict)];
}

int TStatusLine::Write(std::string_view text)
{
    return WriteTo(errFd_, text);
}

int TStatusLine::WriteTo(int fd, std::string_view text)
{
    const std::lock_guard lock(mutex_);
    // drawn_ is taken before Clear resets it, so the line is redrawn only if it was showing.
    const bool redraw = drawn_;
    Clear();
    const int error = WriteAll(fd, text, stopAsked_);
    if (redraw && !ended_)
        Draw();
    return error;
}

void TStatusLine::End()
{
    {
        const std::lock_guard lock(mutex_);
        if (ended_)
            return;
        ended_ = true;
        Clear();
    }
    // Notified after the lock is released so the drawer can take the lock at once, see ended_ and
    // exit.
    wake_.notify_all();
    if (drawer_.joinable())
        drawer_.join();
}

std::string TStatusLine::Text() const
{
    std::int64_t read = doneBytes_.load(std::memory_order_relaxed);
    for (const auto& job : reading_)
        read += job.load(std::memory_order_relaxed);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // Before any time has passed the rate is 0, which also hides the time left.
    const double rate = seconds > 0 ? static_cast<double>(read) / seconds : 0;

    std::string text = "ravelin-dump: ";
    // files_ is 0 for one stream, which leaves out the file counts.
    if (files_ > 0) {
        text += std::to_string(doneFiles_.load()) + " of " + std::to_string(files_) + " files, ";
        for (const TVerdictEntry& verdict : VerdictTable)
            if (const std::int64_t files = verdicts_[static_cast<std::size_t>(verdict.Kind)].load();
                files > 0 && verdict.Kind != TVerdictKind::Sound)
                text += std::to_string(files) + " " + std::string(verdict.Name) + ", ";
    }
    text += Bytes(static_cast<double>(read));
    text += bytes_ ? " of " + Bytes(static_cast<double>(*bytes_)) : std::string(" read");
    text += ", " + Bytes(rate) + "/s";
    // Time left needs a known total, a rate, and bytes still to read: 100 MiB left at 10 MiB/s
    // gives "0:10 left".
    if (bytes_ && rate > 0 && *bytes_ > read)
        text += ", " + Duration(static_cast<double>(*bytes_ - read) / rate) + " left";
    return text;
}

void TStatusLine::Draw()
{
    std::string text = Text();
    // Wider than the terminal, the line would wrap and no longer be redrawn
    // in place.
    if (winsize size{}; ::ioctl(errFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        text.resize(std::min<std::size_t>(text.size(), size.ws_col - 1u));
    // "\r" returns to the line start and "\x1b[K" erases what an earlier, longer line left.
    WriteAll(errFd_, "\r" + text + "\x1b[K", stopAsked_);
    drawn_ = true;
}

void TStatusLine::Clear()
{
    if (!drawn_)
        return;
    WriteAll(errFd_, "\r\x1b[K", stopAsked_);
    drawn_ = false;
}

bool StatusLineWanted(int errFd, bool refused)
{
    // A missing TERM still allows the line; only "dumb" refuses it.
    const char* term = std::getenv("TERM");
    return !refused && ::isatty(errFd) == 1 &&
           (term == nullptr || std::string_view(term) != "dumb");
}

} // namespace ravelin
