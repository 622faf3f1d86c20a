#include "RunControl.h"

namespace ravelin {

bool TRunControl::KeepGoing(const TStreamSource& source, std::int64_t chunksDone)
{
    return progress_ == nullptr || progress_->KeepGoing(Facts(source, chunksDone));
}

TRunProgressFacts TRunControl::Facts(const TStreamSource& source, std::int64_t chunksDone) const
{
    return {chunksDone, chunksAsked_, source.BytesRead(), source.ChunksHeld()};
}

} // namespace ravelin
