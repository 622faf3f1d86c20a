#include "generator/Ac3Frame.h"

#include "generator/MpegData.h"

#include <span>

namespace ravelin::generator {
namespace {

// CRC-16 with x^16 + x^15 + x^2 + 1, as AC-3 frames carry it.
constexpr std::uint32_t Ac3CrcPolynomial = 0x18005;

std::uint16_t Ac3Crc(std::span<const std::uint8_t> bytes)
{
    std::uint32_t crc = 0;
    for (const std::uint8_t byte : bytes) {
        crc ^= std::uint32_t{byte} << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? (crc << 1) ^ Ac3CrcPolynomial : crc << 1;
    }
    return static_cast<std::uint16_t>(crc);
}

} // namespace

std::vector<std::uint8_t> SilentAc3Frame(TRandom& random)
{
    TBitWriter bits;
    bits.Put(0x0B77, 16);
    bits.Put(0, 16);   // crc1, set below
    bits.Put(0, 2);    // 48 kHz
    bits.Put(0x1C, 6); // 384 kbit/s: 768 words
    bits.Put(8, 5);    // bsid
    bits.Put(0, 3);    // complete main service
    bits.Put(2, 3);    // acmod: left, right
    bits.Put(0, 2);    // Dolby Surround not indicated
    bits.Put(0, 1);    // no LFE
    bits.Put(31, 5);   // dialogue normalisation -31 dB
    bits.Put(0, 3);    // no compression word, language code, production information
    bits.Put(0, 1);    // not copyrighted
    bits.Put(1, 1);    // original
    bits.Put(0, 3);    // no time codes, no additional BSI
    for (int block = 0; block < 6; ++block) {
        const bool first = block == 0;
        bits.Put(0, 2); // long transforms
        bits.Put(3, 2); // dither (keeps zero bits from running into a start code)
        bits.Put(0, 1); // no dynamic range word
        bits.Put(first ? 0b10 : 0b0, first ? 2 : 1);    // coupling strategy: sent, not in use
        bits.Put(first ? 0b10000 : 0b0, first ? 5 : 1); // rematrixing: sent, all four bands off
        bits.Put(first ? 0b0101 : 0b0000, 4);           // exponent strategies: D15, or reuse
        if (first) {
            bits.Put(0, 6); // channel bandwidth code 0: 73 coefficients
            bits.Put(0, 6);
            for (int channel = 0; channel < 2; ++channel) {
                bits.Put(15, 4); // first exponent
                for (int group = 0; group < 24; ++group)
                    bits.Put(62, 7); // three zero exponent deltas
                bits.Put(0, 2);      // gain range
            }
            bits.Put(1, 1); // bit allocation parameters follow
            bits.Put(2, 2);
            bits.Put(1, 2);
            bits.Put(1, 2);
            bits.Put(2, 2);
            bits.Put(7, 3);
            bits.Put(1, 1); // SNR offsets follow: all zero, so no mantissa gets bits
            bits.Put(0, 6);
            for (int channel = 0; channel < 2; ++channel) {
                bits.Put(0, 4);
                bits.Put(4, 3);
            }
        } else {
            bits.Put(0, 2); // no new bit allocation or SNR offsets
        }
        bits.Put(0, 2); // no delta bit allocation, no skip field
    }
    // Auxiliary data from here on: ones, so the zeros above do not meet a
    // filler byte 01 as 00 00 01.
    bits.PadToByte(1);
    std::vector<std::uint8_t> frame = bits.Take();
    const std::size_t header = frame.size();
    frame.resize(Ac3FrameSize);
    random.FillNonZero(std::span(frame).subspan(header, Ac3FrameSize - 2 - header));

    // crc1 leads the bytes it closes: it is the CRC of the rest divided by
    // x^(8 * bytes after it + 16), done one x at a time (x is invertible
    // because the polynomial's constant term is 1).
    constexpr std::size_t FiveEighths = Ac3FrameSize / 2 + Ac3FrameSize / 8;
    std::uint32_t crc1 = Ac3Crc(std::span(frame).subspan(4, FiveEighths - 4));
    for (std::size_t i = 0; i < 8 * (FiveEighths - 4) + 16; ++i)
        crc1 = (crc1 & 1) ? (crc1 ^ Ac3CrcPolynomial) >> 1 : crc1 >> 1;
    frame[2] = static_cast<std::uint8_t>(crc1 >> 8);
    frame[3] = static_cast<std::uint8_t>(crc1);
    const std::uint16_t crc2 = Ac3Crc(std::span(frame).subspan(2, Ac3FrameSize - 4));
    frame[Ac3FrameSize - 2] = static_cast<std::uint8_t>(crc2 >> 8);
    frame[Ac3FrameSize - 1] = static_cast<std::uint8_t>(crc2);
    return frame;
}

} // namespace ravelin::generator
