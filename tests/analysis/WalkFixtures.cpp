/*
 * Builds the walks and byte streams that the quick-walk tests compare. TTold keeps each chunk,
 * record and problem a walk reports as a tuple of its facts, so two walks can be compared entry by
 * entry. Walked walks a file by name through WalkRecording. WalkedCut puts bytes in a memory file,
 * opens it, truncates it and only then walks it, telling both a summary collector and the TTold.
 * StreamDamagedAt and QuickWalkStreams generate the streams: generator options, every adversarial
 * kind, and one stream with damage made by hand.
 */
#include "tests/analysis/WalkFixtures.h"

#include "analysis/StreamSummary.h"
#include "generator/AdversarialStreams.h"
#include "generator/StreamGenerator.h"
#include "run/RunStream.h"
#include "tests/support/ChunkBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

namespace ravelin::test {

void TTold::ChunkFound(const TChunkFacts& chunk)
{
    Chunks.emplace_back(chunk.Number, chunk.FileOffset, chunk.Delivered, chunk.RecordCount,
                        chunk.Records, chunk.Zero, chunk.Master);
}

void TTold::RecordFound(const TRecordFacts& record)
{
    Records.emplace_back(record.ChunkNumber, record.Index, record.HeaderOffset, record.Cursor,
                         record.TimestampNs);
}

void TTold::ProblemFound(const TProblem& problem)
{
    // Problems that only payloads show are dropped unless the observer was made with
    // withPesHeaders, which the fixtures below set only for TWalkReads::Tables.
    if (OnlyPayloadsShow(problem.Kind) && !withPesHeaders_)
        return;
    Problems.emplace_back(std::string(Problem(problem.Kind).Name), problem.Chunk,
                          problem.FileOffset, problem.Index, problem.HeaderOffset, problem.Detail);
}

TWalked Walked(const std::string& fileName, TWalkReads reads, const std::string& offset,
               TTableReadsAsked tables)
{
    TWalked walked{TTold(reads == TWalkReads::Tables), {}};
    // A descriptor of -1 and no count: the file is opened by its name and walked to its end.
    TWalkRequest request{fileName, -1, offset, std::nullopt, reads};
    request.TableFetch = tables.Fetch;
    request.TableDepth = tables.Depth;
    walked.Walk = WalkRecording(request, walked.Told, nullptr);
    return walked;
}

TWalked WalkedCut(const TBytes& bytes, std::int64_t cutTo, TWalkReads reads,
                  TTableReadsAsked tables)
{
    TWalked walked{TTold(reads == TWalkReads::Tables), {}};
    const int fd = ::memfd_create("cut.ty", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    {
        // The stream is opened before the ftruncate below, so it holds the length of the whole
        // byte vector; truncating first would let the walk see the short length instead of meeting
        // the cut as it reads.
        TRunStream::TOpened opened = TRunStream::Open({"cut.ty", fd}, "0", nullptr, std::nullopt);
        EXPECT_TRUE(opened.Stream);
        EXPECT_EQ(::ftruncate(fd, cutTo), 0);
        if (opened.Stream) {
            TRunStream& stream = *opened.Stream;
            stream.SetTableReads(tables.Depth, tables.Fetch);
            TSummaryCollector summary;
            TStreamObservers observers;
            observers.Add(summary);
            observers.Add(walked.Told);
            // With no count the walk runs to wherever reads stop, and both the summary and the
            // TTold see every event.
            walked.Walk.End = WalkStream(stream, std::nullopt, observers, reads);
            walked.Walk.Summary = summary.Summary();
            // The summary's TablesOnly is taken from how the walk ended, so it matches End.
            walked.Walk.Summary.TablesOnly = walked.Walk.End.TablesOnly;
            walked.Walk.ChunksHeld = stream.ChunksHeld();
        }
    }
    ::close(fd);
    return walked;
}

TBytes StreamDamagedAt(std::uint64_t seed, int mediaChunks, std::size_t damaged)
{
    TStreamOptions options;
    options.Seed = seed;
    options.MediaChunks = mediaChunks;
    TBytes bytes = GenerateStream(options);
    // Overwrites the first 8 bytes of chunk `damaged` with 0xEE; for damaged 2 that is bytes
    // 2*ChunkSize through 2*ChunkSize+7. The chunk must lie inside the generated stream.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(damaged * ChunkSize), 8, 0xEE);
    return bytes;
}

std::vector<std::pair<std::string, TBytes>> QuickWalkStreams()
{
    std::vector<std::pair<std::string, TBytes>> streams;
    // Each named stream uses seed 12 and 9 media chunks, with the one option that `change` sets.
    const auto with = [&](const std::string& name, auto change) {
        TStreamOptions options;
        options.Seed = 12;
        options.MediaChunks = 9;
        change(options);
        streams.emplace_back(name, GenerateStream(options));
    };
    with("later series", [](TStreamOptions&) {});
    with("early series", [](TStreamOptions& o) { o.EarlySeries = true; });
    with("8-bit counts", [](TStreamOptions& o) { o.EightBitCounts = true; });
    with("AC-3", [](TStreamOptions& o) { o.Audio = TAudioKind::Ac3; });
    with("DirecTV MPEG", [](TStreamOptions& o) { o.Audio = TAudioKind::DirecTvMpeg; });
    with("no master", [](TStreamOptions& o) { o.MasterChunk = false; });
    with("cut", [](TStreamOptions& o) { o.TrailingPartialBytes = 3000; });
    with("cut in the first page", [](TStreamOptions& o) { o.TrailingPartialBytes = 700; });
    with("Series 3", [](TStreamOptions& o) { o.Series3 = true; });
    with("PES headers 3 bytes in", [](TStreamOptions& o) { o.PesOffset = 3; });
    for (const TAdversarialKind kind : AdversarialKinds)
        streams.emplace_back(std::string(AdversarialKindName(kind)),
                             GenerateAdversarialStream(kind, 5));
    // Damage of every kind a table shows: a zero chunk, a zero chunk but
    // for its last byte, an overwritten table, a master chunk out of place,
    // a table of more records than one page holds.
    TStreamOptions options;
    options.Seed = 13;
    options.MediaChunks = 9;
    TBytes damaged = GenerateStream(options);
    // Chunk 2 becomes wholly zero.
    std::fill_n(damaged.begin() + 2 * ChunkSize, ChunkSize, 0);
    std::fill_n(damaged.begin() + 3 * ChunkSize, ChunkSize, 0);
    // Chunk 3 is zero but for its last byte, at 4*ChunkSize-1, which is set to 1.
    damaged[4 * ChunkSize - 1] = 1;
    // Chunk 4 keeps its body but its first 4 bytes are overwritten.
    std::fill_n(damaged.begin() + 4 * ChunkSize, 4, 0xEE);
    // Chunk 0 is copied over chunk 6, putting a master chunk out of place.
    std::copy_n(damaged.begin(), ChunkSize, damaged.begin() + 6 * ChunkSize);
    TChunkBuilder many;
    for (int i = 0; i < 600; ++i)
        many.Record(i % 7 == 0 ? 0 : 4, 3, i % 5 == 0 ? 0x77 : 0xC0);
    const TBytes manyChunk = many.Tag(0x10, 0x80).Bytes();
    // Chunk 8 is replaced by a table of 600 records, more than one page holds.
    std::copy(manyChunk.begin(), manyChunk.end(), damaged.begin() + 8 * ChunkSize);
    streams.emplace_back("damaged", damaged);
    return streams;
}

} // namespace ravelin::test
