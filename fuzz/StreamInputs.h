#pragma once

// How the stream targets read their inputs: a few leading bytes choose what
// to do, then the stream frame says how the rest stands for the stream. All
// zero leading bytes mean the fullest work (every record listed from a
// regular file at offset 0, the real payload cursor, the stream as it is), so
// a generated stream behind zeros is a seed that reaches the whole listing.
// ravelin-fuzz-seeds frames every seed with these same functions.

#include "display/DisplaySettings.h"
#include "interfaces/RunProgress.h"
#include "stream/PageFetch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace ravelin::fuzz {

// Where the run finds the stream.
enum class TStreamOrigin : std::uint8_t {
    MemoryFile,  // a regular file
    Pipe,        // read once, in order, to its end
    MissingName, // a name that fails to open
    Directory,   // a name that opens but is no stream
};

// The Display run target: 2 bytes of settings (6 with a far offset), then
// the framed stream.
//   byte 0, bits 0-3: audio, video, other and line breaks switched OFF when set
//   byte 0, bits 4-7: the size expression (0 is "*")
//   byte 1, bits 0-1: the offset, 0, -1, 1 or 2
//   byte 1, bits 2-4: 7 minus the count
//   byte 1, bit 5:    a pipe instead of a regular file
//   byte 1, bit 6:    a name that fails to open: a directory with bit 5, a
//                     missing name without
//   byte 1, bit 7:    bytes 2-5 are the offset (signed, little-endian); a
//                     regular file holds the stream at that chunk, behind a
//                     hole, so far offsets cost nothing
inline constexpr std::size_t DisplayRunHeaderSize = 2;
inline constexpr std::size_t DisplayRunFarHeaderSize = 6;
inline constexpr std::uint8_t DisplayRunPipe = 0x20;
inline constexpr std::uint8_t DisplayRunNoFile = 0x40;
inline constexpr std::uint8_t DisplayRunFarOffset = 0x80;

inline constexpr std::array<std::uint8_t, DisplayRunHeaderSize> ListEverything{0x00, 0x00};
// Every switch off, line breaks too: the run shows chunks but lists no line.
inline constexpr std::array<std::uint8_t, DisplayRunHeaderSize> ListNothing{0x0F, 0x00};

struct TDisplayRunFrame {
    TDisplaySettings Settings; // the file name is left empty
    TStreamOrigin Source = TStreamOrigin::MemoryFile;
    std::int64_t StreamChunk = 0; // where a regular file holds the stream
    std::size_t HeaderSize = DisplayRunHeaderSize;
};
// Nothing when the input is shorter than its header.
std::optional<TDisplayRunFrame> DisplayRunFrame(std::span<const std::uint8_t> input);

// The analysis target: 1 byte, then as many more as its bits 6 and 7 ask,
// then the framed stream.
//   bit 0:    a pipe instead of a regular file
//   bits 1-2: the offset, 0, -1, 1 or 2
//   bits 3-5: no count (every chunk to the end) when 0, else a count of n - 1
//   bit 6:    3 more bytes (little-endian), modulo the file's length + 1:
//             where the regular file is cut once it is open, before the
//             walks read it, as a file on a network or FUSE mount is cut
//             while its length says what it was
//   bit 7:    1 more byte, how the quick walk keeps its table reads in
//             flight: bits 0-1 the means (io_uring, polled, threads, in
//             turn), bits 2-7 how many at once, less one
inline constexpr std::size_t AnalysisHeaderSize = 1;
inline constexpr std::uint8_t AnalysisPipe = 0x01;
inline constexpr std::uint8_t AnalysisCut = 0x40;
inline constexpr std::uint8_t AnalysisTableReads = 0x80;

