/*
 * Turns the leading bytes of a fuzz input into a target's settings and its stream, and builds such
 * inputs back for the seed writer. A framed stream carries only the first `leading` bytes of each
 * chunk and the length of the last chunk. TFramedStream::Read checks the frame, and Given and
 * Bytes put each piece back at its chunk's position. TStreamFile then serves those bytes as a
 * memory file at a chunk offset, as a pipe, or as a name that fails to open. Its descriptor and
 * writer thread last until destruction, where the descriptor closes before the join.
 */
#include "fuzz/StreamInputs.h"

#include "base/WriteAll.h"
#include "stream/Chunk.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace ravelin::fuzz {
namespace {

// Indexed by two bits of a header byte, so every bit pattern picks one of the four offset texts.
constexpr std::array<const char*, 4> Offsets{"0", "-1", "1", "2"};

// Little-endian whatever the host order; bytes needs at least four entries, e.g. 00 CA 9A 3B gives
// 1,000,000,000.
std::uint32_t LittleEndianWord(std::span<const std::uint8_t> bytes) noexcept
{
    return bytes[0] | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

} // namespace

std::optional<TDisplayRunFrame> DisplayRunFrame(std::span<const std::uint8_t> input)
{
    // Indexed by the switch byte's high four bits, so all 16 values map; several entries are
    // malformed on purpose.
    static constexpr std::array<const char*, 16> SizeExpressions{
        "*", "<16", ">0",           "0",  "$10",  "<-1", ">1000", "abc",
        "<", "12 ", "<00000000016", " 7", "0x10", ">-1", "",      "<12x"};

    if (input.size() < DisplayRunHeaderSize)
        return std::nullopt;
    const std::uint8_t switches = input[0];
    const std::uint8_t run = input[1];
    TDisplayRunFrame frame;
    TDisplaySettings& settings = frame.Settings;
    // A clear bit means shown, so a zero switch byte shows every kind with line breaks.
    settings.ShowAudio = !(switches & 1);
    settings.ShowVideo = !(switches & 2);
    settings.ShowOther = !(switches & 4);
    settings.LineBreaks = !(switches & 8);
    settings.SizeExpression = SizeExpressions[switches >> 4];
    settings.OffsetText = Offsets[run & 3];
    // Three bits give counts 7 down to 0: run 0 gives "7", and bits 2 to 4 all set give "0".
    settings.CountText = std::to_string(7 - ((run >> 2) & 7));

    const bool pipe = run & DisplayRunPipe;
    // NoFile together with Pipe selects the directory; NoFile alone selects the missing name.
    if (run & DisplayRunNoFile)
        frame.Source = pipe ? TStreamOrigin::Directory : TStreamOrigin::MissingName;
    else if (pipe)
        frame.Source = TStreamOrigin::Pipe;

    if (run & DisplayRunFarOffset) {
        if (input.size() < DisplayRunFarHeaderSize)
            return std::nullopt;
        // Read as signed, so a word above 2^31 - 1 becomes a negative offset text, while the
        // stream's chunk is clamped to 0.
        const auto offset = static_cast<std::int32_t>(LittleEndianWord(input.subspan(2, 4)));
        settings.OffsetText = std::to_string(offset);
        frame.StreamChunk = offset > 0 ? offset : 0;
        frame.HeaderSize = DisplayRunFarHeaderSize;
    }
    return frame;
}

std::optional<TAnalysisFrame> AnalysisFrame(std::span<const std::uint8_t> input)
{
    if (input.size() < AnalysisHeaderSize)
        return std::nullopt;
    const std::uint8_t header = input[0];
    TAnalysisFrame frame;
    frame.Pipe = header & AnalysisPipe;
    frame.OffsetText = Offsets[(header >> 1) & 3];
    // A zero count field leaves Count unset; 1 to 7 give counts 0 to 6.
    if (const int count = (header >> 3) & 7; count > 0)
        frame.Count = count - 1;
    if (header & AnalysisCut) {
        if (input.size() < frame.HeaderSize + 3)
            return std::nullopt;
        const auto cut = input.subspan(frame.HeaderSize, 3);
        // A 24-bit little-endian cut: E8 03 02 gives 0x0203E8 = 132,072.
        frame.Cut = cut[0] | std::uint32_t{cut[1]} << 8 | std::uint32_t{cut[2]} << 16;
        frame.HeaderSize += 3;
    }
    if (header & AnalysisTableReads) {
        if (input.size() < frame.HeaderSize + 1)
            return std::nullopt;
        // The low two bits pick the fetch kind and the other six a depth of 1 to 64; 0x06 gives
        // Threads at depth 2.
        const std::uint8_t reads = input[frame.HeaderSize];
        constexpr std::array<TFetchKind, 4> Kinds{TFetchKind::Uring, TFetchKind::UringPolled,
                                                  TFetchKind::Threads, TFetchKind::InTurn};
        frame.Fetch = Kinds[reads & 3];
        frame.Depth = std::size_t{1} + (reads >> 2);
        frame.HeaderSize += 1;
    }
    return frame;
}

TRecordLineFrame RecordLineFrame(std::span<const std::uint8_t, RecordLineHeaderSize> header)
{
    // The second word modulo ChunkSize + 1 lies in 0..ChunkSize, so Delivered does too; a zero
    // word delivers a whole chunk.
    return {static_cast<std::int32_t>(LittleEndianWord(header.first(4))),
            ChunkSize - LittleEndianWord(header.subspan(4, 4)) % (ChunkSize + 1)};
}

std::vector<std::uint8_t> Framed(std::span<const std::uint8_t> header,
                                 std::span<const std::uint8_t> stream)
{
    std::vector<std::uint8_t> input(header.begin(), header.end());
    input.insert(input.end(), stream.begin(), stream.end());
    return input;
}

std::optional<TFramedStream> TFramedStream::Read(std::span<const std::uint8_t> input)
{
    if (input.size() < StreamFrameSize)
        return std::nullopt;
    TFramedStream stream;
    stream.given_ = input.subspan(StreamFrameSize);
    // A leading count of zero means the stream is given whole, with no per-chunk cut.
    stream.leading_ = input[0] | std::size_t{input[1]} << 8;
    stream.length_ = stream.given_.size();
    if (stream.leading_ > 0 && !stream.given_.empty()) {
        // Ceiling division: leading 4352 and 9000 given bytes make 3 chunks.
        const std::size_t chunks = (stream.given_.size() - 1) / stream.leading_ + 1;
        const std::size_t last =
            (input[2] | std::size_t{input[3]} << 8 | std::size_t{input[4]} << 16) % ChunkSize;
        // Every chunk but the last counts as full; a last length of 0 modulo ChunkSize stands for
        // a full chunk.
        stream.length_ = (chunks - 1) * ChunkSize + (last == 0 ? ChunkSize : last);
    }
    if (stream.length_ > MostStreamChunks * ChunkSize)
        return std::nullopt;
    return stream;
}

std::vector<TGivenBytes> TFramedStream::Given() const
{
    if (leading_ == 0)
        return {{0, given_}};
    std::vector<TGivenBytes> given;
    // Stops at whichever runs out first, the given bytes or the stream length, which also shortens
    // the last piece.
    for (std::size_t from = 0, at = 0; from < given_.size() && at < length_;
         from += leading_, at += ChunkSize) {
        const std::size_t count = std::min({leading_, given_.size() - from, length_ - at});
        given.push_back({at, given_.subspan(from, count)});
    }
    return given;
}

std::vector<std::uint8_t> TFramedStream::Bytes() const
{
    // Bytes that were not given stay zero.
    std::vector<std::uint8_t> bytes(length_);
    for (const auto& [at, given] : Given())
        std::copy(given.begin(), given.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

std::vector<std::uint8_t> FramedStream(std::span<const std::uint8_t> stream, std::uint16_t leading)
{
    // Writing 0 for an exact multiple of ChunkSize round-trips, since Read takes 0 as a full last
    // chunk.
    const std::size_t last = leading == 0 ? 0 : stream.size() % ChunkSize;
    std::vector<std::uint8_t> input{
        static_cast<std::uint8_t>(leading), static_cast<std::uint8_t>(leading >> 8),
        static_cast<std::uint8_t>(last), static_cast<std::uint8_t>(last >> 8),
        static_cast<std::uint8_t>(last >> 16)};
    if (leading == 0) {
        input.insert(input.end(), stream.begin(), stream.end());
        return input;
    }
    for (std::size_t at = 0; at < stream.size(); at += ChunkSize) {
        // Each chunk gives only its first `leading` bytes, or fewer at the stream's end.
        const auto piece = stream.subspan(at, std::min<std::size_t>(leading, stream.size() - at));
        input.insert(input.end(), piece.begin(), piece.end());
    }
    return input;
}

TStreamFile::TStreamFile(const TFramedStream& stream, TStreamOrigin source, std::int64_t atChunk)
{
    switch (source) {
    case TStreamOrigin::MemoryFile: ready_ = MakeMemoryFile(stream, atChunk); break;
    case TStreamOrigin::Pipe: ready_ = MakePipe(stream); break;
    case TStreamOrigin::MissingName:
        // Nothing is built for these names: the open that fails is what the run exercises.
        name_ = "/nonexistent/ravelin-fuzz/stream.ty";
        ready_ = true;
        return;
    case TStreamOrigin::Directory:
        name_ = "/";
        ready_ = true;
        return;
    }
    if (ready_)
        name_ = "/proc/self/fd/" + std::to_string(fd_);
}

TStreamFile::~TStreamFile()
{
    // With the read end closed a writer still blocked gets EPIPE and ends.
    if (fd_ >= 0)
        ::close(fd_);
    if (writer_.joinable())
        writer_.join();
}

bool TStreamFile::MakeMemoryFile(const TFramedStream& stream, std::int64_t atChunk)
{
    fd_ = ::memfd_create("stream", MFD_CLOEXEC);
    if (fd_ < 0)
        return false;
    const auto at = static_cast<off_t>(atChunk * ChunkBytes);
    // Sizing the file first keeps the bytes before the offset and the bytes not given as zero
    // holes.
    if (::ftruncate(fd_, at + static_cast<off_t>(stream.Length())) != 0)
        return false;
    for (const auto& [from, given] : stream.Given()) {
        const off_t to = at + static_cast<off_t>(from);
        // On failure fd_ stays open; the destructor closes it.
        if (::lseek(fd_, to, SEEK_SET) != to || WriteAll(fd_, given) != 0)
            return false;
    }
    return true;
}

bool TStreamFile::MakePipe(const TFramedStream& stream)
{
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0)
        return false;
    fd_ = ends[0];
    const int writeEnd = ends[1];
    // Held in a member so that the writer thread's span stays valid until the destructor joins it.
    piped_ = stream.Bytes();
    const auto size = static_cast<int>(piped_.size());
    int capacity = ::fcntl(writeEnd, F_GETPIPE_SZ);
    // F_SETPIPE_SZ returns -1 on failure, so max keeps the old capacity.
    if (capacity < size)
        capacity = std::max(capacity, ::fcntl(writeEnd, F_SETPIPE_SZ, size));
    if (capacity >= size) {
        // The reader must see the end, so the write end closes before the run.
        const bool written = WriteAll(writeEnd, piped_) == 0;
        ::close(writeEnd);
        return written;
    }
    // The stream outgrows the pipe, so a thread writes it while the run reads.
    writer_ = std::thread([bytes = std::span<const std::uint8_t>(piped_), writeEnd] {
        // A run that stops early closes its end: the write fails with
        // EPIPE, and the signal stays with this thread, which ends.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        WriteAll(writeEnd, bytes);
        ::close(writeEnd);
    });
    return true;
}

} // namespace ravelin::fuzz
