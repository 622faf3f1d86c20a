#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ravelin::generator {

// MPEG and AC-3 fields are bit strings, written high bit first.
class TBitWriter {
public:
    void Put(std::uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ % 8 == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (used_ % 8));
            ++used_;
        }
    }
    void PadToByte(std::uint32_t bit = 0)
    {
        while (used_ % 8 != 0)
            Put(bit, 1);
    }
    std::vector<std::uint8_t> Take()
    {
        used_ = 0;
        return std::exchange(bytes_, {});
    }

private:
    std::vector<std::uint8_t> bytes_;
    int used_ = 0;
};

void Append(std::vector<std::uint8_t>& to, std::initializer_list<std::uint8_t> bytes);
void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes);

// A PES timestamp: 90 kHz ticks, 33 bits.
constexpr std::uint64_t Pts90k(std::uint64_t nanoseconds) noexcept
{
    return (nanoseconds * 9 / 100'000) & ((std::uint64_t{1} << 33) - 1);
}

// PES header: start code, length, flags 81 80 (PTS only), header data length,
// the PTS in its five marker-bit bytes, and stuffing.
// The MPEG-1 form: start code, length, then the PTS in its five bytes at
// once, no flags.
void AppendMpeg1PesHeader(std::vector<std::uint8_t>& to, std::uint8_t streamId,
                          std::uint16_t length, std::uint64_t pts);

void AppendPesHeader(std::vector<std::uint8_t>& to, std::uint8_t streamId, std::uint16_t length,
                     std::uint64_t pts, std::uint8_t headerDataLength);

// 720x480, 4:3, 29.97 Hz, 6 Mbit/s, followed by the MPEG-2 sequence
// extension for main profile at main level, 4:2:0.
std::vector<std::uint8_t> SequenceHeader();

// A GOP header whose time code is the given time in whole seconds.
std::vector<std::uint8_t> GopHeader(std::uint64_t nanoseconds);

// Picture header and picture coding extension; codingType 1 = I, 2 = P, 3 = B.
std::vector<std::uint8_t> PictureHeader(std::uint32_t temporalReference, std::uint32_t codingType);

} // namespace ravelin::generator
