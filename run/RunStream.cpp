#include "RunStream.h"

#include <utility>

namespace ravelin {

TRunStream::TRunStream(std::unique_ptr<TRunControl> control, std::unique_ptr<TStreamSource> source)
    : control_(std::move(control)), source_(std::move(source)),
      chunks_(*source_, control_->ChunksAsked())
{
}

// The source's teardown may wait for its reads in flight, and its close for
// a file system that flushes.
TRunStream::~TRunStream()
{
    const TBlockingCall call(control_->Progress());
    source_.reset();
}

TRunStream::TOpened TRunStream::Open(const TStreamInput& input, std::string_view offsetText,
                                     TRunProgress* progress,
                                     std::optional<std::int64_t> chunksAsked)
{
    auto control = std::make_unique<TRunControl>(progress, chunksAsked);
    TOpenedSource opened;
    {
        const TBlockingCall call(progress);
        opened = input.Descriptor >= 0 ? AdoptStreamSource(input.Descriptor, control->SourceWait())
                                       : OpenStreamSource(input.FileName, control->SourceWait());
    }
    if (!opened.Source)
        return {nullptr, opened.Error};
    // An offset that does not convert ends the stream it opened, as its
    // teardown ends it.
    auto stream = std::make_unique<TRunStream>(std::move(control), std::move(opened.Source));
    stream->source_->Start(offsetText);
    return {std::move(stream), 0};
}

} // namespace ravelin
