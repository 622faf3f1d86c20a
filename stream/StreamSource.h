#pragma once

#include "stream/Chunk.h"
#include "stream/PageFetch.h"
#include "stream/StreamMap.h"
#include "stream/TarArchive.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ravelin {

struct TChunkRead {
    // How many bytes of the wanted chunk came from the file: ChunkSize for a
    // whole chunk, less for the file's last partial chunk, 0 past its end.
    std::size_t Delivered = 0;
    // Where the wanted chunk starts in the stream: 131072 * (offset + index),
    // with a negative offset counting as 0.
    std::int64_t StreamOffset = 0;
    // A wait for a pipe's data was ended during this read: what it delivered
    // is not the chunk, nor is it the stream's end.
    bool Stopped = false;
    // The system's error number when reading failed (a failing disk, a
    // descriptor open for writing only), 0 otherwise. Delivered then counts
    // the bytes before the failure: they are not the chunk, and the stream was
    // not read to its end. Every read after a failure fails alike.
    int Error = 0;
    // The file became shorter while it was read: the read met its end before
    // what was read of it, or what it held when it was opened. Delivered
    // counts what it still holds of the chunk. Lengths are the file's, in
    // bytes, and where the stream now ends.
    struct TShrink {
        std::int64_t FileWas = 0;
        std::int64_t FileIs = 0;
        std::int64_t StreamEnd = 0;
    };
    std::optional<TShrink> Shrank;
    // The bytes of the chunk the read brought into the buffer, from its
    // start, where fewer than it delivered: a read of its record table
    // alone (ReadTable). None: all it delivered.
    std::optional<std::size_t> Loaded;
};

// What a read brought: `delivered` bytes of the chunk at streamOffset, and
// the error number when it failed.
constexpr TChunkRead ChunkRead(std::size_t delivered, std::int64_t streamOffset,
                               int error = 0) noexcept
{
    TChunkRead read;
    read.Delivered = delivered;
    read.StreamOffset = streamOffset;
    read.Error = error;
    return read;
}
// A read a stop cut, with what it brought.
constexpr TChunkRead StoppedRead(std::size_t delivered, std::int64_t streamOffset) noexcept
{
    TChunkRead read = ChunkRead(delivered, streamOffset);
    read.Stopped = true;
    return read;
}

// "the file shrank from 536870912 to 100000000 bytes while it was read"
std::string ShrinkText(const TChunkRead::TShrink& shrink);

class TStreamSource;

// What a source asks between the slices of a wait for a pipe's data, once
// chunksDone chunks of the run were read whole. False ends the wait: the
// read is cut (TChunkRead::Stopped), and so is every read after it.
class TSourceWait {
public:
    virtual ~TSourceWait() = default;
    virtual bool KeepWaiting(const TStreamSource& source, std::int64_t chunksDone) = 0;
};

// The chunks of one run, from one file kept open for the whole run.
//
// Chunk `index` of a run is chunk offset + index of the stream. What Read
// leaves in the buffer is what skipping 131072 * offset bytes (nothing for
// offset <= 0) and then reading index + 1 chunks in turn into the same
// buffer, four quarters each, leaves: bytes that no read delivers keep what
// the buffer held, so a partial last chunk lies over the chunk read before
// it. A read that fails is not the end of the stream: it says so
// (TChunkRead::Error). A regular file is read at positions (TPositionedSource); a pipe, FIFO
// or device once, in order (TSequentialSource).
class TStreamSource {
public:
    TStreamSource() = default;
    TStreamSource(const TStreamSource&) = delete;
    TStreamSource& operator=(const TStreamSource&) = delete;
    virtual ~TStreamSource() = default;

    // Converts the offset text (EConvertError, before anything is read) and
    // makes that chunk the run's first.
    void Start(std::string_view offsetText);

