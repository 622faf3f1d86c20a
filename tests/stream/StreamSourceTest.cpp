// The stream sources against the literal reading rule, and the run's queue and
// control over them: two chunks to a call, a file that grows, the waits for a
// FIFO and what the user's hold on a run is told.

#include "stream/StreamSource.h"

#include "base/Exceptions.h"
#include "base/WriteAll.h"
#include "run/ChunkQueue.h"
#include "run/RunControl.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/FailingSocket.h"
#include "tests/support/LateWriter.h"
#include "tests/support/PipeWriter.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelin {
namespace {

using test::PatternBytes;
using test::Pipe;
using test::TFd;
using test::TPipeWriter;
using test::TTempFile;

// A buffer that starts with a fill byte no pattern file holds at every place,
// so bytes the source did not write are recognisable.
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

// The source, started at the offset as a run's first pass starts it; the
// test fails when it did not open.
std::unique_ptr<TStreamSource> Started(TOpenedSource opened, std::string_view offset)
{
    if (!opened.Source) {
        ADD_FAILURE() << std::strerror(opened.Error);
        throw std::runtime_error("no source");
    }
    opened.Source->Start(offset);
    return std::move(opened.Source);
}

std::unique_ptr<TStreamSource> OpenSource(const std::string& name, std::string_view offset,
                                          TSourceWait* wait = nullptr)
{
    return Started(OpenStreamSource(name, wait), offset);
}

std::unique_ptr<TStreamSource> AdoptSource(int fd, std::string_view offset,
                                           TSourceWait* wait = nullptr)
{
    return Started(AdoptStreamSource(fd, wait), offset);
}

// A source opened for this one read.
TChunkRead ReadOnce(const std::string& name, std::string_view offset, std::int64_t index,
                    TChunk& chunk)
{
    return OpenSource(name, offset)->Read(index, chunk);
}

TEST(StreamSource, ReadsTheWantedChunkFromTheOffset)
{
    const auto file = PatternBytes(5 * ChunkSize, 7);
    const TTempFile temp(file);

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
        const TChunkRead read = ReadOnce(temp.Name(), c.Offset, c.Index, *chunk);
        EXPECT_EQ(read.Delivered, ChunkSize);
        EXPECT_EQ(read.StreamOffset, static_cast<std::int64_t>(c.FileChunk * ChunkSize));
        EXPECT_TRUE(ChunkHolds(*chunk, 0, file, c.FileChunk * ChunkSize, ChunkSize));
    }
}

