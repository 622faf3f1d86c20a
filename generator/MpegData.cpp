#include "generator/MpegData.h"

namespace ravelin::generator {

void Append(std::vector<std::uint8_t>& to, std::initializer_list<std::uint8_t> bytes)
{
    to.insert(to.end(), bytes);
}

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

namespace {

// The five bytes of a PTS: 0010, bits 32-30 and a marker, then bits 29-15
// and 14-0, each behind a marker.
void AppendPts(std::vector<std::uint8_t>& to, std::uint64_t pts)
{
    Append(to, {static_cast<std::uint8_t>(0x21 | ((pts >> 29) & 0x0E)),
                static_cast<std::uint8_t>(pts >> 22),
                static_cast<std::uint8_t>(0x01 | ((pts >> 14) & 0xFE)),
                static_cast<std::uint8_t>(pts >> 7),
                static_cast<std::uint8_t>(0x01 | ((pts << 1) & 0xFE))});
}

} // namespace

void AppendPesHeader(std::vector<std::uint8_t>& to, std::uint8_t streamId, std::uint16_t length,
                     std::uint64_t pts, std::uint8_t headerDataLength)
{
    Append(to, {0x00, 0x00, 0x01, streamId, static_cast<std::uint8_t>(length >> 8),
                static_cast<std::uint8_t>(length), 0x81, 0x80, headerDataLength});
    AppendPts(to, pts);
    for (int i = 5; i < headerDataLength; ++i)
        to.push_back(0xFF);
}

void AppendMpeg1PesHeader(std::vector<std::uint8_t>& to, std::uint8_t streamId,
                          std::uint16_t length, std::uint64_t pts)
{
    Append(to, {0x00, 0x00, 0x01, streamId, static_cast<std::uint8_t>(length >> 8),
                static_cast<std::uint8_t>(length)});
    AppendPts(to, pts);
}

std::vector<std::uint8_t> SequenceHeader()
{
    TBitWriter bits;
    bits.Put(0x000001B3, 32);
    bits.Put(720, 12);
    bits.Put(480, 12);
    bits.Put(2, 4);      // aspect ratio 4:3
    bits.Put(4, 4);      // frame rate 30000/1001
    bits.Put(15000, 18); // bit rate in units of 400 bit/s
    bits.Put(1, 1);      // marker
    bits.Put(112, 10);   // VBV buffer size
    bits.Put(0, 3);      // not constrained, default quantiser matrices
    bits.Put(0x000001B5, 32);
    bits.Put(1, 4);    // sequence extension
    bits.Put(0x48, 8); // main profile, main level
    bits.Put(0, 1);    // interlaced
    bits.Put(1, 2);    // 4:2:0
    bits.Put(0, 16);   // size and bit-rate extensions
    bits.Put(1, 1);    // marker
    bits.Put(0, 16);   // VBV extension, low delay, frame-rate extension
    return bits.Take();
}

std::vector<std::uint8_t> GopHeader(std::uint64_t nanoseconds)
{
    const std::uint64_t seconds = nanoseconds / 1'000'000'000;
    TBitWriter bits;
    bits.Put(0x000001B8, 32);
    bits.Put(0, 1); // no drop-frame time code
    bits.Put(static_cast<std::uint32_t>(seconds / 3600 % 24), 5);
    bits.Put(static_cast<std::uint32_t>(seconds / 60 % 60), 6);
    bits.Put(1, 1); // marker
    bits.Put(static_cast<std::uint32_t>(seconds % 60), 6);
    bits.Put(0, 6); // pictures
    bits.Put(0, 1); // open GOP
    bits.Put(0, 1); // not broken
    bits.Put(0, 5);
    return bits.Take();
}

std::vector<std::uint8_t> PictureHeader(std::uint32_t temporalReference, std::uint32_t codingType)
{
    TBitWriter bits;
    bits.Put(0x00000100, 32);
    bits.Put(temporalReference, 10);
    bits.Put(codingType, 3);
    bits.Put(0xFFFF, 16); // VBV delay unused
    if (codingType >= 2)
        bits.Put(0x7, 4); // forward: not full-pel, f_code 7 as MPEG-2 requires
    if (codingType == 3)
        bits.Put(0x7, 4);
    bits.Put(0, 1); // no extra information
    bits.PadToByte();
    bits.Put(0x000001B5, 32);
    bits.Put(8, 4); // picture coding extension
    const std::uint32_t forward = codingType >= 2 ? 0x22 : 0xFF;
    const std::uint32_t backward = codingType == 3 ? 0x22 : 0xFF;
    bits.Put(forward, 8);
    bits.Put(backward, 8);
    bits.Put(0, 2); // intra DC precision 8 bits
    bits.Put(3, 2); // frame picture
    bits.Put(1, 1); // top field first
    bits.Put(0, 6); // field DCT, no concealment, linear q, MPEG-1 VLC, zigzag, no repeat
    bits.Put(0, 1); // chroma 4:2:0 type
    bits.Put(0, 1); // interlaced frame
    bits.Put(0, 1); // no composite display information
    bits.PadToByte();
    return bits.Take();
}

} // namespace ravelin::generator
