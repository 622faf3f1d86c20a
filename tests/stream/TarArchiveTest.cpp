// .tmf archives read as the stream their .ty members hold, at positions and
// through a pipe alike; damaged ones as far as they go, with the damage said.

#include "stream/TarArchive.h"
#include "generator/StreamGenerator.h"
#include "generator/TmfArchive.h"
#include "stream/StreamMap.h"
#include "stream/StreamSource.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/PipeWriter.h"
#include "tests/support/TarEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ravelin {
namespace {

using test::Resum;
using test::TPipeWriter;
using test::TTempFile;

// Binary mode keeps the bytes exactly as the file holds them; the whole file is read through the
// stream buffer into one vector.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ArchiveOf(const TStreamOptions& options, const TTmfOptions& archive)
{
    const TTempFile temp({});
    {
        // The inner scope closes the stream, so the archive is written out to the file before
        // FileBytes reads it back.
        std::ofstream out(temp.Path(), std::ios::binary | std::ios::trunc);
        EXPECT_TRUE(WriteTmfArchive(options, archive, out));
    }
    return FileBytes(temp.Path());
}

// What a source gave: the stream's bytes from the offset on, as its reads
// delivered them, and what it learnt of the archive by the end.
struct TReadBack {
    // The delivered bytes of every read, joined in order; with an offset, they start at that
    // chunk, not at the stream's start.
    std::vector<std::uint8_t> Stream;
    // Left empty when the source learnt no archive, as for a tar file that is not a recording's.
    std::optional<TArchiveContents> Archive;
    // Copied from the source's map after the last read; left empty when it has none.
    std::vector<TStreamMap::TPiece> Pieces;
};

// A source that failed to open adds a failure with its error text and gives an empty read-back.
// Otherwise, after Start, reads count from index 0 into one chunk buffer used again for every
// read. With offset "3", the first read already gives the bytes at 3 * ChunkSize.
TReadBack ReadBack(TOpenedSource opened, std::string_view offset)
{
    TReadBack back;
    if (!opened.Source) {
        ADD_FAILURE() << std::strerror(opened.Error);
        return back;
    }
    TStreamSource& source = *opened.Source;
    source.Start(offset);
    auto chunk = std::make_unique<TChunk>();
    for (std::int64_t index = 0;; ++index) {
        const TChunkRead read = source.Read(index, *chunk);
        EXPECT_EQ(read.Error, 0);
        back.Stream.insert(back.Stream.end(), chunk->begin(),
                           chunk->begin() + static_cast<std::ptrdiff_t>(read.Delivered));
        // A short read ends the walk: a stream of 2.5 chunks gives full, full, half, then stops. A
        // stream of exactly n chunks needs one more read that delivers 0 bytes.
        if (read.Delivered < ChunkSize)
            break;
    }
    // Taken only after the walk, since a piped source learns the archive as it goes.
    if (const TArchiveContents* archive = source.Archive())
        back.Archive = *archive;
    if (const TStreamMap* map = source.Map())
        back.Pieces.assign(map->Pieces().begin(), map->Pieces().end());
    return back;
}

// The same bytes read at positions and through a pipe must agree in all.
TReadBack ReadBothWays(const std::vector<std::uint8_t>& file, std::string_view offset = "0")
{
    // The positioned read opens the file by name; the piped read adopts the read end of a pipe fed
    // with the same bytes.
    const TTempFile temp(file, "recording.tmf");
    TReadBack positioned = ReadBack(OpenStreamSource(temp.Name(), nullptr), offset);
    const TPipeWriter pipe(file);
    const TReadBack piped = ReadBack(AdoptStreamSource(pipe.ReadEnd(), nullptr), offset);
    // Called only once the piped source has finished reading.
    pipe.Drain();
    // Stream bytes, whether an archive was found, member counts and damage place and text are
    // compared; pieces are not. The positioned read is the one returned.
    EXPECT_EQ(positioned.Stream, piped.Stream) << "positioned and piped reads differ";
    EXPECT_EQ(positioned.Archive.has_value(), piped.Archive.has_value());
    if (positioned.Archive && piped.Archive) {
        EXPECT_EQ(positioned.Archive->Members.size(), piped.Archive->Members.size());
        EXPECT_EQ(positioned.Archive->Damage.has_value(), piped.Archive->Damage.has_value());
        if (positioned.Archive->Damage && piped.Archive->Damage) {
            EXPECT_EQ(positioned.Archive->Damage->FileOffset, piped.Archive->Damage->FileOffset);
            EXPECT_EQ(positioned.Archive->Damage->Detail, piped.Archive->Damage->Detail);
        }
    }
    return positioned;
}

std::vector<std::uint8_t> Tail(const std::vector<std::uint8_t>& bytes, std::size_t from)
{
    // The start is clamped to the size, so a start at or past the end gives an empty vector, as
    // the offset "9" case expects.
    return {bytes.begin() + static_cast<std::ptrdiff_t>(std::min(from, bytes.size())), bytes.end()};
}

TStreamOptions Recording()
{
    // The recording that every archive built here is made from, except the empty one of the damage
    // cases and the archives tar writes.
    TStreamOptions options;
    options.MediaChunks = 6;
    options.TrailingPartialBytes = 5000;
    return options;
}

// Part sizes that keep chunks whole in a member, cut chunks across members,
// and leave members unpadded or padded.
TEST(TmfArchive, ReadsAsTheStreamItsPartsHold)
{
    const TStreamOptions options = Recording();
    const std::vector<std::uint8_t> stream = GenerateStream(options);
    // 512 * 700 = 358400 is a whole number of 512-byte blocks, so its members need no padding;
    // 300000 is not (585.9 blocks), so they are padded.
    for (const std::int64_t partBytes :
         {2 * ChunkBytes, std::int64_t{300000}, std::int64_t{512} * 700, std::int64_t{1 << 30}}) {
        SCOPED_TRACE(partBytes);
        const TTmfOptions tmf{partBytes};
        const auto file = ArchiveOf(options, tmf);
        // The archive written to a file and the one generated in memory must match byte for byte.
        EXPECT_TRUE(file == GenerateTmfArchive(options, tmf)) << "written and generated differ";
        for (const auto& [offset, from] :
             {std::pair{"0", std::size_t{0}}, {"3", 3 * ChunkSize}, {"9", stream.size()}}) {
            SCOPED_TRACE(offset);
            const TReadBack back = ReadBothWays(file, offset);
            EXPECT_TRUE(back.Stream == Tail(stream, from)) << "the stream differs";
            ASSERT_TRUE(back.Archive);
            EXPECT_FALSE(back.Archive->Damage);
        }

        const TReadBack whole = ReadBothWays(file);
        ASSERT_TRUE(whole.Archive);
        // Ceiling division: a 700000-byte stream in 300000-byte parts gives (700000 + 299999) /
        // 300000 = 3 parts. The extra member is showing.xml, which is not a part.
        const auto parts = static_cast<std::size_t>(
            (static_cast<std::int64_t>(stream.size()) + partBytes - 1) / partBytes);
        ASSERT_EQ(whole.Archive->Members.size(), parts + 1);
        EXPECT_EQ(whole.Archive->Members[0].Name, "showing.xml");
        EXPECT_FALSE(whole.Archive->Members[0].Part);
        EXPECT_EQ(whole.Archive->Members[1].Name, "part00.ty");
        EXPECT_EQ(whole.Archive->StreamLength(), static_cast<std::int64_t>(stream.size()));
        // Every piece lies where the writer put its bytes.
        ASSERT_EQ(whole.Pieces.size(), parts);
        // Each piece holds partBytes of the stream, except the last, which holds what remains.
        for (const TStreamMap::TPiece& piece : whole.Pieces) {
            EXPECT_EQ(piece.FileOffset, TmfFileOffset(tmf, piece.StreamOffset));
            EXPECT_EQ(piece.Length,
                      std::min<std::int64_t>(partBytes, static_cast<std::int64_t>(stream.size()) -
                                                            piece.StreamOffset));
        }
    }
}

// A size field's text: 11 octal digits and a NUL.
std::string Octal11(std::size_t value)
{
    char text[12];
    // Zero-padded octal in 11 digits, and snprintf puts the NUL in text[11]. Keeping all 12 bytes
    // lets a 12-byte memcpy fill the whole field: 10 gives "00000000012" and a NUL.
    std::snprintf(text, sizeof text, "%011zo", value);
    return std::string(text, 12);
}

TEST(TmfArchive, DamageEndsTheStreamWhereItLies)
{
    const TStreamOptions options = Recording();
    const TTmfOptions tmf{300000};
    const std::vector<std::uint8_t> stream = GenerateStream(options);
    const std::vector<std::uint8_t> intact = ArchiveOf(options, tmf);
    // The file offset of stream byte MemberBytes is where part01.ty's data begins; its header is
    // the block before it.
    const auto secondData = static_cast<std::size_t>(TmfFileOffset(tmf, tmf.MemberBytes));
    const std::size_t secondHeader = secondData - TarBlockSize;
    // The first part holds this many stream bytes, which is all a damage at the second member lets
    // through.
    const auto first = static_cast<std::size_t>(tmf.MemberBytes);

    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> File;
        std::size_t StreamLength;
        std::size_t DamageAt;
        std::string Detail;
    };
    std::vector<TCase> cases;
    {
        auto file = intact;
        // Cut 1000 bytes into the second part's data: the stream gives those 1000 bytes after the
        // first part, and the damage is put at that data's start.
        file.resize(secondData + 1000);
        cases.push_back({"a member cut short", file, first + 1000, secondData,
                         "member 'part01.ty' ends after 1000 of its 300000 bytes: the archive is "
                         "cut short"});
    }
    {
        auto file = intact;
        file.resize(secondHeader + 100);
        cases.push_back({"cut inside a header", file, first, secondHeader,
                         "the archive ends 100 bytes into the header of a member"});
    }
    {
        auto file = intact;
        // Flipping one bit of a name byte changes the byte sum by 32, so the stored checksum no
        // longer matches.
        file[secondHeader + 3] ^= 0x20;
        cases.push_back({"a wrong checksum", file, first, secondHeader,
                         "the block at " + std::to_string(secondHeader) +
                             " is not a tar header: its checksum is wrong"});
    }
    {
        auto file = intact;
        std::memcpy(&file[secondHeader + TarSizeField.At], "0000zz00000", 11);
        // The checksum is summed again after the edit, so the only thing wrong in the header is
        // the size.
        Resum(file, secondHeader);
        cases.push_back(
            {"a size that is no number", file, first, secondHeader,
             "the header at " + std::to_string(secondHeader) + ": its size field is not a number"});
    }
    {
        // GNU's base-256 size, 2^63 - 1: no archive holds it, and no sum is
        // made of it.
        auto file = intact;
        // 0x80 marks a base-256 size; the eleven bytes after it, 7F then ten FFs read big-endian,
        // make 9223372036854775807.
        const std::uint8_t size[12] = {0x80, 0,    0,    0,    0x7F, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        std::memcpy(&file[secondHeader + TarSizeField.At], size, sizeof size);
        Resum(file, secondHeader);
        cases.push_back({"a size no archive holds", file, first, secondHeader,
                         "the header at " + std::to_string(secondHeader) +
                             " gives a size of 9223372036854775807 bytes, more than an archive "
                             "holds"});
    }
    {
        // The second part's data whole, its padding cut.
        auto file = intact;
        // Both parts' data whole plus 10 padding bytes: the stream gives 2 * first bytes, and the
        // damage lies where the padding starts.
        file.resize(secondData + first + 10);
        cases.push_back({"cut inside a member's padding", file, 2 * first, secondData + first,
                         "the archive ends inside the padding of member 'part01.ty', after its "
                         "data: the archive is cut short"});
    }
    // The second header made a pax header whose records are wrong.
    for (const auto& [records, wrong] :
         {std::pair<std::string, std::string>{"5x path=a\n",
                                              "the record at byte 0 has a length that is not a "
                                              "number"},
          {"28 size=1234567890123456789\n",
           "its size '1234567890123456789' is not a number of at most 18 digits"},
          {"12 path=a\n", "the record at byte 0 does not end where its length says"}}) {
        auto file = intact;
        // Type 'x' makes the header a pax header. Its size is set to the records' length, and the
        // records are written where its data starts. "28 size=..." is exactly 28 bytes, so only
        // its 19-digit size is refused. "12 path=a\n" is 10 bytes, not 12.
        file[secondHeader + TarTypeAt] = 'x';
        const std::string length = Octal11(records.size());
        std::memcpy(&file[secondHeader + TarSizeField.At], length.c_str(), 12);
        Resum(file, secondHeader);
        std::memcpy(&file[secondData], records.data(), records.size());
        cases.push_back({"a wrong pax record", file, first, secondHeader,
                         "the pax header at " + std::to_string(secondHeader) + ": " + wrong});
    }
    {
        // No media chunks and no master chunk leave an archive without a .ty member, so no stream
        // byte can be read.
        TStreamOptions empty;
        empty.MediaChunks = 0;
        empty.MasterChunk = false;
        const auto file = ArchiveOf(empty, tmf);
        cases.push_back(
            {"no .ty member", file, 0, 1024, "the archive ends at 1024 without a .ty member"});
    }

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TReadBack back = ReadBothWays(c.File);
        // The read must give exactly the generated stream's first StreamLength bytes, and the
        // archive's own stream length must agree with it.
        EXPECT_TRUE(back.Stream ==
                    std::vector(stream.begin(),
                                stream.begin() + static_cast<std::ptrdiff_t>(c.StreamLength)))
            << "read " << back.Stream.size() << " bytes";
        ASSERT_TRUE(back.Archive);
        ASSERT_TRUE(back.Archive->Damage);
        EXPECT_EQ(back.Archive->Damage->FileOffset, static_cast<std::int64_t>(c.DamageAt));
        EXPECT_EQ(back.Archive->Damage->Detail, c.Detail);
        EXPECT_EQ(back.Archive->StreamLength(), static_cast<std::int64_t>(c.StreamLength));
    }
}

