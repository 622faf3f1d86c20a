/*
 * Lays out test chunks byte by byte and writes byte buffers to files for tests. TChunkBuilder
 * collects record headers and payload bytes through chained calls. Bytes turns them into one
 * zero-filled buffer of ChunkSize: a two-byte little-endian count, two tag bytes, the headers from
 * RecordTableOffset, then the payload right after the last header. Build copies that buffer into a
 * TChunk. TTempFile puts given bytes in a file inside its own fresh folder and removes the folder
 * when destroyed, while Concat and PatternBytes make the byte runs the tests feed in.
 */
#include "ChunkBuilder.h"

#include "stream/RecordHeader.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace ravelin::test {

TChunkBuilder::TChunkBuilder() = default;

TChunkBuilder& TChunkBuilder::Record(std::uint32_t size, std::uint8_t subtype, std::uint8_t type,
                                     std::initializer_list<std::uint8_t> rest)
{
    const TRecordHeaderBytes encoded = EncodeRecordHeader(size, subtype, type);
    std::vector<std::uint8_t> header(encoded.begin(), encoded.end());
    // At most 12 bytes of `rest` overwrite the header from byte 4 on; header bytes past the end of
    // `rest` keep their encoded values, and any given bytes beyond 12 are dropped.
    std::copy_n(rest.begin(), std::min<std::size_t>(rest.size(), 12), header.begin() + 4);
    headers_.push_back(std::move(header));
    return *this;
}

TChunkBuilder& TChunkBuilder::RawRecord(std::span<const std::uint8_t> header)
{
    // Any other length is refused, so every table entry fills exactly the 16-byte step that Bytes
    // lays the headers at.
    if (header.size() != RecordHeaderSize)
        throw std::invalid_argument("a record header has 16 bytes");
    headers_.emplace_back(header.begin(), header.end());
    return *this;
}

TChunkBuilder& TChunkBuilder::Payload(std::span<const std::uint8_t> bytes)
{
    payload_.insert(payload_.end(), bytes.begin(), bytes.end());
    return *this;
}

TChunkBuilder& TChunkBuilder::Payload(std::initializer_list<std::uint8_t> bytes)
{
    return Payload(std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

TChunkBuilder& TChunkBuilder::Tag(std::uint8_t byte2, std::uint8_t byte3)
{
    tag2_ = byte2;
    tag3_ = byte3;
    return *this;
}

TChunkBuilder& TChunkBuilder::Count(std::uint16_t count)
{
    count_ = count;
    return *this;
}

std::vector<std::uint8_t> TChunkBuilder::Bytes() const
{
    std::vector<std::uint8_t> bytes(ChunkSize, 0);
    // count_ stays -1 unless Count was called, and then the real number of headers is written; an
    // explicit count is written as given even when it disagrees with the table.
    const auto count = count_ >= 0 ? static_cast<std::uint32_t>(count_)
                                   : static_cast<std::uint32_t>(headers_.size());
    // Little-endian: two headers give 02 00, and a count of 300 gives 2C 01.
    bytes[0] = static_cast<std::uint8_t>(count);
    bytes[1] = static_cast<std::uint8_t>(count >> 8);
    bytes[2] = tag2_;
    bytes[3] = tag3_;
    std::size_t at = RecordTableOffset;
    for (const auto& header : headers_) {
        // A header that would end past ChunkSize throws rather than being cut short.
        if (at + RecordHeaderSize > ChunkSize)
            throw std::length_error("record table does not fit the chunk");
        std::copy(header.begin(), header.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        at += RecordHeaderSize;
    }
    // The payload starts right after the last header with no gap, and every byte after it stays
    // zero.
    if (at + payload_.size() > ChunkSize)
        throw std::length_error("payloads do not fit the chunk");
    std::copy(payload_.begin(), payload_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

std::unique_ptr<TChunk> TChunkBuilder::Build() const
{
    auto chunk = std::make_unique<TChunk>();
    const auto bytes = Bytes();
    std::copy(bytes.begin(), bytes.end(), chunk->begin());
    return chunk;
}

TTempFile::TTempFile(std::span<const std::uint8_t> bytes, const std::string& name)
{
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder with access for its
    // owner only, so the pattern must end in exactly those six characters.
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelin-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;
    path_ = folder_ / name;
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Checked only after the write, so a failed open and a short write both end up here.
    if (!out)
        throw std::runtime_error("cannot write " + path_.string());
}

void TTempFile::ShareFolder() const
{
    using std::filesystem::perms;
    // Gives the folder mode 0755, so group and others may list and enter it; the file's own
    // permissions are left as they are.
    std::filesystem::permissions(folder_, perms::owner_all | perms::group_read | perms::group_exec |
                                              perms::others_read | perms::others_exec);
}
TTempFile::~TTempFile()
{
    std::error_code ignored;
    // Errors are swallowed so the destructor never throws; the file goes with its folder.
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::span<const std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (auto part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 31 + seed) % 251);
    return bytes;
}

} // namespace ravelin::test
