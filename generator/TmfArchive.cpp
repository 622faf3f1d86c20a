/*
 * Lays a stream out as a ustar archive: a showing.xml member, then the stream's bytes cut into
 * part members of MemberBytes each. LayOut writes every header first. It then copies the stream
 * piece by piece to the offsets TmfFileOffset gives, splitting any piece that crosses a member
 * boundary, and ends with padding and zero blocks. The write target is a callback, so the same
 * layout goes to a seekable ostream or to a growing vector. The stream comes from the generator or
 * from a given span.
 */
#include "TmfArchive.h"

#include "stream/TarArchive.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace ravelin {
namespace {

constexpr std::string_view ShowingXml =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<TvBusMarshalledStruct:TvBusEnvelope>\n"
    "  <showing><program><title>Generated test recording</title></program></showing>\n"
    "</TvBusMarshalledStruct:TvBusEnvelope>\n";

constexpr auto Block = static_cast<std::int64_t>(TarBlockSize);

using THeader = std::array<char, TarBlockSize>;

void PutText(THeader& header, TTarField field, std::string_view text)
{
    // Copies at most the field's length and adds no terminator; the zeroed header supplies one
    // when the text is shorter.
    std::copy_n(text.begin(), std::min(text.size(), field.Length), header.begin() + field.At);
}

// Octal, zero-padded, NUL-terminated; past what the field's digits hold, the
// big-endian binary form GNU tar writes for members of 8 GiB and more.
void PutNumber(THeader& header, std::size_t at, std::size_t length, std::int64_t value)
{
    // The field's last byte stays NUL. Octal is used when the value fits at 3 bits per digit: the
    // 12-byte size field holds values below 2^33, the 8-byte fields below 2^21. The 63-bit test
    // keeps the shift below from reaching 64.
    const std::size_t digits = length - 1;
    if (digits * 3 >= 63 || value < (std::int64_t{1} << (digits * 3))) {
        // Digits are written from the last toward the first: 0644 in the mode field gives 0000644.
        for (std::size_t i = digits; i-- > 0; value >>= 3)
            header[at + i] = static_cast<char>('0' + (value & 7));
        return;
    }
    // Otherwise 0x80 marks the binary form, and the value goes big-endian into the remaining
    // bytes: 2^33 in the size field puts 0x02 at byte 7 of the field and zeros elsewhere.
    header[at] = static_cast<char>(0x80);
    for (std::size_t i = length; i-- > 1; value >>= 8)
        header[at + i] = static_cast<char>(value & 0xFF);
}

THeader MemberHeader(std::string_view name, std::int64_t size)
{
    // The header is zero-initialized, so every field left unset reads as NUL.
    THeader header{};
    PutText(header, TarNameField, name);
    PutNumber(header, 100, 8, 0644); // mode
    PutNumber(header, 108, 8, 0);    // uid
    PutNumber(header, 116, 8, 0);    // gid
    PutNumber(header, TarSizeField.At, TarSizeField.Length, size);
    PutNumber(header, 136, 12, 1700000000); // mtime
    header[TarTypeAt] = '0';
    PutText(header, TarMagicField, std::string_view("ustar\0", 6));
    PutText(header, {263, 2}, "00"); // version
    // The header is sealed only after every field is set.
    SealTarHeader(std::span<std::uint8_t, TarBlockSize>(
        reinterpret_cast<std::uint8_t*>(header.data()), TarBlockSize));
    return header;
}

std::string PartName(std::int64_t index)
{
    char name[32];
    // At least two digits: index 3 gives part03.ty, and 123 gives part123.ty.
    std::snprintf(name, sizeof name, "part%02lld.ty", static_cast<long long>(index));
    return name;
}

// The showing.xml member: its header and its data, padded.
std::int64_t FirstPartHeader() noexcept
{
    // This is the offset of part00.ty's header, right after showing.xml's header block and its
    // padded data.
    return Block + TarPadded(static_cast<std::int64_t>(ShowingXml.size()));
}

std::int64_t PartStride(const TTmfOptions& archive) noexcept
{
    // This is the distance from one part's header to the next: with MemberBytes 1024 it is 1536.
    return Block + TarPadded(archive.MemberBytes);
}

// Lays the archive out through writeAt(file offset, bytes), in any order.
using TWriteAt = std::function<void(std::int64_t, std::span<const char>)>;

// The stream's bytes, handed over piece by piece with their stream offsets.
using TStreamPiece = std::function<void(std::int64_t, std::span<const std::uint8_t>)>;
using TStreamBytes = std::function<void(const TStreamPiece&)>;

std::int64_t LayOut(std::int64_t length, const TStreamBytes& stream, const TTmfOptions& archive,
                    const TWriteAt& write)
{
    write(0, MemberHeader("showing.xml", static_cast<std::int64_t>(ShowingXml.size())));
    write(Block, ShowingXml);

    // The part count rounds up: a 2500-byte stream with MemberBytes 1024 gives parts of 1024, 1024
    // and 452 bytes, and an empty stream gives none.
    const std::int64_t parts = (length + archive.MemberBytes - 1) / archive.MemberBytes;
    for (std::int64_t part = 0; part < parts; ++part) {
        const std::int64_t size =
            std::min(archive.MemberBytes, length - part * archive.MemberBytes);
        // Every part header goes out before any data, since each size follows from length alone.
        write(FirstPartHeader() + part * PartStride(archive), MemberHeader(PartName(part), size));
    }
    stream([&](std::int64_t at, std::span<const std::uint8_t> piece) {
        const std::span bytes(reinterpret_cast<const char*>(piece.data()), piece.size());
        for (std::size_t done = 0; done < bytes.size();) {
            // These are the bytes left in the member holding offset at. With MemberBytes 1024, a
            // 100-byte piece at 1000 goes out as 24 bytes to part00 and 76 to the start of
            // part01's data.
            const std::int64_t partLeft = archive.MemberBytes - at % archive.MemberBytes;
            const auto take = static_cast<std::size_t>(
                std::min<std::int64_t>(partLeft, static_cast<std::int64_t>(bytes.size() - done)));
            write(TmfFileOffset(archive, at), bytes.subspan(done, take));
            done += take;
            at += static_cast<std::int64_t>(take);
        }
    });
    // The last part's padding and the two zero blocks that end the archive.
    const std::int64_t dataEnd =
        parts == 0 ? FirstPartHeader() : TmfFileOffset(archive, length - 1) + 1;
    const std::array<char, 3 * TarBlockSize> zeros{};
    // end - dataEnd is the padding plus two blocks, within the three zero blocks. Writing them
    // also gives InMemory its full length.
    const std::int64_t end = TarPadded(dataEnd) + 2 * Block;
    write(dataEnd, std::span(zeros).first(static_cast<std::size_t>(end - dataEnd)));
    return end;
}

TStreamBytes GeneratedBytes(const TStreamOptions& options)
{
    // options is captured by reference, so the returned function must run while options lives.
    // Chunk numbers become stream offsets.
    return [&options](const TStreamPiece& piece) {
        GenerateStreamChunks(options,
                             [&](std::uint64_t number, std::span<const std::uint8_t> chunk) {
                                 piece(static_cast<std::int64_t>(number) * ChunkBytes, chunk);
                             });
    };
}

std::vector<std::uint8_t> InMemory(std::int64_t length, const TStreamBytes& stream,
                                   const TTmfOptions& archive)
{
    std::vector<std::uint8_t> file;
    // A MemberBytes of 0 or less would divide by zero in the layout, so the result is empty
    // instead.
    if (archive.MemberBytes <= 0)
        return file;
    LayOut(length, stream, archive, [&](std::int64_t at, std::span<const char> bytes) {
        const auto end = static_cast<std::size_t>(at) + bytes.size();
        // Writes come in any order, so the vector grows to the furthest end seen; any gap stays
        // zero until it is written.
        if (file.size() < end)
            file.resize(end);
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    });
    return file;
}

} // namespace

