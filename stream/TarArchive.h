#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ravelin {

// A .tmf archive is a tar file (ustar, as POSIX and GNU tar write it) whose
// first member is the recording's showing.xml, followed by its .ty parts in
// order; the recording's stream is what the parts hold, one after another.
// Each member is a 512-byte header (name, octal size, checksum) and its data,
// padded to a multiple of 512 bytes; two zero blocks end the archive.
inline constexpr std::size_t TarBlockSize = 512;

// The largest member size taken from a header: no archive holds more (4
// EiB), and below it every sum of sizes and offsets stays inside 64 bits.
inline constexpr std::int64_t MaxTarMemberSize = std::int64_t{1} << 62;

// A member's data takes whole blocks: its size, rounded up to 512. Sizes up
// to MaxTarMemberSize.
constexpr std::int64_t TarPadded(std::int64_t size) noexcept
{
    constexpr auto Block = static_cast<std::int64_t>(TarBlockSize);
    return (size + Block - 1) / Block * Block;
}

// The header fields read here (and written by the test-stream generator):
// where each starts and its length.
struct TTarField {
    std::size_t At;
    std::size_t Length;
};
inline constexpr TTarField TarNameField{0, 100};
inline constexpr TTarField TarSizeField{124, 12};
inline constexpr TTarField TarChecksumField{148, 8};
inline constexpr std::size_t TarTypeAt = 156;
inline constexpr TTarField TarMagicField{257, 6}; // "ustar" and a NUL
inline constexpr TTarField TarPrefixField{345, 155};

struct TArchiveMember {
    std::string Name;
    std::int64_t Size = 0;         // as its header says
    std::int64_t FileOffset = 0;   // of its data, behind its header
    std::int64_t Held = 0;         // of its data, the bytes the file holds
    bool Part = false;             // a .ty part of the recording's stream
    std::int64_t StreamOffset = 0; // parts: where their bytes begin in the stream
};

struct TArchiveDamage {
    std::int64_t FileOffset = 0; // where the damaged header or data begins
    std::string Detail;
};

// An archive's members as far as they were read, and why reading them
// stopped short of the archive's end, when it did.
struct TArchiveContents {
    std::vector<TArchiveMember> Members;
    std::optional<TArchiveDamage> Damage;

    // The bytes the parts read so far hold.
    std::int64_t StreamLength() const noexcept;
};

// Writes a header's checksum, as tar writes it: the sum of its bytes with
// the checksum field counted as spaces, six octal digits, a NUL and a space.
void SealTarHeader(std::span<std::uint8_t, TarBlockSize> header) noexcept;

// Whether a file's first 512 bytes open a .tmf archive: a tar header whose
// checksum is right, of a member named showing.xml.
bool OpensRecordingArchive(std::span<const std::uint8_t> firstBlock);

// An archive's bytes in order, from where its reader stands.
class TArchiveInput {
public:
    virtual ~TArchiveInput() = default;
    // Fills `into`: the bytes read, fewer where the file ends or reading
    // failed or was stopped.
    virtual std::size_t Read(std::span<std::uint8_t> into) = 0;
    // Passes over `count` bytes: the bytes passed over, as Read counts them.
    virtual std::int64_t Skip(std::int64_t count) = 0;
    // A short Read or Skip came from a failure or a stop, not the file's end:
    // the archive is not damaged there, it was not read.
    virtual bool Interrupted() const = 0;
};

// Reads an archive's headers in order and records its members. Each call
// reads on from a header block to the next .ty part with data, whose data
// the caller reads or maps before it calls again; at the archive's end, at
// damage (recorded in the contents) or when the input was interrupted, there
// is no next part.
class TArchiveScanner {
public:
    // keepGoing: asked every StopCheckInterval headers, so that a stop ends
    // the reading of an archive of very many members (Stopped).
    explicit TArchiveScanner(TArchiveContents& contents,
                             std::function<bool()> keepGoing = {}) noexcept
        : contents_(contents), keepGoing_(std::move(keepGoing))
    {
    }
    static constexpr std::size_t StopCheckInterval = 4096;

    // `position`: where the input stands in the file, at a header block.
    // `firstBlock`: that header, when the caller read it already.
    std::optional<TArchiveMember> NextPart(TArchiveInput& input, std::int64_t& position,
                                           std::span<const std::uint8_t> firstBlock = {});
    // After the caller read or mapped a part's data: passes over its padding.
    bool SkipPadding(TArchiveInput& input, std::int64_t& position, const TArchiveMember& part);
    // The file ended `held` bytes into the part's data.
    void PartCut(const TArchiveMember& part, std::int64_t held);
    // keepGoing said to stop: the archive was not read to its end.
    bool Stopped() const noexcept { return stopped_; }

private:
    void Damaged(std::int64_t at, std::string detail);
    void PaddingCut(const TArchiveMember& member);
    std::optional<TArchiveMember> Ended(std::int64_t at);
    // Why the records are not pax records, when they are not.
    std::optional<std::string> ReadPaxRecords(std::span<const std::uint8_t> data);

    TArchiveContents& contents_;
    std::function<bool()> keepGoing_;
    std::size_t headers_ = 0;
    bool stopped_ = false;
    std::int64_t streamLength_ = 0;
    // A GNU long name or a pax header's path and size, for the next member.
    std::optional<std::string> nextName_;
    std::optional<std::int64_t> nextSize_;
};

} // namespace ravelin