// A recording's archive padded out to `members` members with empty ones
// behind its parts: each of those is a header alone, so 65,537 of them take
// 32 MiB.
std::vector<std::uint8_t> ArchiveOfMembers(std::size_t members)
{
    const TTmfOptions tmf{300000};
    std::vector<std::uint8_t> file = ArchiveOf(Recording(), tmf);
    // One header block, taken from the first member's header, renamed and given size 0. With no
    // data blocks, each copy is a member of 512 bytes.
    std::vector<std::uint8_t> empty(file.begin(), file.begin() + TarBlockSize);
    test::RenameMember(empty, 0, "notes.txt");
    std::memcpy(&empty[TarSizeField.At], Octal11(0).c_str(), 12);
    Resum(empty, 0);
    // The same ceiling as 300000-byte parts, counting the parts the archive already has.
    const std::size_t parts = (GenerateStream(Recording()).size() + 299999) / 300000;
    // The two zero blocks that end it go behind the empty members.
    file.resize(file.size() - 2 * TarBlockSize);
    // Counting starts at 1 + parts because showing.xml and the parts are already members.
    for (std::size_t member = 1 + parts; member < members; ++member)
        file.insert(file.end(), empty.begin(), empty.end());
    // Resize fills with zero bytes, putting the two end blocks back behind the empty members.
    file.resize(file.size() + 2 * TarBlockSize);
    return file;
}