std::int64_t TmfFileOffset(const TTmfOptions& archive, std::int64_t streamOffset) noexcept
{
    // Example: with MemberBytes 1024, stream offset 2500 lies 452 bytes into part 2, at
    // FirstPartHeader() + 2 * 1536 + 512 + 452.
    const std::int64_t part = streamOffset / archive.MemberBytes;
    return FirstPartHeader() + part * PartStride(archive) + Block +
           (streamOffset - part * archive.MemberBytes);
}

bool WriteTmfArchive(const TStreamOptions& options, const TTmfOptions& archive, std::ostream& out)
{
    // This is rejected before anything is written, for the same reason as in InMemory.
    if (archive.MemberBytes <= 0)
        return false;
    LayOut(static_cast<std::int64_t>(StreamLength(options)), GeneratedBytes(options), archive,
           [&](std::int64_t at, std::span<const char> bytes) {
               out.seekp(static_cast<std::streamoff>(at));
               out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
           });
    out.flush();
    return static_cast<bool>(out);
}

std::vector<std::uint8_t> GenerateTmfArchive(const TStreamOptions& options,
                                             const TTmfOptions& archive)
{
    return InMemory(static_cast<std::int64_t>(StreamLength(options)), GeneratedBytes(options),
                    archive);
}

std::vector<std::uint8_t> ArchiveOfStream(std::span<const std::uint8_t> stream,
                                          const TTmfOptions& archive)
{
    // The whole span is handed over as one piece at stream offset 0, and LayOut splits it across
    // the members.
    return InMemory(
        static_cast<std::int64_t>(stream.size()),
        [stream](const TStreamPiece& piece) { piece(0, stream); }, archive);
}

} // namespace ravelin
