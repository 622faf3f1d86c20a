#include "fuzz/StreamInputs.h"

#include "stream/Chunk.h"

#include <string>

namespace ravelin::fuzz {

TDisplaySettings DisplayRunSettings(const TDisplayRunHeader& header)
{
    static constexpr std::array<const char*, 16> SizeExpressions{
        "*", "<16", ">0",           "0",  "$10",  "<-1", ">1000", "abc",
        "<", "12 ", "<00000000016", " 7", "0x10", ">-1", "",      "<12x"};
    static constexpr std::array<const char*, 4> Offsets{"0", "-1", "1", "2"};

    TDisplaySettings settings;
    settings.ShowAudio = !(header[0] & 1);
    settings.ShowVideo = !(header[0] & 2);
    settings.ShowOther = !(header[0] & 4);
    settings.LineBreaks = !(header[0] & 8);
    settings.SizeExpression = SizeExpressions[header[0] >> 4];
    settings.OffsetText = Offsets[header[1] & 3];
    settings.CountText = std::to_string(7 - ((header[1] >> 2) & 7));
    return settings;
}

TRecordLineFrame RecordLineFrame(std::span<const std::uint8_t, RecordLineHeaderSize> header)
{
    const auto word = [&](std::size_t at) {
        return header[at] | std::uint32_t{header[at + 1]} << 8 |
               std::uint32_t{header[at + 2]} << 16 | std::uint32_t{header[at + 3]} << 24;
    };
    return {static_cast<std::int32_t>(word(0)), ChunkSize - word(4) % (ChunkSize + 1)};
}

std::vector<std::uint8_t> Framed(std::span<const std::uint8_t> header,
                                 std::span<const std::uint8_t> stream)
{
    std::vector<std::uint8_t> input(header.begin(), header.end());
    input.insert(input.end(), stream.begin(), stream.end());
    return input;
}

} // namespace ravelin::fuzz
