#include "OrderedOutput.h"

#include <cerrno>
#include <chrono>
#include <exception>

#include <unistd.h>

namespace ravelin {

TOrderedOutput::TOrderedOutput(int outFd, TStatusLine& status, TStopAsked stopAsked,
                               std::size_t budget)
    : outFd_(outFd), outTerminal_(::isatty(outFd) == 1), status_(status), stopAsked_(stopAsked),
      budget_(budget)
{
}

int TOrderedOutput::Write(std::size_t index, bool toError, std::string_view text)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (error_ != 0)
            return error_;
        if (index == first_)
            return Put(toError, text);
        // After a stop a walk waits for nothing: what it writes then is the
        // little that ends its file, kept whatever the budget.
        const bool stopping = stopAsked_ && stopAsked_();
        if (stopping || keptBytes_ + text.size() <= budget_) {
            TKept& kept = kept_[index];
            kept.Parts.emplace_back(toError, std::string(text));
            keptBytes_ += text.size();
            return 0;
        }
        // The budget is spent: wait for this file's turn, asking now and then
        // whether to stop. When its turn comes, what it kept has gone out
        // first (Advance).
        turn_.wait_for(lock, std::chrono::milliseconds(100));
    }
}

void TOrderedOutput::Finish(std::size_t index)
{
    const std::lock_guard lock(mutex_);
    if (index != first_) {
        kept_[index].Done = true;
        return;
    }
    ++first_;
    Advance();
}

int TOrderedOutput::Error() const
{
    const std::lock_guard lock(mutex_);
    return error_;
}

int TOrderedOutput::Put(bool toError, std::string_view text)
{
    // Standard output on a terminal may share it with the status line.
    const int failed = toError        ? status_.Write(text)
                       : outTerminal_ ? status_.WriteTo(outFd_, text)
                                      : WriteAll(outFd_, text, stopAsked_);
    // Standard error failing has nowhere to be told, and ends nothing.
    if (failed != 0 && !toError)
        error_ = failed;
    return toError ? 0 : failed;
}

// Puts out what the files now first kept, those already done as a whole.
void TOrderedOutput::Advance()
{
    for (auto it = kept_.find(first_); it != kept_.end(); it = kept_.find(first_)) {
        for (const auto& [toError, part] : it->second.Parts) {
            Put(toError, part);
            keptBytes_ -= part.size();
        }
        const bool done = it->second.Done;
        kept_.erase(it);
        if (!done)
            break;
        ++first_;
    }
    turn_.notify_all();
}

int TOrderedSink::Write(std::string_view text) noexcept
{
    try {
        return output_.Write(index_, toError_, text);
    } catch (const std::exception&) {
        return ENOMEM;
    }
}

} // namespace ravelin
