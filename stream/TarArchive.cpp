/*
 * Reads the tar archives that hold recordings: it tells whether a first block opens one, then
 * walks the headers in order and records each member, where its data lies in the file and, for a
 * .ty part, where it lies in the stream. TArchiveScanner::NextPart reads one header block at a
 * time from the input, or takes a block already read, folds GNU long-name and pax headers into the
 * member after them, and skips every member's data except a part's. A part with data is returned
 * with its data left unread in the input, for the caller; SkipPadding then skips what follows it
 * up to the next header. Once damage is recorded in contents_.Damage, NextPart returns none from
 * then on.
 */
#include "TarArchive.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <string_view>

namespace ravelin {
namespace {

// Recordings have a handful of members; an archive of more is no recording's
// and is not worth a list that grows with it.
constexpr std::size_t MaxMembers = 65536;
// GNU long names and pax headers are read whole.
constexpr std::int64_t MaxMetaSize = 1 << 20;

using TBlock = std::array<std::uint8_t, TarBlockSize>;

// The block must reach field.At + field.Length bytes, or subspan's precondition is broken.
std::span<const std::uint8_t> Field(std::span<const std::uint8_t> block, TTarField field)
{
    return block.subspan(field.At, field.Length);
}

// The text up to the first NUL, or the whole field where it holds none.
std::string FieldText(std::span<const std::uint8_t> field)
{
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return {field.begin(), end};
}

// An octal number, space- or NUL-padded; or, where the first byte has bit 7
// set, GNU's big-endian binary for sizes past 8 GiB.
std::optional<std::int64_t> NumberField(std::span<const std::uint8_t> field)
{
    // The binary form: exactly 0x80, then the remaining bytes big-endian. Any other first byte
    // with bit 7 set is refused. The check before each shift keeps value << 8 from overflowing.
    constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    if (field[0] & 0x80) {
        if (field[0] != 0x80)
            return std::nullopt; // negative, or too large
        for (const std::uint8_t byte : field.subspan(1)) {
            if (value > (Max >> 8))
                return std::nullopt;
            value = value << 8 | byte;
        }
        return value;
    }
    // The octal form: leading spaces, at least one digit, then only spaces or NULs. For example
    // "0000644 " gives 420; a field of only spaces or NULs has no digit and gives none.
    std::size_t at = 0;
    while (at < field.size() && field[at] == ' ')
        ++at;
    const std::size_t first = at;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '7'; ++at) {
        // Checked before the shift, so value << 3 cannot overflow.
        if (value > (Max >> 3))
            return std::nullopt;
        value = value << 3 | (field[at] - '0');
    }
    if (at == first)
        return std::nullopt;
    for (; at < field.size(); ++at)
        if (field[at] != ' ' && field[at] != '\0')
            return std::nullopt;
    return value;
}

// The checksum adds up the header's bytes with its own field as spaces; old
// writers added them as signed chars.
bool ChecksumRight(std::span<const std::uint8_t> block)
{
    const auto stored = NumberField(Field(block, TarChecksumField));
    if (!stored)
        return false;
    // Both sums are made in one pass; the header is right when either one matches.
    std::int64_t sum = 0;
    std::int64_t signedSum = 0;
    for (std::size_t i = 0; i < TarBlockSize; ++i) {
        const bool inField =
            i >= TarChecksumField.At && i < TarChecksumField.At + TarChecksumField.Length;
        const std::uint8_t byte = inField ? std::uint8_t{' '} : block[i];
        sum += byte;
        signedSum += static_cast<std::int8_t>(byte);
    }
    return *stored == sum || *stored == signedSum;
}

bool AllZero(std::span<const std::uint8_t> block)
{
    return std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0; });
}

// POSIX ustar keeps a long name's directories in the prefix field.
std::string MemberName(std::span<const std::uint8_t> block)
{
    std::string name = FieldText(Field(block, TarNameField));
    // The prefix is joined only when the magic field reads "ustar" up to its first NUL.
    const bool ustar = FieldText(Field(block, TarMagicField)) == "ustar";
    if (const std::string prefix = FieldText(Field(block, TarPrefixField));
        ustar && !prefix.empty())
        name = prefix + "/" + name;
    return name;
}

