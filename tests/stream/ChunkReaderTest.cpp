#include "stream/ChunkReader.h"

#include "base/Exceptions.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/Recorders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace ravelin {
namespace {

using test::PatternBytes;
using test::TRecordedMessages;
using test::TTempFile;

// A buffer that starts with a fill byte no pattern file holds at every place,
// so bytes the reader did not write are recognisable.
std::unique_ptr<TChunk> FilledChunk(std::uint8_t fill)
{
    auto chunk = std::make_unique<TChunk>();
    chunk->fill(fill);
    return chunk;
}

bool ChunkHolds(const TChunk& chunk, std::size_t at, const std::vector<std::uint8_t>& file,
                std::size_t from, std::size_t count)
{
    return std::equal(file.begin() + static_cast<std::ptrdiff_t>(from),
                      file.begin() + static_cast<std::ptrdiff_t>(from + count),
                      chunk.begin() + static_cast<std::ptrdiff_t>(at));
}

bool ChunkFilledWith(const TChunk& chunk, std::size_t at, std::size_t count, std::uint8_t fill)
{
    return std::all_of(chunk.begin() + static_cast<std::ptrdiff_t>(at),
                       chunk.begin() + static_cast<std::ptrdiff_t>(at + count),
                       [fill](std::uint8_t b) { return b == fill; });
}

// The literal reading rule, as a reference: seek 32 KiB forward four times per
// chunk of offset, then read chunkIndex + 1 chunks into the same buffer, four
// quarters each, through a buffered file stream; short reads are not examined.
void ReadNaively(const std::string& name, std::int32_t offset, std::int32_t chunkIndex,
                 TChunk& chunk)
{
    std::ifstream in(name, std::ios::binary);
    for (std::int64_t i = 0; i < 4 * std::int64_t{offset}; ++i)
        in.seekg(QuarterSize, std::ios::cur);
    for (std::int32_t pass = 0; pass <= chunkIndex; ++pass)
        for (std::size_t quarter = 0; quarter < QuartersPerChunk; ++quarter)
            in.read(reinterpret_cast<char*>(chunk.data() + quarter * QuarterSize), QuarterSize);
}

TEST(ChunkReader, ReadsTheWantedChunkFromTheOffset)
{
    const auto file = PatternBytes(5 * ChunkSize, 7);
    const TTempFile temp(file);
    TRecordedMessages messages;

    struct TCase {
        const char* Offset;
        std::int32_t Index;
        std::size_t FileChunk;
    };
    // Offset "2", index 1 is chunk 3; a negative offset skips nothing.
    for (const auto& c :
         {TCase{"0", 0, 0}, {"2", 1, 3}, {"-5", 0, 0}, {"$1", 3, 4}, {" 4", 0, 4}}) {
        SCOPED_TRACE(c.Offset);
        auto chunk = FilledChunk(0xEE);
        const TChunkRead read = ReadChunk(temp.Name(), c.Offset, c.Index, *chunk, messages);
        EXPECT_TRUE(read.Opened);
        EXPECT_EQ(read.Delivered, ChunkSize);
        EXPECT_EQ(read.FileOffset, static_cast<std::int64_t>(c.FileChunk * ChunkSize));
        EXPECT_TRUE(ChunkHolds(*chunk, 0, file, c.FileChunk * ChunkSize, ChunkSize));
    }
    EXPECT_TRUE(messages.Shown.empty());
}

// 200,000 bytes: chunk 0 is whole, chunk 1 has 68,928 bytes. Asking for
// chunk 1 lays them over chunk 0: quarters 0 and 1, then 3,392 bytes of
// quarter 2; the rest still holds chunk 0.
TEST(ChunkReader, PartialLastChunkLiesOverThePreviousOne)
{
    const auto file = PatternBytes(200'000, 3);
    const TTempFile temp(file);
    TRecordedMessages messages;
    auto chunk = FilledChunk(0xEE);

    TChunkRead read = ReadChunk(temp.Name(), "0", 0, *chunk, messages);
    EXPECT_EQ(read.Delivered, ChunkSize);
    EXPECT_TRUE(ChunkHolds(*chunk, 0, file, 0, ChunkSize));

    read = ReadChunk(temp.Name(), "0", 1, *chunk, messages);
    EXPECT_TRUE(read.Opened);
    EXPECT_EQ(read.Delivered, 68'928u);
    EXPECT_TRUE(ChunkHolds(*chunk, 0, file, 131'072, 68'928));
    EXPECT_TRUE(ChunkHolds(*chunk, 68'928, file, 68'928, ChunkSize - 68'928));

    // Still later chunks show the same content again, and deliver nothing.
    auto later = FilledChunk(0xEE);
    read = ReadChunk(temp.Name(), "0", 5, *later, messages);
    EXPECT_EQ(read.Delivered, 0u);
    EXPECT_EQ(*later, *chunk);
}

TEST(ChunkReader, BytesTheFileDoesNotDeliverKeepTheBuffer)
{
    TRecordedMessages messages;
    {
        // Shorter than a quarter: only the start of quarter 0 is written.
        const auto file = PatternBytes(1000, 5);
        const TTempFile temp(file);
        auto chunk = FilledChunk(0xEE);
        const TChunkRead read = ReadChunk(temp.Name(), "0", 0, *chunk, messages);
        EXPECT_EQ(read.Delivered, 1000u);
        EXPECT_TRUE(ChunkHolds(*chunk, 0, file, 0, 1000));
        EXPECT_TRUE(ChunkFilledWith(*chunk, 1000, ChunkSize - 1000, 0xEE));
    }
    {
        // Offset "2" on 200,000 bytes starts past the end: nothing is read.
        const TTempFile temp(PatternBytes(200'000, 5));
        auto chunk = FilledChunk(0xEE);
        const TChunkRead read = ReadChunk(temp.Name(), "2", 0, *chunk, messages);
        EXPECT_TRUE(read.Opened);
        EXPECT_EQ(read.Delivered, 0u);
        EXPECT_TRUE(ChunkFilledWith(*chunk, 0, ChunkSize, 0xEE));
    }
    {
        // An exact multiple of the chunk size: past the end, the last whole chunk stays.
        const auto file = PatternBytes(2 * ChunkSize, 9);
        const TTempFile temp(file);
        auto chunk = FilledChunk(0xEE);
        const TChunkRead read = ReadChunk(temp.Name(), "0", 2, *chunk, messages);
        EXPECT_EQ(read.Delivered, 0u);
        EXPECT_TRUE(ChunkHolds(*chunk, 0, file, ChunkSize, ChunkSize));
    }
    {
        // An empty file.
        const TTempFile temp(std::vector<std::uint8_t>{});
        auto chunk = FilledChunk(0xEE);
        const TChunkRead read = ReadChunk(temp.Name(), "0", 0, *chunk, messages);
        EXPECT_TRUE(read.Opened);
        EXPECT_EQ(read.Delivered, 0u);
        EXPECT_TRUE(ChunkFilledWith(*chunk, 0, ChunkSize, 0xEE));
    }
    EXPECT_TRUE(messages.Shown.empty());
}

TEST(ChunkReader, MalformedOffsetFailsAfterOpeningAndTouchesNothing)
{
    const TTempFile temp(PatternBytes(ChunkSize, 1));
    TRecordedMessages messages;
    for (const char* offset : {"", "abc", "1 "}) {
        SCOPED_TRACE(offset);
        auto chunk = FilledChunk(0xEE);
        try {
            ReadChunk(temp.Name(), offset, 0, *chunk, messages);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(),
                      "'" + std::string(offset) + "' is not a valid integer value");
        }
        EXPECT_TRUE(ChunkFilledWith(*chunk, 0, ChunkSize, 0xEE));
    }
    EXPECT_TRUE(messages.Shown.empty());

    // The file is opened first: a missing file reports itself, whatever the offset.
    auto chunk = FilledChunk(0xEE);
    EXPECT_FALSE(ReadChunk(temp.Name() + ".missing", "abc", 0, *chunk, messages).Opened);
    EXPECT_EQ(messages.Shown.size(), 1u);
}

TEST(ChunkReader, UnopenableNamesShowTheFileErrorBox)
{
    const TTempFile temp(PatternBytes(100, 1));
    const std::string folder = temp.Path().parent_path().string();
    const std::string missing = folder + "/no such file.ty";
    // A directory opens on Linux but is no stream; a NUL byte cannot be in a name.
    for (const std::string& name :
         {missing, std::string(), folder, temp.Name() + std::string(1, '\0')}) {
        SCOPED_TRACE(name);
        TRecordedMessages messages;
        auto chunk = FilledChunk(0xEE);
        const TChunkRead read = ReadChunk(name, "0", 0, *chunk, messages);
        EXPECT_FALSE(read.Opened);
        ASSERT_EQ(messages.Shown.size(), 1u);
        EXPECT_EQ(messages.Shown[0].Text, "Failed to open input file " + name);
        EXPECT_EQ(messages.Shown[0].Caption, "File error");
        EXPECT_TRUE(ChunkFilledWith(*chunk, 0, ChunkSize, 0xEE));
    }
}

// The reader's two positioned reads must leave exactly the buffer that the
// literal repeated reads leave, for every file length around chunk and
// quarter boundaries, offset and chunk index.
TEST(ChunkReader, MatchesTheRepeatedReadsOnAnyFileLength)
{
    const std::size_t lengths[] = {0,
                                   1,
                                   QuarterSize - 1,
                                   QuarterSize + 1,
                                   ChunkSize,
                                   ChunkSize + 3,
                                   200'000,
                                   2 * ChunkSize,
                                   3 * ChunkSize - QuarterSize,
                                   3 * ChunkSize + 4};
    TRecordedMessages messages;
    for (std::size_t length : lengths) {
        const auto file = PatternBytes(length, static_cast<std::uint32_t>(length));
        const TTempFile temp(file);
        for (std::int32_t offset : {-1, 0, 1, 2, 3}) {
            for (std::int32_t index = 0; index < 5; ++index) {
                SCOPED_TRACE(testing::Message()
                             << "length " << length << " offset " << offset << " index " << index);
                auto expected = FilledChunk(0xEE);
                ReadNaively(temp.Name(), offset, index, *expected);
                auto actual = FilledChunk(0xEE);
                const TChunkRead read =
                    ReadChunk(temp.Name(), std::to_string(offset), index, *actual, messages);
                EXPECT_TRUE(*actual == *expected);

                const std::int64_t wanted =
                    std::int64_t{std::max(offset, 0) + index} * std::int64_t{ChunkSize};
                const auto delivered = static_cast<std::size_t>(std::clamp<std::int64_t>(
                    static_cast<std::int64_t>(length) - wanted, 0, ChunkSize));
                EXPECT_EQ(read.Delivered, delivered);
            }
        }
    }
}

// A pipe cannot seek or be read at a position: the reader skips and reads in turn.
TEST(ChunkReader, ReadsPipesInTurn)
{
    const TTempFile temp(std::vector<std::uint8_t>{}, "unused");
    const std::string fifo = (temp.Path().parent_path() / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Exactly what the reader takes, so the writer never writes into a closed pipe.
    const auto data = PatternBytes(3 * ChunkSize, 11);

    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
    });
    TRecordedMessages messages;
    auto chunk = FilledChunk(0xEE);
    // Offset 1, index 1: chunk 2 of the data.
    const TChunkRead read = ReadChunk(fifo, "1", 1, *chunk, messages);
    writer.join();

    EXPECT_TRUE(read.Opened);
    EXPECT_EQ(read.Delivered, ChunkSize);
    EXPECT_TRUE(ChunkHolds(*chunk, 0, data, 2 * ChunkSize, ChunkSize));
}

} // namespace
} // namespace ravelin
