#include "generator/MasterChunk.h"

#include "generator/ByteOrder.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace ravelin::generator {
namespace {

constexpr std::size_t MasterBitmapSize = 2;

} // namespace

void BuildMasterChunk(std::span<std::uint8_t, ChunkSize> chunk, std::uint64_t partChunks,
                      std::span<const TChunkFacts> media)
{
    std::fill(chunk.begin(), chunk.end(), std::uint8_t{0});
    PutBigEndian(chunk, 0, 0xF5467ABD, 4);
    PutBigEndian(chunk, 4, 0x00000002, 4);
    PutBigEndian(chunk, 8, ChunkSize, 4);
    PutBigEndian(chunk, 12, partChunks, 3);
    PutBigEndian(chunk, 20, MasterBitmapSize, 4);
    // One entry per 16 chunks of the part, counted from the master chunk:
    // the time of the group's first media record, and a bitmap whose bit i
    // (bit i % 8 of byte i / 8) marks chunk 16 * entry + i as holding a
    // sequence header.
    const std::uint64_t bitsPerEntry = 8 * MasterBitmapSize;
    const std::uint64_t entries = (partChunks + bitsPerEntry - 1) / bitsPerEntry;
    PutBigEndian(chunk, 28, entries * (8 + MasterBitmapSize), 4);
    std::size_t at = 32;
    for (std::uint64_t entry = 0; entry < entries; ++entry) {
        std::optional<std::uint64_t> time;
        for (std::uint64_t bit = 0; bit < bitsPerEntry; ++bit) {
            const std::uint64_t partChunk = entry * bitsPerEntry + bit;
            if (partChunk == 0 || partChunk > media.size())
                continue;
            const TChunkFacts& facts = media[partChunk - 1];
            if (!time)
                time = facts.FirstTime;
            if (facts.SequenceHeader)
                chunk[at + 8 + bit / 8] |= static_cast<std::uint8_t>(1 << (bit % 8));
        }
        PutBigEndian(chunk, at, time.value_or(0), 8);
        at += 8 + MasterBitmapSize;
    }
}

} // namespace ravelin::generator
