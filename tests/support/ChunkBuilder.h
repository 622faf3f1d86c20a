#pragma once

#include "stream/Chunk.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ravelin::test {

// Builds one chunk by hand: records are added in table order, and the payload
// of each audio or video record is laid behind the table in the same order.
class TChunkBuilder {
public:
    TChunkBuilder();

    // A header of the given size, subtype and type; bytes 4-15 from `rest`.
    TChunkBuilder& Record(std::uint32_t size, std::uint8_t subtype, std::uint8_t type,
                          std::initializer_list<std::uint8_t> rest = {});
    // A header given as its 16 raw bytes.
    TChunkBuilder& RawRecord(std::span<const std::uint8_t> header);
    // Bytes appended to the payload area.
    TChunkBuilder& Payload(std::span<const std::uint8_t> bytes);
    TChunkBuilder& Payload(std::initializer_list<std::uint8_t> bytes);
    // Bytes 2 and 3 of the chunk.
    TChunkBuilder& Tag(std::uint8_t byte2, std::uint8_t byte3);
    // Overrides the record count written to bytes 0 and 1.
    TChunkBuilder& Count(std::uint16_t count);

    std::unique_ptr<TChunk> Build() const;
    std::vector<std::uint8_t> Bytes() const;

private:
    std::vector<std::vector<std::uint8_t>> headers_;
    std::vector<std::uint8_t> payload_;
    std::uint8_t tag2_ = 0;
    std::uint8_t tag3_ = 0;
    int count_ = -1;
};

// A file in a fresh temporary folder, removed with the object.
class TTempFile {
public:
    explicit TTempFile(std::span<const std::uint8_t> bytes, const std::string& name = "stream.ty");
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile();

    const std::filesystem::path& Path() const noexcept { return path_; }
    std::string Name() const { return path_.string(); }
    // Lets every user pass and list the folder, which is made its owner's
    // alone: for a program run as TUser::Unprivileged (RunTool.h).
    void ShareFolder() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

// Chunks laid back to back.
std::vector<std::uint8_t> Concat(std::initializer_list<std::span<const std::uint8_t>> parts);

// Bytes where byte i is (i * 31 + seed) mod 251: distinct from their
// neighbours and from chunk to chunk, so a misplaced byte shows.
std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint32_t seed);

} // namespace ravelin::test
