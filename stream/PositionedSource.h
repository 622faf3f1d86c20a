#pragma once

#include "stream/FileDescriptor.h"
#include "stream/PageFetch.h"
#include "stream/StreamSource.h"
#include "stream/TableReads.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ravelin {

// A regular file, read at positions: any chunk of the run, in any order,
// with at most two reads, and two whole chunks with one. A recording still
// being written grows, so at the end known so far the file's length is asked
// again.
class TPositionedSource final : public TStreamSource {
public:
    // base: where the stream starts in the file; length: the file's bytes
    // from there. With a wait, it is asked between the slices of a wait for
    // a table's read, and a stop ends the read (TChunkRead::Stopped).
    TPositionedSource(TFileDescriptor fd, std::int64_t base, std::int64_t length,
                      TSourceWait* wait = nullptr) noexcept;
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
    std::optional<TFetchKind> TableFetch() const noexcept override
    {
        return tables_ ? std::optional(tables_->Kind()) : std::nullopt;
    }
    std::optional<std::int64_t> ChunksHeld() const override;
    std::optional<std::int64_t> StreamLength() const override { return length_; }
    const TStreamMap* Map() const noexcept override { return archive_ ? &map_ : nullptr; }
    const TArchiveContents* Archive() const noexcept override
    {
        return archive_ ? &*archive_ : nullptr;
    }

private:
    // What reading a chunk's record table brought: the bytes, and the
    // system's error number when a read failed. EndedAt: where in the
    // stream a read with no error met the file's end first.
    struct TTableFill {
        std::size_t Loaded = 0;
        int Error = 0;
        std::optional<std::int64_t> EndedAt;
        bool Stopped = false;
    };

    std::optional<TChunkRead> Refused(std::int64_t index) const noexcept;
    std::optional<TChunkRead::TShrink> AtTheEnd(std::int64_t wanted);
    TFetched ReadRepeated(std::int64_t index, TChunk& chunk) noexcept;
    // The table reads, begun at the first ReadTable.
    TTableReads& Tables();
    std::optional<TTableReads::TPlace> PageOf(std::int64_t index) const noexcept;
    TTableFill ReadTableBytes(std::int64_t index, std::span<std::uint8_t> into,
                              std::size_t expected);
    // Whether the file no longer holds chunk `next`: its first page, read
    // ahead, came back empty. None when a stop ended the wait for it.
    std::optional<bool> ChunkMissing(std::int64_t next);
    // The file's size now, and whether it is less than it was. readEnd:
    // where in the stream a read met the file's end, when one did.
    std::optional<TChunkRead::TShrink> Shrinking(std::optional<std::int64_t> readEnd);
    // Fills `into` from stream position `at` on.
    TFetched ReadStream(std::int64_t at, std::span<std::uint8_t> into) noexcept;

    TFileDescriptor fd_;
    std::int64_t base_;
    std::int64_t length_; // of the stream, as far as the file is known to reach
    // The longest the file was known to be, opened or read: a read that
    // ends before it finds the file shrank.
    std::int64_t fileHigh_;
    TSourceWait* wait_;
    int error_ = 0;        // the first failed read's
    int headerError_ = 0;  // an archive's failed header read
    bool stopped_ = false; // the reading of an archive's headers was stopped
    // How the file shrank, once a read or its length said so.
    std::optional<TChunkRead::TShrink> shrink_;

    std::size_t tableDepth_ = TableReadsInFlight;
    TFetchKind tableFetch_ = TFetchKind::Uring;
    std::int64_t tableIndex_ = 0; // the chunk whose table is being read
    TKeepWaiting keepWaiting_;    // what a wait for a table's read asks
    std::unique_ptr<TTableReads> tables_;
    std::optional<TArchiveContents> archive_;
    TStreamMap map_; // an archive's
};

} // namespace ravelin