std::string_view BaseName(std::string_view name)
{
    // Trailing slashes are dropped first, so "a/b/" gives "b".
    while (!name.empty() && name.back() == '/')
        name.remove_suffix(1);
    const auto slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

bool NamesPart(std::string_view name)
{
    const std::string_view base = BaseName(name);
    // At least one character must come before ".ty": a base name of ".ty" alone names no part.
    if (base.size() < 4)
        return false;
    // Compared case-insensitively, so "X.TY" names a part.
    std::string suffix(base.substr(base.size() - 3));
    for (char& c : suffix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return suffix == ".ty";
}

std::string Quoted(std::string_view name)
{
    std::string text = "'";
    for (const char c : name)
        text += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    return text + "'";
}

} // namespace

std::int64_t TArchiveContents::StreamLength() const noexcept
{
    // Only parts count, each by Held, so a part the archive cut short adds what it still holds.
    std::int64_t length = 0;
    for (const TArchiveMember& member : Members)
        length += member.Part ? member.Held : 0;
    return length;
}

void SealTarHeader(std::span<std::uint8_t, TarBlockSize> header) noexcept
{
    // The sum is taken with the checksum field as spaces, then written back as six octal digits
    // and a NUL; any byte after them stays a space. For example a sum of 4660 is written "011064".
    const auto field = header.subspan(TarChecksumField.At, TarChecksumField.Length);
    std::fill(field.begin(), field.end(), std::uint8_t{' '});
    unsigned sum = 0;
    for (const std::uint8_t byte : header)
        sum += byte;
    for (std::size_t i = 6; i-- > 0; sum >>= 3)
        field[i] = static_cast<std::uint8_t>('0' + (sum & 7));
    field[6] = 0;
}

bool OpensRecordingArchive(std::span<const std::uint8_t> firstBlock)
{
    if (firstBlock.size() < TarBlockSize)
        return false;
    const auto block = firstBlock.first(TarBlockSize);
    // The first member must be a well-formed header whose base name is showing.xml, in any
    // directory.
    return !AllZero(block) && ChecksumRight(block) && BaseName(MemberName(block)) == "showing.xml";
}

void TArchiveScanner::Damaged(std::int64_t at, std::string detail)
{
    // A later call replaces the damage recorded; NextPart stops at the first.
    contents_.Damage = TArchiveDamage{at, std::move(detail)};
}

std::optional<TArchiveMember> TArchiveScanner::NextPart(TArchiveInput& input,
                                                        std::int64_t& position,
                                                        std::span<const std::uint8_t> firstBlock)
{
    // meta is reused by every extension header this call reads.
    TBlock block{};
    std::vector<std::uint8_t> meta;
    for (;;) {
        if (contents_.Damage)
            return std::nullopt;
        // keepGoing_ is asked only once every StopCheckInterval headers; false stops the scan
        // without damage.
        if (keepGoing_ && ++headers_ % StopCheckInterval == 0 && !keepGoing_()) {
            stopped_ = true;
            return std::nullopt;
        }
        std::size_t got = 0;
        // The block already read is used once, then cleared, so the next header comes from the
        // input.
        if (firstBlock.size() >= TarBlockSize) {
            std::copy_n(firstBlock.begin(), TarBlockSize, block.begin());
            firstBlock = {};
            got = TarBlockSize;
        } else {
            got = input.Read(block);
        }
        // headerAt is where this header starts; position moves on past it.
        const std::int64_t headerAt = position;
        position += static_cast<std::int64_t>(got);
        // A read cut short by the input is not damage: none is returned and nothing is recorded.
        if (input.Interrupted())
            return std::nullopt;
        // An archive may end without its two zero blocks.
        if (got == 0)
            return Ended(headerAt);
        if (got < TarBlockSize) {
            Damaged(headerAt, "the archive ends " + std::to_string(got) +
                                  " bytes into the header of a member");
            return std::nullopt;
        }
        // One zero block ends the archive; the second is not read.
        if (AllZero(block))
            return Ended(headerAt);
        if (!ChecksumRight(block)) {
            Damaged(headerAt, "the block at " + std::to_string(headerAt) +
                                  " is not a tar header: its checksum is wrong");
            return std::nullopt;
        }
        const auto headerSize = NumberField(Field(block, TarSizeField));
        if (!headerSize) {
            Damaged(headerAt, "the header at " + std::to_string(headerAt) +
                                  ": its size field is not a number");
            return std::nullopt;
        }
        // A size no archive can hold is damage, before any sum is made of it.
        if (const std::int64_t size = nextSize_.value_or(*headerSize); size > MaxTarMemberSize) {
            Damaged(headerAt, "the header at " + std::to_string(headerAt) + " gives a size of " +
                                  std::to_string(size) + " bytes, more than an archive holds");
            return std::nullopt;
        }
        const char type = static_cast<char>(block[TarTypeAt]);
        TArchiveMember member;
        // A name or size from the extension header before this one is used once, then forgotten.
        member.Name = nextName_.value_or(MemberName(block));
        member.Size = nextSize_.value_or(*headerSize);
        // FileOffset is where the member's data starts, just past its header.
        member.FileOffset = position;
        nextName_.reset();
        nextSize_.reset();

        // A GNU long name or a pax header describes the member after it.
        if (type == 'L' || type == 'x' || type == 'K' || type == 'g') {
            // An extension header past MaxMetaSize is damage rather than a buffer that large.
            if (*headerSize > MaxMetaSize) {
                Damaged(headerAt,
                        "a tar extension header of " + std::to_string(*headerSize) + " bytes");
                return std::nullopt;
            }
            // Read to its padded size, then trimmed so that the padding is not taken for records.
            meta.assign(static_cast<std::size_t>(TarPadded(*headerSize)), 0);
            const std::size_t read = input.Read(meta);
            position += static_cast<std::int64_t>(read);
            if (read < meta.size()) {
                if (!input.Interrupted())
                    Damaged(headerAt, "the archive ends inside a tar extension header");
                return std::nullopt;
            }
            meta.resize(static_cast<std::size_t>(*headerSize));
            // Only 'L' and 'x' shape the next member; 'K' and 'g' are read and dropped.
            if (type == 'L')
                nextName_ = FieldText(meta);
            else if (type == 'x')
                if (const auto wrong = ReadPaxRecords(meta)) {
                    Damaged(headerAt,
                            "the pax header at " + std::to_string(headerAt) + ": " + *wrong);
                    return std::nullopt;
                }
            continue;
        }

        // Counted at a member's header, not at every block read: the end of
        // an archive of MaxMembers members is no member past them.
        if (contents_.Members.size() >= MaxMembers) {
            Damaged(headerAt, "more than " + std::to_string(MaxMembers) +
                                  " members: not the archive of a recording");
            return std::nullopt;
        }
        // The first member is never a part, even one named .ty: it is the showing.xml that
        // OpensRecordingArchive looked for.
        const bool regular = type == '0' || type == '\0' || type == '7';
        member.Part = regular && !contents_.Members.empty() && NamesPart(member.Name);
        // A part's stream offset is the stream's length so far, and the part's whole size is added
        // to it. An empty part is skipped like any other member and holds nothing.
        if (member.Part && member.Size > 0) {
            member.Held = member.Size;
            member.StreamOffset = streamLength_;
            streamLength_ += member.Size;
            contents_.Members.push_back(member);
            return member;
        }
        // Every other member is skipped, data and padding alike; Held counts the data bytes the
        // skip got past.
        const std::int64_t padded = TarPadded(member.Size);
        const std::int64_t skipped = input.Skip(padded);
        position += skipped;
        member.Held = std::min(member.Size, skipped);
        member.StreamOffset = streamLength_;
        contents_.Members.push_back(member);
        if (skipped < padded) {
            if (input.Interrupted())
                return std::nullopt;
            // A skip that stopped inside the data cuts the member; one that stopped inside the
            // padding leaves its data whole.
            if (skipped < member.Size)
                PartCut(member, skipped);
            else
                PaddingCut(member);
            return std::nullopt;
        }
    }
}

// An archive's end: a recording's holds at least one .ty part.
std::optional<TArchiveMember> TArchiveScanner::Ended(std::int64_t at)
{
    // A clean end still returns none; it is damage only when no member was a part.
    const bool parts = std::any_of(contents_.Members.begin(), contents_.Members.end(),
                                   [](const TArchiveMember& member) { return member.Part; });
    if (!parts)
        Damaged(at, "the archive ends at " + std::to_string(at) + " without a .ty member");
    return std::nullopt;
}

bool TArchiveScanner::SkipPadding(TArchiveInput& input, std::int64_t& position,
                                  const TArchiveMember& part)
{
    // Returns true only when the whole padding was skipped; a short skip is damage unless the
    // input was interrupted.
    const std::int64_t padding = TarPadded(part.Size) - part.Size;
    const std::int64_t skipped = input.Skip(padding);
    position += skipped;
    if (skipped < padding && !input.Interrupted())
        PaddingCut(part);
    return skipped == padding;
}

// The archive ends where a member's data is whole but its padding is not:
// tar calls it an unexpected end, and so it is, told where the data ends.
void TArchiveScanner::PaddingCut(const TArchiveMember& member)
{
    // The damage is placed where the member's data ends, not where its padding was cut.
    Damaged(member.FileOffset + member.Size, "the archive ends inside the padding of member " +
                                                 Quoted(member.Name) +
                                                 ", after its data: the archive is cut short");
}

void TArchiveScanner::PartCut(const TArchiveMember& part, std::int64_t held)
{
    // The member is found by its FileOffset. A part's lost bytes come off the stream length: Held
    // 1000 cut to 600 takes 400 from streamLength_.
    for (TArchiveMember& member : contents_.Members)
        if (member.FileOffset == part.FileOffset) {
            if (member.Part)
                streamLength_ -= member.Held - held;
            member.Held = held;
        }
    Damaged(part.FileOffset, "member " + Quoted(part.Name) + " ends after " + std::to_string(held) +
                                 " of its " + std::to_string(part.Size) +
                                 " bytes: the archive is cut short");
}

// pax records: "<length> <key>=<value>\n", the length in decimal counting
// the whole record. Only the name and the size matter here; a record that is
// not one, or a size that is not a number a member can have, is damage.
std::optional<std::string> TArchiveScanner::ReadPaxRecords(std::span<const std::uint8_t> data)
{
    // For example "15 path=foo.ty\n" is one record: its length, 15, counts the digits, the space,
    // the key=value and the newline.
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::string where = "the record at byte " + std::to_string(at);
        const std::size_t space = text.find(' ', at);
        // A space at `at` means the record has no length digits.
        if (space == std::string_view::npos || space == at)
            return where + " has no length";
        std::size_t length = 0;
        for (std::size_t i = at; i < space; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return where + " has a length that is not a number";
            // Once the length passes the text's size, no more digits are added, so it cannot
            // overflow; the check below then refuses it.
            if (length > text.size())
                break;
            length = length * 10 + static_cast<std::size_t>(text[i] - '0');
        }
        // The length must reach past the digits and the space, stay within the text, and end on a
        // newline.
        if (length <= space - at + 1 || length > text.size() - at || text[at + length - 1] != '\n')
            return where + " does not end where its length says";
        // The key=value between the space and the newline: "path=foo.ty" in the example above.
        const std::string_view record = text.substr(space + 1, at + length - space - 2);
        const std::size_t equals = record.find('=');
        if (equals == std::string_view::npos)
            return where + " has no key=value";
        const std::string_view key = record.substr(0, equals);
        const std::string_view value = record.substr(equals + 1);
        // A later path record replaces an earlier one; keys other than path and size are passed
        // over.
        if (key == "path")
            nextName_ = std::string(value);
        if (key == "size") {
            // 18 digits stay below MaxTarMemberSize's 19.
            const bool digits = !value.empty() && value.size() <= 18 &&
                                std::all_of(value.begin(), value.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
            if (!digits)
                return "its size " + Quoted(value.substr(0, 40)) +
                       " is not a number of at most 18 digits";
            std::int64_t size = 0;
            for (const char c : value)
                size = size * 10 + (c - '0');
            nextSize_ = size;
        }
        // The next record starts right after this one's newline.
        at += length;
    }
    return std::nullopt;
}

} // namespace ravelin
