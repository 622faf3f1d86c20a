#pragma once

#include "base/WriteAll.h"
#include "cli/OutputBuffer.h"
#include "cli/StatusLine.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ravelin {

// The output of files walked at once, put out in the files' order, byte for
// byte what walking them one after another puts out. The first file not yet
// done writes straight through; the later ones keep what they write until
// their turn, all of them together within a budget, and a walk waits when the
// budget is spent, so memory stays bounded however many files there are.
// Standard error comes in the same order as standard output, through the
// status line. A stop loses nothing done: every file begun is put out in
// its turn, whole or as far as it was walked, and none waits for the budget.
class TOrderedOutput {
public:
    TOrderedOutput(int outFd, TStatusLine& status, TStopAsked stopAsked, std::size_t budget);

    // File `index`'s writes, to standard output or error: 0, the system's
    // error number of a failed write (which fails every write after it), or
    // EINTR when a stop ended a write that waited for the reader.
    int Write(std::size_t index, bool toError, std::string_view text);
    // File `index` is done: what it kept goes out when its turn comes.
    void Finish(std::size_t index);
    // The first failed write's error number, 0 while none failed.
    int Error() const;

private:
    struct TKept {
        std::vector<std::pair<bool, std::string>> Parts; // (to error, text)
        bool Done = false;
    };

    int Put(bool toError, std::string_view text); // with the lock held
    void Advance();                               // with the lock held

    int outFd_;
    bool outTerminal_;
    TStatusLine& status_;
    TStopAsked stopAsked_;
    std::size_t budget_;
    mutable std::mutex mutex_;
    std::condition_variable turn_;
    std::size_t first_ = 0; // the file whose turn it is
    std::map<std::size_t, TKept> kept_;
    std::size_t keptBytes_ = 0; // of all files, at most the budget until a stop
    int error_ = 0;
};

// File `index`'s share of the ordered output, for its buffers.
class TOrderedSink final : public TOutputSink {
public:
    TOrderedSink(TOrderedOutput& output, std::size_t index, bool toError)
        : output_(output), index_(index), toError_(toError)
    {
    }
    int Write(std::string_view text) noexcept override;

private:
    TOrderedOutput& output_;
    std::size_t index_;
    bool toError_;
};

} // namespace ravelin