// 200,000 bytes: chunk 0 is whole, chunk 1 has 68,928 bytes. Asking for
// chunk 1 lays them over chunk 0: quarters 0 and 1, then 3,392 bytes of
// quarter 2; the rest still holds chunk 0.
TEST(StreamSource, PartialLastChunkLiesOverThePreviousOne)
{
    const auto file = PatternBytes(200'000, 3);
    const TTempFile temp(file);
    auto chunk = FilledChunk(0xEE);

    const auto source = OpenSource(temp.Name(), "0");
    TChunkRead read = source->Read(0, *chunk);
    EXPECT_EQ(read.Delivered, ChunkSize);
    EXPECT_TRUE(ChunkHolds(*chunk, 0, file, 0, ChunkSize));

    read = source->Read(1, *chunk);
    EXPECT_EQ(read.Delivered, 68'928u);
    EXPECT_TRUE(ChunkHolds(*chunk, 0, file, 131'072, 68'928));
    EXPECT_TRUE(ChunkHolds(*chunk, 68'928, file, 68'928, ChunkSize - 68'928));

    // Still later chunks show the same content again, and deliver nothing.
    auto later = FilledChunk(0xEE);
    read = ReadOnce(temp.Name(), "0", 5, *later);
    EXPECT_EQ(read.Delivered, 0u);
    EXPECT_EQ(*later, *chunk);
}

TEST(StreamSource, BytesTheFileDoesNotDeliverKeepTheBuffer)
{
    {
        // Shorter than a quarter: only the start of quarter 0 is written.
        const auto file = PatternBytes(1000, 5);
        const TTempFile temp(file);
        auto chunk = FilledChunk(0xEE);
        const TChunkRead read = ReadOnce(temp.Name(), "0", 0, *chunk);
        EXPECT_EQ(read.Delivered, 1000u);
        EXPECT_TRUE(ChunkHolds(*chunk, 0, file, 0, 1000));
        EXPECT_TRUE(ChunkFilledWith(*chunk, 1000, ChunkSize - 1000, 0xEE));
    }
    {
        // Offset "2" on 200,000 bytes starts past the end: nothing is read.
        const TTempFile temp(PatternBytes(200'000, 5));
        auto chunk = FilledChunk(0xEE);
        const TChunkRead read = ReadOnce(temp.Name(), "2", 0, *chunk);
        EXPECT_EQ(read.Delivered, 0u);
        EXPECT_TRUE(ChunkFilledWith(*chunk, 0, ChunkSize, 0xEE));
    }
    {
        // An exact multiple of the chunk size: past the end, the last whole chunk stays.
        const auto file = PatternBytes(2 * ChunkSize, 9);
        const TTempFile temp(file);
        auto chunk = FilledChunk(0xEE);
        const TChunkRead read = ReadOnce(temp.Name(), "0", 2, *chunk);
        EXPECT_EQ(read.Delivered, 0u);
        EXPECT_TRUE(ChunkHolds(*chunk, 0, file, ChunkSize, ChunkSize));
    }
    {
        // An empty file.
        const TTempFile temp(std::vector<std::uint8_t>{});
        auto chunk = FilledChunk(0xEE);
        const TChunkRead read = ReadOnce(temp.Name(), "0", 0, *chunk);
        EXPECT_EQ(read.Delivered, 0u);
        EXPECT_TRUE(ChunkFilledWith(*chunk, 0, ChunkSize, 0xEE));
    }
}

TEST(StreamSource, MalformedOffsetFailsAfterOpeningAndTouchesNothing)
{
    const TTempFile temp(PatternBytes(ChunkSize, 1));
    for (const char* offset : {"", "abc", "1 "}) {
        SCOPED_TRACE(offset);
        auto chunk = FilledChunk(0xEE);
        TOpenedSource opened = OpenStreamSource(temp.Name(), nullptr);
        ASSERT_NE(opened.Source, nullptr);
        try {
            opened.Source->Start(offset);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(),
                      "'" + std::string(offset) + "' is not a valid integer value");
        }
        EXPECT_TRUE(ChunkFilledWith(*chunk, 0, ChunkSize, 0xEE));
    }
}

TEST(StreamSource, UnopenableNamesGiveTheSystemsReason)
{
    const TTempFile temp(PatternBytes(100, 1));
    const std::string folder = temp.Path().parent_path().string();
    const std::string missing = folder + "/no such file.ty";
    // A directory opens on Linux but is no stream; a NUL byte cannot be in a name.
    for (const auto& [name, error] : {std::pair{missing, ENOENT},
                                      {std::string(), ENOENT},
                                      {folder, EISDIR},
                                      {temp.Name() + std::string(1, '\0'), EINVAL}}) {
        SCOPED_TRACE(name);
        const TOpenedSource opened = OpenStreamSource(name, nullptr);
        EXPECT_EQ(opened.Source, nullptr);
        EXPECT_EQ(opened.Error, error) << std::strerror(opened.Error);
    }

    // A descriptor handed over that is not open, or is a directory.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    for (const auto& [fd, error] : {std::pair{-1, EBADF}, {1000, EBADF}, {folderFd, EISDIR}}) {
        SCOPED_TRACE(fd);
        const TOpenedSource opened = AdoptStreamSource(fd, nullptr);
        EXPECT_EQ(opened.Source, nullptr);
        EXPECT_EQ(opened.Error, error) << std::strerror(opened.Error);
    }
    // The source leaves a descriptor it did not open to its owner.
    EXPECT_EQ(::close(folderFd), 0);
}

// The positioned source's two reads must leave exactly the buffer that the
// literal repeated reads leave, for every file length around chunk and
// quarter boundaries, offset and chunk index: read on their own, and read in
// turn by one run from a file and from a pipe.
TEST(StreamSource, MatchesTheRepeatedReadsOnAnyFileLength)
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
    constexpr std::int32_t Indexes = 5; // past the end of every length
    for (std::size_t length : lengths) {
        const auto file = PatternBytes(length, static_cast<std::uint32_t>(length));
        const TTempFile temp(file);
        for (std::int32_t offset : {-1, 0, 1, 2, 3}) {
            const std::string offsetText = std::to_string(offset);
            const auto fileRun = OpenSource(temp.Name(), offsetText);
            const TPipeWriter pipe(file);
            const auto pipeRun = AdoptSource(pipe.ReadEnd(), offsetText);
            auto fileChunk = FilledChunk(0xEE);
            auto pipeChunk = FilledChunk(0xEE);
            // The queue's buffers start zero-filled, and its file run reads
            // two chunks at a time wherever the file holds both.
            const auto queuedFileRun = OpenSource(temp.Name(), offsetText);
            TChunkQueue queuedFile(*queuedFileRun, std::nullopt);
            const TPipeWriter queuedPipeWriter(file);
            const auto queuedPipeRun = AdoptSource(queuedPipeWriter.ReadEnd(), offsetText);
            TChunkQueue queuedPipe(*queuedPipeRun, std::nullopt);

            for (std::int32_t index = 0; index < Indexes; ++index) {
                SCOPED_TRACE(testing::Message()
                             << "length " << length << " offset " << offset << " index " << index);
                auto expected = FilledChunk(0xEE);
                ReadNaively(temp.Name(), offset, index, *expected);
                const std::int64_t wanted =
                    std::int64_t{std::max(offset, 0) + index} * std::int64_t{ChunkSize};
                const auto delivered = static_cast<std::size_t>(std::clamp<std::int64_t>(
                    static_cast<std::int64_t>(length) - wanted, 0, ChunkSize));

                auto alone = FilledChunk(0xEE);
                const TChunkRead fromAlone = ReadOnce(temp.Name(), offsetText, index, *alone);
                EXPECT_TRUE(*alone == *expected);
                EXPECT_EQ(fromAlone.Delivered, delivered);
                EXPECT_EQ(fromAlone.StreamOffset, wanted);

                const TChunkRead fromFile = fileRun->Read(index, *fileChunk);
                EXPECT_TRUE(*fileChunk == *expected) << "file run";
                EXPECT_EQ(fromFile.Delivered, delivered);
                const TChunkRead fromPipe = pipeRun->Read(index, *pipeChunk);
                EXPECT_TRUE(*pipeChunk == *expected) << "pipe run";
                EXPECT_EQ(fromPipe.Delivered, delivered);
                EXPECT_EQ(fromPipe.StreamOffset, wanted);

                auto expectedFromZero = FilledChunk(0);
                ReadNaively(temp.Name(), offset, index, *expectedFromZero);
                for (TChunkQueue* queue : {&queuedFile, &queuedPipe}) {
                    const auto [chunk, read, place] = queue->Next(index);
                    EXPECT_TRUE(chunk == *expectedFromZero)
                        << (queue == &queuedFile ? "queued file run" : "queued pipe run");
                    EXPECT_EQ(read.Delivered, delivered);
                    EXPECT_EQ(read.StreamOffset, wanted);
                }
            }
        }
    }
}

// A pipe cannot seek or be read at a position: one run skips the offset and
// then reads each chunk where the last read stopped.
TEST(StreamSource, ReadsPipesInTurn)
{
    const TTempFile temp(std::vector<std::uint8_t>{}, "unused");
    const std::string fifo = (temp.Path().parent_path() / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Exactly what the source takes, so the writer never writes into a closed pipe.
    const auto data = PatternBytes(3 * ChunkSize, 11);

    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
    });
    auto chunk = FilledChunk(0xEE);
    const auto source = OpenSource(fifo, "1");
    const TChunkRead first = source->Read(0, *chunk);
    EXPECT_EQ(first.Delivered, ChunkSize);
    EXPECT_EQ(first.StreamOffset, std::int64_t{ChunkSize});
    EXPECT_TRUE(ChunkHolds(*chunk, 0, data, ChunkSize, ChunkSize));
    const TChunkRead second = source->Read(1, *chunk);
    writer.join();

    EXPECT_EQ(second.Delivered, ChunkSize);
    EXPECT_EQ(second.StreamOffset, 2 * std::int64_t{ChunkSize});
    EXPECT_TRUE(ChunkHolds(*chunk, 0, data, 2 * ChunkSize, ChunkSize));
    EXPECT_EQ(source->Read(2, *chunk).Delivered, 0u);
}

// The file is opened once for the run: it is read to the end even when its
// name is gone after the open.
TEST(StreamSource, KeepsTheFileOpenForTheRun)
{
    const auto data = PatternBytes(2 * ChunkSize + 10, 4);
    const TTempFile temp(data);
    const auto source = OpenSource(temp.Name(), "0");
    std::filesystem::remove(temp.Path());
    auto chunk = FilledChunk(0xEE);
    const std::size_t delivered[] = {ChunkSize, ChunkSize, 10, 0};
    for (std::int64_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(source->Read(index, *chunk).Delivered, delivered[index]);
    }
    EXPECT_TRUE(ChunkHolds(*chunk, 0, data, 2 * ChunkSize, 10));
}

// A recording being written: the file holds its first chunk and 100 bytes
// when it is opened, and the rest of the chunks once Grow is called.
struct TGrowingFile {
    explicit TGrowingFile(std::size_t chunks, std::uint32_t seed)
        : Data(PatternBytes(chunks * ChunkSize, seed)),
          File(std::span(Data).first(ChunkSize + 100)), Source(OpenSource(File.Name(), "0"))
    {
    }

    void Grow() const
    {
        const auto length = static_cast<std::size_t>(std::filesystem::file_size(File.Path()));
        std::ofstream out(File.Path(), std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(Data.data()) + length,
                  static_cast<std::streamsize>(Data.size() - length));
    }

    const std::vector<std::uint8_t> Data;
    const TTempFile File;
    const std::unique_ptr<TStreamSource> Source;
};

// A recording still being written: what was added after the open is read
// when the run gets there.
TEST(StreamSource, FollowsAFileThatGrows)
{
    const TGrowingFile growing(3, 12);
    const auto& [data, temp, source] = growing;
    auto chunk = FilledChunk(0xEE);
    EXPECT_EQ(source->Read(0, *chunk).Delivered, ChunkSize);
    growing.Grow();
    EXPECT_EQ(source->Read(1, *chunk).Delivered, ChunkSize);
    EXPECT_TRUE(ChunkHolds(*chunk, 0, data, ChunkSize, ChunkSize));
    EXPECT_EQ(source->Read(2, *chunk).Delivered, ChunkSize);
    EXPECT_EQ(source->Read(3, *chunk).Delivered, 0u);
}

// The queue reads two chunks at once only as far as the file was last known
// to reach; at that end it reads one, and so learns how far the file grew.
TEST(StreamSource, TheQueueFollowsAFileThatGrows)
{
    const TGrowingFile growing(5, 13);
    const auto& data = growing.Data;
    TChunkQueue queue(*growing.Source, std::nullopt);
    EXPECT_EQ(queue.Next(0).Read.Delivered, ChunkSize);
    growing.Grow();
    for (std::int64_t index = 1; index < 5; ++index) {
        SCOPED_TRACE(testing::Message() << "index " << index);
        const auto [chunk, read, place] = queue.Next(index);
        EXPECT_EQ(read.Delivered, ChunkSize);
        EXPECT_EQ(read.StreamOffset, index * std::int64_t{ChunkSize});
        EXPECT_TRUE(
            ChunkHolds(chunk, 0, data, static_cast<std::size_t>(index) * ChunkSize, ChunkSize));
    }
    EXPECT_EQ(queue.Next(5).Read.Delivered, 0u);
}

// A regular file handed over as a descriptor is a stream from where the
// descriptor stands, read at positions that leave the descriptor alone.
TEST(StreamSource, AdoptedFileStartsWhereItsDescriptorStands)
{
    const auto data = PatternBytes(3 * ChunkSize, 8);
    const TTempFile temp(data);
    const TFd fd(::open(temp.Name().c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(fd.Get(), 0);
    constexpr off_t Skipped = 1000;
    ASSERT_EQ(::lseek(fd.Get(), Skipped, SEEK_SET), Skipped);

    const auto source = AdoptSource(fd.Get(), "1");
    auto chunk = FilledChunk(0xEE);
    const TChunkRead read = source->Read(1, *chunk);
    EXPECT_EQ(read.Delivered, ChunkSize - Skipped);
    EXPECT_EQ(read.StreamOffset, 2 * std::int64_t{ChunkSize});
    EXPECT_TRUE(ChunkHolds(*chunk, 0, data, 2 * ChunkSize + Skipped, ChunkSize - Skipped));
    EXPECT_EQ(::lseek(fd.Get(), 0, SEEK_CUR), Skipped);
}

// A hook that answers as the test says and keeps what it was told.
class TScriptedProgress final : public TRunProgress {
public:
    explicit TScriptedProgress(std::function<bool(const TRunProgressFacts&)> answer)
        : answer_(std::move(answer))
    {
    }
    bool KeepGoing(const TRunProgressFacts& facts) override
    {
        Told.push_back(facts);
        return answer_(facts);
    }
    std::vector<TRunProgressFacts> Told;

private:
    std::function<bool(const TRunProgressFacts&)> answer_;
};

// Reading two chunks at once never reads past the chunks a run asked for:
// a window's run of one chunk reads one.
TEST(StreamSource, TheQueueReadsNoChunkPastTheCountAsked)
{
    const TTempFile temp(PatternBytes(6 * ChunkSize, 14));
    for (const std::int64_t asked : {1, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "asked " << asked);
        TScriptedProgress progress([](const TRunProgressFacts&) { return true; });
        TRunControl control(&progress, asked);
        const auto source = OpenSource(temp.Name(), "0", control.SourceWait());
        TChunkQueue queue(*source, control.ChunksAsked());
        for (std::int64_t index = 0; index < asked; ++index)
            EXPECT_EQ(queue.Next(index).Read.Delivered, ChunkSize);
        EXPECT_EQ(control.Facts(*source, asked).BytesRead, asked * std::int64_t{ChunkSize});
    }
}

std::string FifoBeside(const TTempFile& temp)
{
    std::string fifo = (temp.Path().parent_path() / "live.ty").string();
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    return fifo;
}

// With a hook, a FIFO that no writer has opened opens at once, and reading it
// is a wait for a writer, not the end: the hook is asked between the slices
// until it stops the read, and the source stays stopped.
TEST(StreamSource, AFifoWithoutAWriterOpensAtOnceAndIsWaitedOn)
{
    const TTempFile temp(std::vector<std::uint8_t>{}, "unused");
    const std::string fifo = FifoBeside(temp);
    test::TLateWriter rescue(fifo);
    int asked = 0;
    TScriptedProgress progress([&asked](const TRunProgressFacts&) { return ++asked < 3; });
    TRunControl control(&progress, 5);
    const auto source = OpenSource(fifo, "0", control.SourceWait());
    auto chunk = FilledChunk(0xEE);
    const TChunkRead read = source->Read(0, *chunk);
    EXPECT_FALSE(rescue.Came()) << "the open or the read waited for a writer";

    EXPECT_TRUE(read.Stopped);
    EXPECT_EQ(read.Delivered, 0u);
    ASSERT_EQ(progress.Told.size(), 3u);
    for (const TRunProgressFacts& facts : progress.Told) {
        EXPECT_EQ(facts.ChunksDone, 0);
        EXPECT_EQ(facts.ChunksAsked, 5);
        EXPECT_EQ(facts.BytesRead, 0);
        EXPECT_EQ(facts.ChunksHeld, std::nullopt);
    }
    EXPECT_TRUE(source->Read(1, *chunk).Stopped);
    EXPECT_EQ(progress.Told.size(), 3u);
}

// A writer that comes during the wait is read from; when it has gone, the
// stream ends there, whether it wrote a chunk or nothing.
TEST(StreamSource, AFifoWriterThatComesLateIsReadToItsEnd)
{
    const auto data = PatternBytes(ChunkSize, 5);
    for (const std::size_t written : {ChunkSize, std::size_t{0}}) {
        SCOPED_TRACE(written);
        const TTempFile temp(std::vector<std::uint8_t>{}, "unused");
        const std::string fifo = FifoBeside(temp);
        test::TLateWriter rescue(fifo);
        std::thread writer;
        // The writer comes at the hook's second question, when the source
        // has waited once.
        TScriptedProgress progress([&](const TRunProgressFacts&) {
            if (progress.Told.size() == 2)
                writer = std::thread([&] {
                    std::ofstream out(fifo, std::ios::binary);
                    out.write(reinterpret_cast<const char*>(data.data()),
                              static_cast<std::streamsize>(written));
                });
            return true;
        });
        TRunControl control(&progress, std::nullopt);
        const auto source = OpenSource(fifo, "0", control.SourceWait());
        auto chunk = FilledChunk(0xEE);
        const TChunkRead first = source->Read(0, *chunk);
        const TChunkRead second = source->Read(1, *chunk);
        if (writer.joinable())
            writer.join();
        EXPECT_FALSE(rescue.Came()) << "the open waited for a writer";

        EXPECT_FALSE(first.Stopped);
        EXPECT_EQ(first.Delivered, written);
        if (written > 0) {
            EXPECT_TRUE(ChunkHolds(*chunk, 0, data, 0, ChunkSize));
        }
        EXPECT_FALSE(second.Stopped);
        EXPECT_EQ(second.Delivered, 0u);
        ASSERT_GE(progress.Told.size(), 2u);
        EXPECT_EQ(source->BytesRead(), static_cast<std::int64_t>(written));
    }
}

// A read the hook cuts in the middle of a chunk is stopped, not a short last
// chunk. A descriptor handed over keeps its flags.
TEST(StreamSource, AStopInTheMiddleOfAChunkIsNoEnd)
{
    auto [readEnd, writeEnd] = Pipe();
    const auto data = PatternBytes(1000, 9);
    ASSERT_EQ(::write(writeEnd.Get(), data.data(), data.size()), 1000);
    TScriptedProgress progress([](const TRunProgressFacts& facts) { return facts.BytesRead == 0; });
    TRunControl control(&progress, 2);
    const auto source = AdoptSource(readEnd.Get(), "0", control.SourceWait());
    EXPECT_EQ(::fcntl(readEnd.Get(), F_GETFL) & O_NONBLOCK, 0);
    auto chunk = FilledChunk(0xEE);
    const TChunkRead read = source->Read(0, *chunk);
    EXPECT_TRUE(read.Stopped);
    EXPECT_EQ(progress.Told.back().BytesRead, 1000);
    EXPECT_TRUE(ChunkHolds(*chunk, 0, data, 0, 1000));
}

// What a hook is told of a regular file: the chunks it holds from the offset,
// a partial last one counted.
TEST(StreamSource, TellsTheChunksARegularFileHoldsFromTheOffset)
{
    const TTempFile temp(PatternBytes(2 * ChunkSize + 10, 2));
    TScriptedProgress progress([](const TRunProgressFacts&) { return true; });
    for (const auto& [offset, held] :
         {std::pair{"0", 3}, {"-1", 3}, {"2", 1}, {"3", 0}, {"2147483647", 0}}) {
        SCOPED_TRACE(offset);
        TRunControl control(&progress, 7);
        const auto source = OpenSource(temp.Name(), offset, control.SourceWait());
        const TRunProgressFacts facts = control.Facts(*source, 0);
        EXPECT_EQ(facts.ChunksHeld, held);
        EXPECT_EQ(facts.ChunksAsked, 7);
        auto chunk = FilledChunk(0xEE);
        const TChunkRead read = source->Read(0, *chunk);
        EXPECT_FALSE(read.Stopped);
        EXPECT_EQ(control.Facts(*source, 1).BytesRead, static_cast<std::int64_t>(read.Delivered));
    }
    // Regular files are never waited on, so the hook is not asked.
    EXPECT_TRUE(progress.Told.empty());
}

// A read that fails is no end of the stream: it gives the system's reason
// with the bytes it had delivered, and every read after it fails alike.
TEST(StreamSource, AFailedReadSaysWhyAndIsNoEnd)
{
    const auto data = PatternBytes(3 * ChunkSize, 15);
    const TTempFile temp(data);
    const TFd writeOnly(::open(temp.Name().c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_GE(writeOnly.Get(), 0);
    const test::TFailingSocket socket(
        std::vector<std::uint8_t>(data.begin(), data.begin() + ChunkSize + QuarterSize));
    ASSERT_GE(socket.ReadEnd(), 0);

    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TStreamSource>()> Open;
        std::size_t WholeChunks; // before the failure
        std::size_t DeliveredThen;
        int Error;
    };
    const TCase cases[] = {
        // A regular file, read at positions, handed over open for writing only.
        {"write-only", [&] { return AdoptSource(writeOnly.Get(), "0"); }, 0, 0, EBADF},
        // A file that says it is empty and fails at its first read.
        {"/proc/self/mem", [] { return OpenSource("/proc/self/mem", "0"); }, 0, 0, EIO},
        // A stream that fails after a chunk and a quarter.
        {"reset socket", [&] { return AdoptSource(socket.ReadEnd(), "0"); }, 1, QuarterSize,
         ECONNRESET},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto source = c.Open();
        // Through the queue, as a run reads: a failed pair of reads is left
        // to the single read, which reports it.
        TChunkQueue queue(*source, std::nullopt);
        for (std::size_t index = 0; index < c.WholeChunks; ++index) {
            const auto [chunk, read, place] = queue.Next(static_cast<std::int64_t>(index));
            EXPECT_EQ(read.Error, 0);
            EXPECT_EQ(read.Delivered, ChunkSize);
            EXPECT_TRUE(ChunkHolds(chunk, 0, data, index * ChunkSize, ChunkSize));
        }
        const auto failed = static_cast<std::int64_t>(c.WholeChunks);
        const TChunkRead read = queue.Next(failed).Read;
        EXPECT_EQ(read.Error, c.Error) << std::strerror(read.Error);
        EXPECT_EQ(read.Delivered, c.DeliveredThen);
        EXPECT_EQ(read.StreamOffset, failed * std::int64_t{ChunkSize});
        EXPECT_FALSE(read.Stopped);
        EXPECT_EQ(queue.Next(failed + 1).Read.Error, c.Error);
    }
}

} // namespace
} // namespace ravelin