struct TAnalysisFrame {
    bool Pipe = false;
    const char* OffsetText = "0";
    std::optional<std::int64_t> Count;
    std::optional<std::uint32_t> Cut; // to be taken modulo the file's length + 1
    TFetchKind Fetch = TFetchKind::Uring;
    std::size_t Depth = TableReadsInFlight;
    std::size_t HeaderSize = AnalysisHeaderSize;
};
// Nothing when the input is shorter than its header.
std::optional<TAnalysisFrame> AnalysisFrame(std::span<const std::uint8_t> input);
// The record-line target: 8 bytes, then chunks.
//   bytes 0-3: added to the payload cursor of each chunk's first record
//              (signed, little-endian)
//   bytes 4-7: how many bytes of each chunk the file did not deliver, modulo
//              131073 (little-endian)
inline constexpr std::size_t RecordLineHeaderSize = 8;

struct TRecordLineFrame {
    std::int64_t CursorShift = 0;
    std::size_t Delivered = 0;
};
TRecordLineFrame RecordLineFrame(std::span<const std::uint8_t, RecordLineHeaderSize> header);

// A run's hook that never stops it.
class TGoingOn final : public TRunProgress {
public:
    bool KeepGoing(const TRunProgressFacts&) override { return true; }
};

// header followed by stream.
std::vector<std::uint8_t> Framed(std::span<const std::uint8_t> header,
                                 std::span<const std::uint8_t> stream);

// The stream as the stream targets' inputs give it, behind their settings: a
// 5-byte frame, then the given bytes.
//   bytes 0-1: 0, the given bytes are the stream as it is; or n, they are
//              each chunk's first n bytes (the last chunk's may be fewer),
//              and every other byte of a chunk is zero: a few KiB stand for
//              whole chunks, which keeps mutations cheap and aims them at
//              the record tables
//   bytes 2-4: with n, the last chunk's length modulo 131072, 0 for a whole
//              one (a length below its given bytes cuts them)
// A stream of more than four chunks is skipped.
inline constexpr std::size_t StreamFrameSize = 5;
inline constexpr std::size_t MostStreamChunks = 4;

// Bytes of the stream given by the input, at a position in it.
struct TGivenBytes {
    std::size_t At = 0;
    std::span<const std::uint8_t> Bytes;
};

class TFramedStream {
public:
    // Nothing when the input is shorter than the frame, or the stream
    // longer than four chunks.
    static std::optional<TFramedStream> Read(std::span<const std::uint8_t> input);

    std::size_t Length() const noexcept { return length_; }
    // Every run of given bytes, in stream order; the stream is zero elsewhere.
    std::vector<TGivenBytes> Given() const;
    // The stream byte for byte.
    std::vector<std::uint8_t> Bytes() const;

private:
    std::span<const std::uint8_t> given_;
    std::size_t leading_ = 0;
    std::size_t length_ = 0;
};

// The frame and given bytes that stand for `stream`, each chunk by its first
// `leading` bytes; with 0, all of it as it is.
std::vector<std::uint8_t> FramedStream(std::span<const std::uint8_t> stream, std::uint16_t leading);

// The stream as the run opens it by name, for the life of this object: a
// memory file holding it at chunk `atChunk` (a hole before it, and holes
// where no byte was given), or a pipe that delivers it and then ends. A pipe
// is filled before the run when its buffer can be made to hold the stream,
// else fed by a thread.
class TStreamFile {
public:
    TStreamFile(const TFramedStream& stream, TStreamOrigin source, std::int64_t atChunk = 0);
    TStreamFile(const TStreamFile&) = delete;
    TStreamFile& operator=(const TStreamFile&) = delete;
    ~TStreamFile();

    // False when the system refused the file or pipe: the input is skipped.
    bool Ready() const noexcept { return ready_; }
    // The memory file or the pipe's reading end, open for the object's life.
    int Descriptor() const noexcept { return fd_; }
    const std::string& Name() const noexcept { return name_; }

private:
    bool MakeMemoryFile(const TFramedStream& stream, std::int64_t atChunk);
    bool MakePipe(const TFramedStream& stream);

    int fd_ = -1;
    std::vector<std::uint8_t> piped_; // what the writer thread delivers
    std::thread writer_;
    std::string name_;
    bool ready_ = false;
};

} // namespace ravelin::fuzz
