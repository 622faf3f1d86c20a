#include "ChunkReader.h"

#include "base/IntegerText.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelin {
namespace {

// Owns a file descriptor for the duration of one read.
class TFile {
public:
    explicit TFile(int fd) noexcept : fd_(fd) {}
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    ~TFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Fd() const noexcept { return fd_; }

private:
    int fd_;
};

// Fills `into` as far as the file goes and returns the bytes delivered;
// readSome(rest, done) makes one system call. Errors count as the end of the
// file, as the reads' results are not otherwise examined.
template <typename TReadSome>
std::size_t Fill(std::span<std::uint8_t> into, TReadSome readSome) noexcept
{
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t got = readSome(into.subspan(done), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t ReadAt(int fd, std::int64_t at, std::span<std::uint8_t> into) noexcept
{
    return Fill(into, [fd, at](std::span<std::uint8_t> rest, std::size_t done) {
        return ::pread(fd, rest.data(), rest.size(),
                       static_cast<off_t>(at + static_cast<std::int64_t>(done)));
    });
}

// Sequential read for pipes and devices.
std::size_t ReadOn(int fd, std::span<std::uint8_t> into) noexcept
{
    return Fill(into, [fd](std::span<std::uint8_t> rest, std::size_t) {
        return ::read(fd, rest.data(), rest.size());
    });
}

// A regular file: the last of the repeated reads that delivers anything is
// the one that decides the buffer. If it is the wanted chunk's read, or an
// earlier one because the wanted chunk lies past the end, it fills the start
// of the buffer and the whole chunk before it fills the rest.
std::size_t ReadRegular(int fd, std::int64_t fileSize, std::int64_t start, std::int32_t chunkIndex,
                        TChunk& chunk) noexcept
{
    constexpr auto chunkBytes = static_cast<std::int64_t>(ChunkSize);
    if (chunkIndex < 0 || start >= fileSize)
        return 0;

    const std::int64_t last =
        std::min<std::int64_t>(chunkIndex, (fileSize - 1 - start) / chunkBytes);
    const std::int64_t lastAt = start + chunkBytes * last;
    const auto lastBytes = static_cast<std::size_t>(std::min(chunkBytes, fileSize - lastAt));

    std::span<std::uint8_t> buffer(chunk);
    const std::size_t delivered = ReadAt(fd, lastAt, buffer.first(lastBytes));
    if (last > 0 && delivered < ChunkSize)
        ReadAt(fd, lastAt - chunkBytes + static_cast<std::int64_t>(delivered),
               buffer.subspan(delivered));
    return last == chunkIndex ? delivered : 0;
}

std::size_t ReadSequential(int fd, std::int64_t start, std::int32_t chunkIndex,
                           TChunk& chunk) noexcept
{
    if (start > 0 && ::lseek(fd, static_cast<off_t>(start), SEEK_CUR) < 0) {
        // Not seekable (a pipe): skip by reading.
        std::vector<std::uint8_t> scratch(ChunkSize);
        for (std::int64_t left = start; left > 0;) {
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, ChunkSize));
            const std::size_t got = ReadOn(fd, std::span(scratch).first(want));
            if (got == 0)
                return 0;
            left -= static_cast<std::int64_t>(got);
        }
    }

    std::size_t delivered = 0;
    bool atEnd = false;
    std::int64_t pass = 0;
    for (; pass <= chunkIndex && !atEnd; ++pass) {
        delivered = 0;
        for (std::size_t quarter = 0; quarter < QuartersPerChunk && !atEnd; ++quarter) {
            const std::size_t got =
                ReadOn(fd, std::span(chunk).subspan(quarter * QuarterSize, QuarterSize));
            delivered += got;
            atEnd = got < QuarterSize;
        }
    }
    // When the end came before the wanted pass, nothing of the wanted chunk
    // arrived.
    return pass == std::int64_t{chunkIndex} + 1 ? delivered : 0;
}

} // namespace

TChunkRead ReadChunk(std::string_view fileName, std::string_view offsetText,
                     std::int32_t chunkIndex, TChunk& chunk, TMessageSink& messages)
{
    const std::string name(fileName);
    int fd = -1;
    struct stat status {};
    // A name with a NUL byte in it cannot name a file.
    if (name.find('\0') == std::string::npos)
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    TFile file(fd);
    // A directory opens on Linux, but only its reads fail: it is not a stream.
    if (fd < 0 || ::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        messages.ShowMessage("Failed to open input file " + name, "File error");
        return {false, 0, 0};
    }

    const std::int32_t offset = StrToInt(offsetText);
    const std::int64_t start = offset > 0 ? static_cast<std::int64_t>(offset) * ChunkSize : 0;

    const std::int64_t wanted = start + static_cast<std::int64_t>(ChunkSize) * chunkIndex;
    if (S_ISREG(status.st_mode))
        return {true, ReadRegular(fd, status.st_size, start, chunkIndex, chunk), wanted};
    return {true, ReadSequential(fd, start, chunkIndex, chunk), wanted};
}

} // namespace ravelin
