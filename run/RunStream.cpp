#include "RunStream.h"

#include <utility>

namespace ravelin {

TRunStream::TRunStream(std::unique_ptr<TRunControl> control, std::unique_ptr<TStreamSource> source)
    : control_(std::move(control)), source_(std::move(source)),
      chunks_(*source_, control_->ChunksAsked())
{
}

TRunStream::TOpened TRunStream::Open(const TStreamInput& input, std::string_view offsetText,
                                     TRunProgress* progress,
                                     std::optional<std::int64_t> chunksAsked)
{
    auto control = std::make_unique<TRunControl>(progress, chunksAsked);
    TOpenedSource opened = input.Descriptor >= 0
                               ? AdoptStreamSource(input.Descriptor, control->SourceWait())
                               : OpenStreamSource(input.FileName, control->SourceWait());
    if (!opened.Source)
        return {nullptr, opened.Error};
    opened.Source->Start(offsetText);
    return {std::make_unique<TRunStream>(std::move(control), std::move(opened.Source)), 0};
}

} // namespace ravelin
