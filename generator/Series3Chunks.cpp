/*
 * Fills chunk buffers in the Series 3 layout: a master chunk holding a chunk count, then chunks
 * that each hold a single transport-type record whose fragments are 200 to 600 filler packets.
 */
#include "generator/Series3Chunks.h"

#include "generator/ByteOrder.h"

#include <algorithm>
#include <cstddef>

namespace ravelin::generator {
namespace {

constexpr std::size_t PacketSize = 188;
constexpr std::uint32_t TransportType = 1;

} // namespace

void BuildSeries3Master(std::span<std::uint8_t, ChunkSize> chunk, std::uint64_t chunks)
{
    std::fill(chunk.begin(), chunk.end(), std::uint8_t{0});
    PutBigEndian(chunk, 0, 0xF5467ABD, 4);
    PutBigEndian(chunk, 4, 3, 4);
    // For 5 chunks the count below is 4 + 256 = 260; for 0 it is 4.
    PutBigEndian(chunk, 8, ChunkSize, 4);
    // A chunk count whose excess over 4 is a multiple of 256, as such
    // masters hold.
    PutBigEndian(chunk, 12, 4 + 256 * ((chunks + 255) / 256), 4);
}

void BuildSeries3Chunk(std::span<std::uint8_t, ChunkSize> chunk, TRandom& random)
{
    std::fill(chunk.begin(), chunk.end(), std::uint8_t{0});
    const std::size_t packets = random.Range(200, 600);
    // The fragment pairs start at byte 8, and the packets begin right after them, so 200 packets
    // put the first packet at 1608.
    const std::size_t table = 8 + 8 * packets;
    // The record word holds all the packet bytes above the 12 type bits: 200 packets give 37600
    // shifted left by 12, or 1.
    PutBigEndian(chunk, 0, (packets * PacketSize) << 12 | TransportType, 4);
    PutBigEndian(chunk, 4, packets, 4);
    for (std::size_t i = 0; i < packets; ++i) {
        const std::size_t at = table + i * PacketSize;
        PutBigEndian(chunk, 8 + 8 * i, at, 4);
        PutBigEndian(chunk, 12 + 8 * i, PacketSize, 4);
        chunk[at] = 0x47; // sync byte
        random.FillNonZero(chunk.subspan(at + 1, PacketSize - 1));
    }
}

} // namespace ravelin::generator
