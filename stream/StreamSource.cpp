#include "StreamSource.h"

#include "base/IntegerText.h"
#include "stream/PositionedSource.h"
#include "stream/SequentialSource.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelin {

std::string ShrinkText(const TChunkRead::TShrink& shrink)
{
    return "the file shrank from " + std::to_string(shrink.FileWas) + " to " +
           std::to_string(shrink.FileIs) + " bytes while it was read";
}
namespace {

// A failed read here is found again by the stream's first read.
bool OpensArchiveAt(int fd, std::int64_t base)
{
    std::array<std::uint8_t, TarBlockSize> block{};
    ssize_t got = 0;
    do
        got = ::pread(fd, block.data(), block.size(), static_cast<off_t>(base));
    while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(block.size()) && OpensRecordingArchive(block);
}

TOpenedSource Take(TFileDescriptor fd, int openError, TSourceWait* wait)
{
    struct stat status {};
    if (fd.Get() < 0)
        return {nullptr, openError};
    if (::fstat(fd.Get(), &status) != 0)
        return {nullptr, errno};
    // A directory opens on Linux, but only its reads fail.
    if (S_ISDIR(status.st_mode))
        return {nullptr, EISDIR};
    // Only pipes, FIFOs and devices are waited on by the source itself.
    if (fd.Owned() && wait && S_ISREG(status.st_mode))
        ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    if (!ReadAtPositions(S_ISREG(status.st_mode), status.st_size))
        return {std::make_unique<TSequentialSource>(std::move(fd), wait)};
    // A descriptor handed over may stand anywhere in its file; one the
    // source opened stands at 0.
    const off_t at = fd.Owned() ? 0 : ::lseek(fd.Get(), 0, SEEK_CUR);
    const std::int64_t base = at > 0 ? static_cast<std::int64_t>(at) : 0;
    const std::int64_t length =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(status.st_size) - base);
    if (OpensArchiveAt(fd.Get(), base))
        return {TPositionedSource::OpenArchive(std::move(fd), base, length, wait)};
    return {std::make_unique<TPositionedSource>(std::move(fd), base, length, wait)};
}

} // namespace

void TStreamSource::Start(std::string_view offsetText)
{
    const std::int32_t offset = StrToInt(offsetText);
    start_ = offset > 0 ? static_cast<std::int64_t>(offset) * ChunkBytes : 0;
}

std::optional<std::array<TChunkRead, 2>> TStreamSource::ReadTwoWhole(std::int64_t, TChunk&, TChunk&)
{
    return std::nullopt;
}

TOpenedSource OpenStreamSource(std::string_view fileName, TSourceWait* wait)
{
    const std::string name(fileName);
    if (name.find('\0') != std::string::npos)
        return {nullptr, EINVAL};
    // With a wait the open never waits: a FIFO without a writer would
    // otherwise block here, where nothing can end the wait.
    const int fd = OpenFile(name, O_RDONLY | (wait ? O_NONBLOCK : 0));
    return Take(TFileDescriptor(fd, true), errno, wait);
}

TOpenedSource AdoptStreamSource(int fd, TSourceWait* wait)
{
    return Take(TFileDescriptor(fd, false), EBADF, wait);
}

} // namespace ravelin
