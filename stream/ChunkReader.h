#pragma once

#include "stream/Chunk.h"
#include "stream/RunProgress.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ravelin {

// Where the reader sends the one message it shows itself. The window binds it
// to an application-modal message box (one OK button, no icon); the terminal
// tool to standard error; tests to a recorder.
class TMessageSink {
public:
    virtual ~TMessageSink() = default;
    virtual void ShowMessage(std::string_view text, std::string_view caption) = 0;

    // The reader's message for a file it could not open, with the system's
    // reason ("No such file or directory"). The window's box shows
    // "Failed to open input file NAME", captioned "File error", and no
    // reason; the terminal tool adds it.
    virtual void ShowOpenFailure(std::string_view fileName, std::string_view reason);
};

inline constexpr std::string_view OpenFailurePrefix = "Failed to open input file ";
inline constexpr std::string_view OpenFailureCaption = "File error";

struct TChunkRead {
    // How many bytes of the wanted chunk came from the file: ChunkSize for a
    // whole chunk, less for the file's last partial chunk, 0 past its end.
    std::size_t Delivered = 0;
    // Where the wanted chunk starts in the stream: 131072 * (offset + index),
    // with a negative offset counting as 0.
    std::int64_t FileOffset = 0;
    // The run's hook ended the run during this read: what it delivered is
    // not the chunk, nor is it the stream's end.
    bool Stopped = false;
};

// The chunks of one run, from one file kept open for the whole run.
//
// Chunk `index` of a run is chunk offset + index of the stream. What Read
// leaves in the buffer is what skipping 131072 * offset bytes (nothing for
// offset <= 0) and then reading index + 1 chunks in turn into the same
// buffer, four quarters each, leaves: bytes that no read delivers keep what
// the buffer held, so a partial last chunk lies over the chunk read before
// it. A regular file gets there with at most two positioned reads, for any
// index in any order. A pipe, FIFO or device is read once, in order: the
// offset is skipped by reading (by seeking on a device that can), and each
// Read goes on from where the last one stopped, so a run must hand it one
// buffer and rising indexes, as a Display run does.
class TStreamReader {
public:
    TStreamReader() = default;
    TStreamReader(const TStreamReader&) = delete;
    TStreamReader& operator=(const TStreamReader&) = delete;
    ~TStreamReader();

    // Opens the file read-only. A name that cannot be opened (a directory,
    // a name with a NUL byte in it) shows "Failed to open input file
    // <name>", captioned "File error", and returns false.
    bool Open(std::string_view fileName, TMessageSink& messages);
    // Reads from a descriptor already open (the terminal tool's standard
    // input), which stays open; a regular file is read from where it stands.
    // name is what the message calls it when the descriptor is no stream.
    bool Adopt(int fd, std::string_view name, TMessageSink& messages);
    bool IsOpen() const noexcept { return fd_ >= 0; }

    // Converts the offset text (EConvertError, before anything is read) and
    // makes that chunk the run's first.
    void Start(std::string_view offsetText);

    // Brings chunk `index` of the run into `chunk`; index >= 0.
    TChunkRead Read(std::int64_t index, TChunk& chunk);
    // Brings chunks index and index + 1 of the run into first and second
    // with one system call, when the file is regular and holds both whole as
    // far as it is known to reach and the run asked for both: both buffers
    // then hold what a Read of each would leave. Nothing otherwise, nor when
    // the file delivered less after all: the run then reads chunk index alone.
    std::optional<std::array<TChunkRead, 2>> ReadTwoWhole(std::int64_t index, TChunk& first,
                                                          TChunk& second);

    // The run's hook, given before Open. With one, a FIFO opens at once,
    // whether or not a writer has it open yet, and a pipe, FIFO or device is
    // waited on in slices of at most 100 ms, asking the hook between them:
    // false cuts the read (TChunkRead::Stopped) and every read after it.
    // Without one the reader opens and reads as cat does, waiting as long as
    // the file makes it. A descriptor handed over keeps its own flags.
    void SetProgress(TRunProgress* progress, std::optional<std::int64_t> chunksAsked)
    {
        progress_ = progress;
        chunksAsked_ = chunksAsked;
    }
    // What the hook is told, once chunksDone chunks of the run are done.
    TRunProgressFacts Progress(std::int64_t chunksDone) const;
    // Asks the hook, if there is one, whether the run goes on to its next
    // chunk; runs ask it before each chunk after the first.
    bool KeepGoing(std::int64_t chunksDone)
    {
        return progress_ == nullptr || progress_->KeepGoing(Progress(chunksDone));
    }

private:
    bool Take(int fd, bool owned, const std::string& name, TMessageSink& messages);
    std::size_t ReadRegular(std::int64_t at, std::int64_t index, TChunk& chunk) noexcept;
    std::size_t ReadSequential(std::int64_t index, TChunk& chunk);
    std::size_t ReadOn(std::span<std::uint8_t> into, std::int64_t chunksDone);
    bool AwaitData(std::int64_t chunksDone);

    int fd_ = -1;
    bool owned_ = false;
    bool regular_ = false;
    // Regular files: where the stream starts in the file, and its length from there.
    std::int64_t base_ = 0;
    std::int64_t length_ = 0;
    std::int64_t start_ = 0; // 131072 * offset
    // Pipes: whether the offset was skipped, the run's chunks read so far,
    // and whether the end came.
    bool skipped_ = false;
    std::int64_t passes_ = 0;
    bool ended_ = false;
    TRunProgress* progress_ = nullptr;
    std::optional<std::int64_t> chunksAsked_;
    bool stopped_ = false;
    std::int64_t bytesRead_ = 0;
};

} // namespace ravelin