// No recording has as many members as 65,536, which is still an archive's;
// the member past them ends the reading where its header lies.
TEST(TmfArchive, HoldsAtMost65536Members)
{
    const std::vector<std::uint8_t> stream = GenerateStream(Recording());
    for (const std::size_t members : {65535u, 65536u, 65537u}) {
        SCOPED_TRACE(members);
        const std::vector<std::uint8_t> file = ArchiveOfMembers(members);
        const TReadBack back = ReadBothWays(file);
        // The empty members come after every part, so the whole stream is read even when the
        // members run over.
        EXPECT_TRUE(back.Stream == stream) << "read " << back.Stream.size() << " bytes";
        ASSERT_TRUE(back.Archive);
        EXPECT_EQ(back.Archive->Members.size(), std::min<std::size_t>(members, 65536));
        if (members <= 65536) {
            EXPECT_FALSE(back.Archive->Damage) << back.Archive->Damage->Detail;
            continue;
        }
        ASSERT_TRUE(back.Archive->Damage);
        // Member 65537 is the last empty one, whose header lies just before the two zero end
        // blocks.
        EXPECT_EQ(back.Archive->Damage->FileOffset,
                  static_cast<std::int64_t>(file.size() - 3 * TarBlockSize));
        EXPECT_EQ(back.Archive->Damage->Detail,
                  "more than 65536 members: not the archive of a recording");
    }
}