    // Brings chunk `index` of the run into `chunk`; index >= 0.
    virtual TChunkRead Read(std::int64_t index, TChunk& chunk) = 0;
    // Brings chunks index and index + 1 into first and second with one system
    // call, where the source can and the file holds both whole as far as it
    // is known to reach: both buffers then hold what a Read of each would
    // leave. Nothing otherwise, nor when the file delivered less after all.
    virtual std::optional<std::array<TChunkRead, 2>> ReadTwoWhole(std::int64_t index, TChunk& first,
                                                                  TChunk& second);

    // Brings the start of chunk `index` into `chunk`: as much as judging
    // its record table takes (TableBytes), not its payloads, with the reads
    // of the chunks after it already in flight; Delivered counts what the
    // file holds of the chunk, Loaded what was read. A source that cannot
    // read at positions (a pipe) reads the whole chunk (Read).
    virtual TChunkRead ReadTable(std::int64_t index, TChunk& chunk) { return Read(index, chunk); }
    // Whether ReadTable reads the record tables alone.
    virtual bool ReadsTablesAlone() const noexcept { return false; }
    // How ReadTable keeps its reads in flight: how many chunks ahead, and by
    // what means (PageFetch.h); set before the first ReadTable. The
    // defaults are what the tools use.
    virtual void SetTableReads(std::size_t /*depth*/, TFetchKind /*kind*/) noexcept {}
    // How ReadTable reads now, once it has read a table: the means asked
    // for, or the one it fell back to where that was not to be had.
    virtual std::optional<TFetchKind> TableFetch() const noexcept { return std::nullopt; }

    // Bytes read from the file so far, a skipped offset included.
    std::int64_t BytesRead() const noexcept { return bytesRead_; }
    // The chunks the file holds from the offset on, a partial last one
    // counted: known for regular files, none for pipes, FIFOs and devices.
    virtual std::optional<std::int64_t> ChunksHeld() const { return std::nullopt; }
    // The bytes of the whole stream, offset or not: known for regular files,
    // and for the others once a read met their end.
    virtual std::optional<std::int64_t> StreamLength() const { return std::nullopt; }
    // Where the stream's bytes lie in the file, as far as they were read:
    // none for a .ty file, whose chunk k lies at 131072 * k.
    virtual const TStreamMap* Map() const noexcept { return nullptr; }
    // A .tmf archive's members, as far as they were read: none for a .ty.
    virtual const TArchiveContents* Archive() const noexcept { return nullptr; }

protected:
    // Where the run's first chunk starts in the stream: 131072 * offset.
    std::int64_t StartOffset() const noexcept { return start_; }
    std::int64_t WantedOffset(std::int64_t index) const noexcept
    {
        return start_ + ChunkBytes * index;
    }
    void CountRead(std::int64_t bytes) noexcept { bytesRead_ += bytes; }

private:
    std::int64_t start_ = 0;
    std::int64_t bytesRead_ = 0;
};

// A source, or the system's error number for why there is none.
struct TOpenedSource {
    std::unique_ptr<TStreamSource> Source;
    int Error = 0;
};

// Opens a file read-only as a stream. A directory opens on Linux but is no
// stream (EISDIR); a name with a NUL byte in it names no file (EINVAL).
// With a wait, a FIFO opens at once, whether or not a writer has it open
// yet, and a pipe, FIFO or device is waited on in slices, asking the wait
// between them; without one the source opens and reads as cat does, waiting
// as long as the file makes it.
TOpenedSource OpenStreamSource(std::string_view fileName, TSourceWait* wait);
// A stream from a descriptor already open (the terminal tool's standard
// input), which stays open and keeps its flags; a regular file is read from
// where the descriptor stands.
TOpenedSource AdoptStreamSource(int fd, TSourceWait* wait);

// Whether a file of this mode and size opens to be read at positions (any
// chunk, in any order, its record tables alone) rather than in turn, as a
// stream: a regular file that says it holds bytes. Some that say they are
// empty still hold data (/proc/self/maps, some FUSE files), read to their
// real end as a stream.
constexpr bool ReadAtPositions(bool regular, std::int64_t size) noexcept
{
    return regular && size > 0;
}

} // namespace ravelin
