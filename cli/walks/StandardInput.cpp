/*
 * Keeps the walks of "-" among the FILEs in order over the one standard input. The constructor
 * notes which file indexes are "-"; AwaitTurn blocks such a walk until every earlier "-" walk has
 * called Done, and Done raises a shared count under the mutex and wakes the waiters.
 * PositionedStart and PlaceAfter bracket one walk of a regular file read at positions, leaving the
 * descriptor where that walk's part ends, so the next "-" walk begins there.
 */
#include "StandardInput.h"

#include "cli/StopSignals.h"
#include "stream/Chunk.h"
#include "stream/StreamSource.h"

#include <algorithm>
#include <chrono>

#include <sys/stat.h>
#include <unistd.h>

namespace ravelin {

TStandardInput::TStandardInput(std::span<const TRecording> files)
{
    for (std::size_t index = 0; index < files.size(); ++index)
        if (files[index].Name == "-")
            walks_.push_back(index);
}

bool TStandardInput::AwaitTurn(std::size_t index)
{
    const auto at = std::find(walks_.begin(), walks_.end(), index);
    if (at == walks_.end())
        return true;
    // The walk's place among the "-" files: the third "-" has 2 before it and waits until
    // finished_ reaches 2.
    const auto before = static_cast<std::size_t>(at - walks_.begin());
    std::unique_lock lock(mutex_);
    while (finished_ < before) {
        if (StopAsked())
            return false;
        // A timed wait, so a stop is seen within 20 ms even when no Done ever notifies.
        done_.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

void TStandardInput::Done(std::size_t index)
{
    const auto at = std::find(walks_.begin(), walks_.end(), index);
    if (at == walks_.end())
        return;
    {
        const std::lock_guard lock(mutex_);
        // Marks this walk and all before it done; the max keeps the count from going back.
        finished_ = std::max(finished_, static_cast<std::size_t>(at - walks_.begin()) + 1);
    }
    done_.notify_all();
}

std::optional<std::int64_t> TStandardInput::PositionedStart()
{
    struct stat status {};
    // None when fstat fails or ReadAtPositions turns down a file of this kind and size.
    if (::fstat(STDIN_FILENO, &status) != 0 ||
        !ReadAtPositions(S_ISREG(status.st_mode), static_cast<std::int64_t>(status.st_size)))
        return std::nullopt;
    const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    return at < 0 ? std::nullopt : std::optional<std::int64_t>(at);
}

void TStandardInput::PlaceAfter(std::int64_t start, const TRecordingWalk& walk)
{
    if (walk.OpenError != 0)
        return;
    struct stat status {};
    // A stream read to its end, or a file that can no longer be looked at, leaves the descriptor
    // at the file's end.
    if (walk.End.StreamEnded || ::fstat(STDIN_FILENO, &status) != 0) {
        ::lseek(STDIN_FILENO, 0, SEEK_END);
        return;
    }
    // The stream's next byte, in an archive where its part holds it.
    const std::int64_t next = ChunkBytes * (walk.FirstChunk + walk.End.Chunks);
    std::int64_t at = start + next;
    if (const auto& archive = walk.Summary.Archive) {
        const auto part = std::find_if(archive->Members.begin(), archive->Members.end(),
                                       [&](const TArchiveMember& member) {
                                           return member.Part && next >= member.StreamOffset &&
                                                  next < member.StreamOffset + member.Held;
                                       });
        // In an archive, the part member whose held range holds `next` maps it to a file offset:
        // StreamOffset 0, Held 1000, FileOffset 512 and next 200 give start + 712; with no such
        // member, the file's end.
        at = part == archive->Members.end()
                 ? static_cast<std::int64_t>(status.st_size)
                 : start + part->FileOffset + (next - part->StreamOffset);
    }
    ::lseek(STDIN_FILENO, static_cast<off_t>(std::min<std::int64_t>(at, status.st_size)), SEEK_SET);
}

} // namespace ravelin