// A tar file that is not a recording's (its first member is no showing.xml)
// is read as a .ty file, tar headers and all.
TEST(TmfArchive, OnlyARecordingsArchiveIsOpenedAsOne)
{
    auto file = ArchiveOf(Recording(), TTmfOptions{300000});
    // The name is replaced, with its NUL, and the checksum summed again. The header is still valid
    // tar, so only the name keeps the file from being a recording's archive.
    std::memcpy(file.data(), "notes.txt\0", 10);
    Resum(file, 0);
    const TReadBack back = ReadBothWays(file);
    EXPECT_FALSE(back.Archive);
    // Read as a plain stream: every byte of the file, headers included, with no archive and no
    // pieces.
    EXPECT_TRUE(back.Stream == file);
    EXPECT_TRUE(back.Pieces.empty());
}

// Archives as tar itself writes them: ustar with a name in the prefix field,
// GNU with a long-name member, pax with extended headers.
TEST(TmfArchive, ReadsWhatTarWrites)
{
    const std::vector<std::uint8_t> first = test::PatternBytes(300000, 3);
    const std::vector<std::uint8_t> second = test::PatternBytes(5000, 4);
    const TTempFile xml(std::vector<std::uint8_t>{'<', 'x', '/', '>'}, "showing.xml");
    const std::filesystem::path folder = xml.Path().parent_path();
    // 60 + 1 + 70 + 3 = 134 characters, too long for tar's 100-byte name field. Each format must
    // store it its own way, and the reader must give it back whole.
    const std::string longName = std::string(60, 'd') + "/" + std::string(70, 'p') + ".ty";
    std::filesystem::create_directories(folder / std::string(60, 'd'));
    // The temporary stream closes at the end of the statement, so the bytes are on disk before tar
    // runs.
    std::ofstream(folder / longName, std::ios::binary)
        .write(reinterpret_cast<const char*>(first.data()),
               static_cast<std::streamsize>(first.size()));
    // The upper-case extension must still count as a part, as the check on the third member
    // expects.
    std::ofstream(folder / "two.TY", std::ios::binary)
        .write(reinterpret_cast<const char*>(second.data()),
               static_cast<std::streamsize>(second.size()));
    std::vector<std::uint8_t> stream = first;
    stream.insert(stream.end(), second.begin(), second.end());

    for (const char* format : {"ustar", "gnu", "pax"}) {
        SCOPED_TRACE(format);
        const std::filesystem::path archive = folder / (std::string(format) + ".tmf");
        const std::string command = "tar --format=" + std::string(format) + " -C '" +
                                    folder.string() + "' -cf '" + archive.string() +
                                    "' showing.xml " + longName + " two.TY";
        // Needs a tar on the path that accepts --format; a nonzero exit fails the case with the
        // command shown.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const TReadBack back = ReadBothWays(FileBytes(archive));
        EXPECT_TRUE(back.Stream == stream) << "read " << back.Stream.size() << " bytes";
        ASSERT_TRUE(back.Archive);
        EXPECT_FALSE(back.Archive->Damage);
        // tar's long-name and extended headers are not counted as members: only showing.xml and
        // the two parts are.
        ASSERT_EQ(back.Archive->Members.size(), 3u);
        EXPECT_EQ(back.Archive->Members[1].Name, longName);
        EXPECT_TRUE(back.Archive->Members[2].Part);
    }
}

} // namespace
} // namespace ravelin
