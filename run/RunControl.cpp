/*
 * Builds the facts a run's progress hook is told and asks it whether to go on; without a hook,
 * both checks always go on, so such a run cannot be stopped.
 */
#include "RunControl.h"

namespace ravelin {

bool TRunControl::KeepGoing(const TStreamSource& source, std::int64_t chunksDone)
{
    return progress_ == nullptr || progress_->KeepGoing(Facts(source, chunksDone));
}

bool TRunControl::KeepWaiting(const TStreamSource& source, std::int64_t chunksDone)
{
    if (progress_ == nullptr)
        return true;
    TRunProgressFacts facts = Facts(source, chunksDone);
    // Marks these facts as a wait for the source's data, unlike KeepGoing's.
    facts.Waiting = true;
    return progress_->KeepGoing(facts);
}

TRunProgressFacts TRunControl::Facts(const TStreamSource& source, std::int64_t chunksDone) const
{
    return {chunksDone, chunksAsked_, source.BytesRead(), source.ChunksHeld()};
}

} // namespace ravelin
