/*
 * Builds the example record chunk with TChunkBuilder, with CountingUp supplying the payload runs.
 */
#include "ExampleChunk.h"

#include "tests/support/ChunkBuilder.h"

#include <numeric>

namespace ravelin::test {

std::vector<std::uint8_t> CountingUp(std::uint8_t from, std::uint8_t to)
{
    // Expects from <= to; for example, 0x10..0x21 gives 18 bytes, the video record's size.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(to - from + 1));
    std::iota(bytes.begin(), bytes.end(), from);
    return bytes;
}

std::vector<std::uint8_t> ExampleRecordsChunk()
{
    return TChunkBuilder()
        .Tag(0x11, 0x22)
        .Record(18, 3, 0xE0)
        .Record(12, 3, 0xC0, {0xAA, 0xBB, 0xCC, 0xDD})
        .Payload(CountingUp(0x10, 0x21))
        .Payload(CountingUp(0x40, 0x4B))
        .Payload(CountingUp(0x80, 0x87))
        .Bytes();
}

} // namespace ravelin::test
