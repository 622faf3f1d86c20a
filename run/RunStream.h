#pragma once

#include "interfaces/RunProgress.h"
#include "run/ChunkQueue.h"
#include "run/RunChunks.h"
#include "run/RunControl.h"
#include "stream/StreamSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace ravelin {

// The stream of one run, open from its first chunk to its end, so that a
// pipe is read once, in order: the source, the control the run asks whether
// to go on, and the queue its chunks come through.
class TRunStream final : public TRunChunks {
public:
    struct TOpened;
    // Opens the input and starts it at the offset text (EConvertError after
    // the open, before anything is read). When it does not open, there is no
    // stream but the system's error number: the caller says why as it shows
    // messages.
    static TOpened Open(const TStreamInput& input, std::string_view offsetText,
                        TRunProgress* progress, std::optional<std::int64_t> chunksAsked);

    // Chunk `index` of the run, valid until the next call; a run asks for 0
    // and then for each index after the last. Each read, as the open and
    // the teardown, is a blocking call to the progress hook.
    TQueuedChunk Next(std::int64_t index) override
    {
        const TBlockingCall call(control_->Progress());
        return chunks_.Next(index);
    }
    // The chunk's record table alone, where the source reads them so
    // (ReadsTablesAlone); the whole chunk otherwise.
    TQueuedChunk NextTable(std::int64_t index)
    {
        const TBlockingCall call(control_->Progress());
        return chunks_.NextTable(index);
    }
    bool ReadsTablesAlone() const noexcept { return source_->ReadsTablesAlone(); }
    void SetTableReads(std::size_t depth, TFetchKind kind) noexcept
    {
        source_->SetTableReads(depth, kind);
    }
    std::optional<TFetchKind> TableFetch() const noexcept { return source_->TableFetch(); }
    // Whether the run goes on to its next chunk, once chunksDone are done.
    bool KeepGoing(std::int64_t chunksDone) override
    {
        return control_->KeepGoing(*source_, chunksDone);
    }
    // A .tmf archive's members, as far as they were read; none for a .ty.
    const TArchiveContents* Archive() const noexcept { return source_->Archive(); }
    // Bytes read from the file so far, the offset skipped included.
    std::int64_t BytesRead() const noexcept { return source_->BytesRead(); }
    // The chunks the file holds from the offset on; none for a pipe.
    std::optional<std::int64_t> ChunksHeld() const override { return source_->ChunksHeld(); }
    // The bytes of the whole stream, where known (TStreamSource::StreamLength).
    std::optional<std::int64_t> StreamLength() const override { return source_->StreamLength(); }

    TRunStream(std::unique_ptr<TRunControl> control, std::unique_ptr<TStreamSource> source);
    TRunStream(const TRunStream&) = delete;
    TRunStream& operator=(const TRunStream&) = delete;
    ~TRunStream() override;

private:
    // The source waits with the control, so the control outlives it.
    std::unique_ptr<TRunControl> control_;
    std::unique_ptr<TStreamSource> source_;
    TChunkQueue chunks_;
};

struct TRunStream::TOpened {
    std::unique_ptr<TRunStream> Stream;
    int Error = 0; // errno, when there is no stream
};

} // namespace ravelin
