#pragma once

#include "stream/FileDescriptor.h"
#include "stream/PageFetch.h"
#include "stream/StreamSource.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ravelin {

// What a run of reads delivered, and the system's error number when one
// failed.
using TFill = TFetched;

// A regular file, read at positions: any chunk of the run, in any order,
// with at most two reads, and two whole chunks with one. A recording still
// being written grows, so at the end known so far the file's length is asked
// again.
class TPositionedSource final : public TStreamSource {
public:
    // base: where the stream starts in the file; length: the file's bytes
    // from there.
    TPositionedSource(TFileDescriptor fd, std::int64_t base, std::int64_t length) noexcept
        : fd_(std::move(fd)), base_(base), length_(length), fileHigh_(base + length)
    {
    }
    // A .tmf archive (the file's bytes from base on, `length` of them, open
    // with one): the stream its parts hold, read where its headers put them,
    // positions counted from base. Its members are read at once, one header
    // each, and it does not grow.
    // With a wait, it is asked now and then while the headers are read, and
    // a stop ends the reading: every read of the source is then stopped too.
    static std::unique_ptr<TPositionedSource> OpenArchive(TFileDescriptor fd, std::int64_t base,
                                                          std::int64_t length, TSourceWait* wait);

    TChunkRead Read(std::int64_t index, TChunk& chunk) override;
    std::optional<std::array<TChunkRead, 2>> ReadTwoWhole(std::int64_t index, TChunk& first,
                                                          TChunk& second) override;
    TChunkRead ReadTable(std::int64_t index, TChunk& chunk) override;
    bool ReadsTablesAlone() const noexcept override { return true; }
    void SetTableReads(std::size_t depth, TFetchKind kind) noexcept override
    {
        tableDepth_ = depth;
        tableFetch_ = kind;
    }
    std::optional<std::int64_t> ChunksHeld() const override;
    std::optional<std::int64_t> StreamLength() const override { return length_; }
    const TStreamMap* Map() const noexcept override { return archive_ ? &map_ : nullptr; }
    const TArchiveContents* Archive() const noexcept override
    {
        return archive_ ? &*archive_ : nullptr;
    }

private:
    std::optional<TChunkRead> Refused(std::int64_t index) const noexcept;
    std::optional<TChunkRead::TShrink> AtTheEnd(std::int64_t wanted);
    TFill ReadRepeated(std::int64_t index, TChunk& chunk) noexcept;
    // Starts the first-page reads of the chunks from queued_ up to `end`.
    void QueueTables(std::int64_t end);
    // Brings chunk `index`'s first page into `into`, from its read in
    // flight where there is one.
    TFill TakeFirstPage(std::int64_t index, std::int64_t wanted, std::span<std::uint8_t> into);
    void DrainTables();
    // The file's size now, and whether it is less than it was.
    std::optional<TChunkRead::TShrink> Shrinking(std::int64_t streamEnd);
    // Fills `into` from stream position `at` on.
    TFill ReadStream(std::int64_t at, std::span<std::uint8_t> into) noexcept;

    TFileDescriptor fd_;
    std::int64_t base_;
    std::int64_t length_; // of the stream
    // The longest the file was known to be, opened or read: a read that
    // ends before it finds the file shrank.
    std::int64_t fileHigh_;
    int error_ = 0;        // the first failed read's
    int headerError_ = 0;  // an archive's failed header read
    bool stopped_ = false; // the reading of an archive's headers was stopped

    // Reads of record tables in flight (ReadTable): a page each, in slots
    // by chunk index.
    static constexpr std::size_t TablePage = 4096;
    struct alignas(TablePage) TTablePage {
        std::array<std::uint8_t, TablePage> Bytes{};
        std::int64_t Index = -1; // the chunk whose page it holds or awaits
        std::size_t Length = 0;
        bool InFlight = false; // read by the fetch, not yet taken
    };
    // A page for each read in flight: 256 KiB for the 64 of a walk alone.
    std::size_t tableDepth_ = TableReadsInFlight;
    TFetchKind tableFetch_ = TFetchKind::Uring;
    std::vector<TTablePage> pages_;
    // Declared after the pages it reads into, so that it goes first.
    std::unique_ptr<TPageFetch> fetch_;
    std::int64_t queued_ = 0; // the next chunk whose page is to be read
    std::optional<TArchiveContents> archive_;
    TStreamMap map_; // an archive's
};

} // namespace ravelin
