#include "tools/StreamGenerator.h"

#include "stream/RecordHeader.h"

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace ravelin {

std::uint64_t TRandom::Next() noexcept
{
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t TRandom::Below(std::uint64_t bound) noexcept
{
    // The lowest 2^64 mod bound values would make small results likelier.
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t value = Next();
        if (value >= threshold)
            return value % bound;
    }
}

std::uint32_t TRandom::Range(std::uint32_t low, std::uint32_t high) noexcept
{
    return low + static_cast<std::uint32_t>(Below(std::uint64_t{high} - low + 1));
}

void TRandom::FillNonZero(std::span<std::uint8_t> bytes) noexcept
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 8 == 0)
            bits = Next();
        const auto byte = static_cast<std::uint8_t>(bits >> (8 * (i % 8)));
        bytes[i] = byte != 0 ? byte : 0x5A;
    }
}

namespace {

void PutBigEndian(std::span<std::uint8_t> to, std::size_t at, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        to[at + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
}

} // namespace

TRecordHeaderBytes EncodeRecordHeader(std::uint32_t size, std::uint8_t subtype, std::uint8_t type,
                                      std::uint64_t timestamp) noexcept
{
    TRecordHeaderBytes header{};
    header[0] = static_cast<std::uint8_t>(size >> 12); // size bits 19-12
    header[1] = static_cast<std::uint8_t>(size >> 4);  // size bits 11-4
    header[2] =
        static_cast<std::uint8_t>(((size & 0x0F) << 4) | (subtype & 0x0F)); // size 3-0, subtype
    header[3] = type;
    PutBigEndian(header, 8, timestamp, 8);
    return header;
}

TRecordHeaderBytes EncodeInlineRecordHeader(std::uint8_t type, std::uint8_t subtype,
                                            std::uint8_t data0, std::uint8_t data1,
                                            std::uint64_t timestamp) noexcept
{
    TRecordHeaderBytes header{};
    header[0] = static_cast<std::uint8_t>(0x80 | (data0 >> 4));
    header[1] = static_cast<std::uint8_t>((data0 << 4) | (data1 >> 4));
    header[2] = static_cast<std::uint8_t>((data1 << 4) | (subtype & 0x0F));
    header[3] = type;
    PutBigEndian(header, 8, timestamp, 8);
    return header;
}

namespace {

constexpr std::uint8_t CaptionType = 0x01;
constexpr std::uint8_t ExtendedDataType = 0x02;
constexpr std::uint8_t DataServicesType = 0x03;
constexpr std::uint8_t OtherDataType = 0x05;
constexpr std::uint8_t InlineSubtype = 0x0E;

constexpr std::uint8_t ContinuedSubtype = 0x2; // audio and video
constexpr std::uint8_t VideoPesSubtype = 0x6;
constexpr std::uint8_t SequenceSubtype = 0x7;
constexpr std::uint8_t IPictureSubtype = 0x8;
constexpr std::uint8_t PPictureSubtype = 0xA;
constexpr std::uint8_t BPictureSubtype = 0xB;
constexpr std::uint8_t GopSubtype = 0xC;
constexpr std::uint8_t MpegPesSubtype = 0x3;
constexpr std::uint8_t MpegDataSubtype = 0x4;
constexpr std::uint8_t Ac3Subtype = 0x9;

constexpr std::size_t MinRecords = 70;
constexpr std::size_t MaxRecords = 180;
// A cut payload leaves at least this much in the chunk, so that a cut record
// still holds the whole PES header it may start with.
constexpr std::size_t MinPiece = 32;
// The largest record that is never cut: the sequence header behind its PES
// header (16 + 12 + 10 bytes).
constexpr std::size_t LargestWholeRecord = 38;

constexpr std::uint32_t GopLength = 15;
constexpr std::uint64_t MpegAudioFrameNs = 24'000'000; // 1152 samples at 48 kHz
constexpr std::uint64_t Ac3AudioFrameNs = 32'000'000;  // 1536 samples at 48 kHz
constexpr std::size_t MpegAudioFrameSize = 576;        // 192 kbit/s Layer II at 48 kHz
constexpr std::size_t Ac3FrameSize = 1536;             // 384 kbit/s at 48 kHz

// NTSC pictures, 1001/30000 s apart.
constexpr std::uint64_t PictureTime(std::uint64_t picture) noexcept
{
    return picture * 100'100'000 / 3;
}

constexpr std::uint64_t Pts90k(std::uint64_t nanoseconds) noexcept
{
    return (nanoseconds * 9 / 100'000) & ((std::uint64_t{1} << 33) - 1);
}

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

void Append(std::vector<std::uint8_t>& to, std::initializer_list<std::uint8_t> bytes)
{
    to.insert(to.end(), bytes);
}

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// PES header: start code, length, flags 81 80 (PTS only), header data length,
// the PTS in its five marker-bit bytes, and stuffing.
void AppendPesHeader(std::vector<std::uint8_t>& to, std::uint8_t streamId, std::uint16_t length,
                     std::uint64_t pts, std::uint8_t headerDataLength)
{
    Append(to, {0x00, 0x00, 0x01, streamId, static_cast<std::uint8_t>(length >> 8),
                static_cast<std::uint8_t>(length), 0x81, 0x80, headerDataLength});
    Append(to, {static_cast<std::uint8_t>(0x21 | ((pts >> 29) & 0x0E)),
                static_cast<std::uint8_t>(pts >> 22),
                static_cast<std::uint8_t>(0x01 | ((pts >> 14) & 0xFE)),
                static_cast<std::uint8_t>(pts >> 7),
                static_cast<std::uint8_t>(0x01 | ((pts << 1) & 0xFE))});
    for (int i = 5; i < headerDataLength; ++i)
        to.push_back(0xFF);
}

// 720x480, 4:3, 29.97 Hz, 6 Mbit/s, followed by the MPEG-2 sequence
// extension for main profile at main level, 4:2:0.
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

// Picture header and picture coding extension; codingType 1 = I, 2 = P, 3 = B.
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

// A 384 kbit/s stereo AC-3 frame of silence: the first block sends flat
// exponents and a zero SNR offset, which leaves every mantissa without bits;
// the other five blocks reuse it. The rest is auxiliary data (filler). crc1
// closes the first 5/8 of the frame, crc2 the whole.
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

// One record as the stream model produces it, before it is fitted into a
// chunk; a cut one goes on as continued data (subtype 2).
struct TUnit {
    std::uint8_t Type = 0;
    std::uint8_t Subtype = 0;
    std::uint64_t Time = 0;
    bool Inline = false;
    std::uint8_t Data0 = 0;
    std::uint8_t Data1 = 0;
    bool Cuttable = false;
    std::vector<std::uint8_t> Payload;
    std::size_t Taken = 0;
};

std::uint8_t OddParity(std::uint8_t character)
{
    int ones = 0;
    for (int i = 0; i < 7; ++i)
        ones += (character >> i) & 1;
    return static_cast<std::uint8_t>(ones % 2 == 0 ? character | 0x80 : character & 0x7F);
}

// Pictures and audio frames in time order, turned into records.
class TMediaModel {
public:
    TMediaModel(const TStreamOptions& options, TRandom& random)
        : random_(random), audio_(options.Audio), early_(options.EarlySeries),
          start_(std::uint64_t{random.Range(3600, 7200)} * 1'000'000'000)
    {
    }

    TUnit& Front()
    {
        while (units_.empty())
            AddNextEvent();
        return units_.front();
    }
    void Pop() { units_.pop_front(); }

private:
    std::uint64_t AudioFrameNs() const
    {
        return audio_ == TAudioKind::Mpeg ? MpegAudioFrameNs : Ac3AudioFrameNs;
    }

    void AddNextEvent()
    {
        const std::uint64_t pictureAt = PictureTime(picture_);
        const std::uint64_t audioAt = audioFrame_ * AudioFrameNs();
        if (pictureAt <= audioAt)
            AddPicture(start_ + pictureAt);
        else
            AddAudioFrame(start_ + audioAt);
    }

    TUnit& NewUnit(std::uint8_t type, std::uint8_t subtype, std::uint64_t time)
    {
        TUnit& unit = units_.emplace_back();
        unit.Type = type;
        unit.Subtype = subtype;
        unit.Time = time;
        return unit;
    }

    void AddInline(std::uint8_t type, std::uint64_t time, std::uint8_t data0, std::uint8_t data1)
    {
        TUnit& unit = NewUnit(type, InlineSubtype, time);
        unit.Inline = true;
        unit.Data0 = data0;
        unit.Data1 = data1;
    }

    void AddFiller(std::vector<std::uint8_t>& to, std::size_t count)
    {
        const std::size_t at = to.size();
        to.resize(at + count);
        random_.FillNonZero(std::span(to).subspan(at));
    }

    void AddPicture(std::uint64_t time)
    {
        const std::uint32_t position = static_cast<std::uint32_t>(picture_ % GopLength);
        ++picture_;
        // Coded order I P B B P B B ...
        const std::uint32_t codingType = position == 0 ? 1 : position % 3 == 1 ? 2 : 3;
        const std::uint64_t pts = Pts90k(time);

        // Line 21 captions, mostly the null pair 80 80.
        // (Each draw is a statement of its own: the order in which function
        // arguments are evaluated differs between compilers.)
        if (random_.Below(4) == 0) {
            const auto first = OddParity(static_cast<std::uint8_t>(random_.Range(0x20, 0x7E)));
            const auto second = OddParity(static_cast<std::uint8_t>(random_.Range(0x20, 0x7E)));
            AddInline(CaptionType, time, first, second);
        } else {
            AddInline(CaptionType, time, 0x80, 0x80);
        }
        if (position == 7)
            AddInline(ExtendedDataType, time, OddParity(0x01), OddParity(0x03));
        if (picture_ % 10 == 6)
            NewUnit(DataServicesType, 0, time);
        if (picture_ % 20 == 14)
            NewUnit(OtherDataType, 0, time);

        std::size_t size = codingType == 1   ? random_.Range(40'000, 60'000)
                           : codingType == 2 ? random_.Range(14'000, 24'000)
                                             : random_.Range(6'000, 11'000);
        if (early_) {
            TUnit& pes = NewUnit(VideoType, VideoPesSubtype, time);
            AppendPesHeader(pes.Payload, 0xE0, 0, pts, 7);
        }
        const auto withPes = [&](TUnit& unit) {
            if (!early_)
                AppendPesHeader(unit.Payload, 0xE0, 0, pts, 7);
        };
        std::uint8_t pictureSubtype = codingType == 2 ? PPictureSubtype : BPictureSubtype;
        if (codingType == 1) {
            TUnit& sequence = NewUnit(VideoType, SequenceSubtype, time);
            withPes(sequence);
            Append(sequence.Payload, SequenceHeader());
            TUnit& gop = NewUnit(VideoType, GopSubtype, time);
            Append(gop.Payload, GopHeader(time));
            size -= std::min(size, sequence.Payload.size() + gop.Payload.size());
            pictureSubtype = IPictureSubtype;
        }
        TUnit& body = NewUnit(VideoType, pictureSubtype, time);
        if (codingType != 1)
            withPes(body);
        Append(body.Payload, PictureHeader(position, codingType));
        AddFiller(body.Payload, size - std::min(size, body.Payload.size()));
        body.Cuttable = true;
    }

    void AddAudioFrame(std::uint64_t time)
    {
        ++audioFrame_;
        const std::uint64_t pts = Pts90k(time);
        if (audio_ == TAudioKind::Mpeg) {
            // Stand-alone recorders: the PES header alone, then the frame.
            TUnit& pes = NewUnit(AudioType, MpegPesSubtype, time);
            AppendPesHeader(pes.Payload, 0xC0, MpegAudioFrameSize + 10, pts, 7);
            TUnit& frame = NewUnit(AudioType, MpegDataSubtype, time);
            Append(frame.Payload, {0xFF, 0xFD, 0xA4, 0x04}); // Layer II, 192 kbit/s, 48 kHz
            AddFiller(frame.Payload, MpegAudioFrameSize - 4);
            frame.Cuttable = true;
        } else {
            TUnit& frame = NewUnit(AudioType, Ac3Subtype, time);
            AppendPesHeader(frame.Payload, 0xBD, Ac3FrameSize + 8, pts, 5);
            Append(frame.Payload, SilentAc3Frame(random_));
            frame.Cuttable = true;
        }
    }

    TRandom& random_;
    TAudioKind audio_;
    bool early_;
    std::uint64_t start_;
    std::uint64_t picture_ = 0;
    std::uint64_t audioFrame_ = 0;
    std::deque<TUnit> units_;
};

// What a master chunk records of each media chunk of its part.
struct TChunkFacts {
    bool SequenceHeader = false;
    std::uint64_t FirstTime = 0;
};

// Fills media chunks from the model, 70 to 180 records each.
class TMediaChunker {
public:
    TMediaChunker(const TStreamOptions& options, TRandom& random)
        : random_(random), model_(options, random)
    {
    }

    TChunkFacts Next(std::span<std::uint8_t, ChunkSize> chunk)
    {
        // Picture data is cut into records of up to this many bytes.
        const std::size_t pieceLimit = random_.Range(1100, 4000);
        headers_.clear();
        payload_.clear();
        std::optional<std::size_t> sequenceRecord;
        TChunkFacts facts;

        while (headers_.size() < MaxRecords) {
            TUnit& unit = model_.Front();
            const std::size_t count = headers_.size() + 1;
            const std::size_t used = RecordTableOffset + RecordHeaderSize * count + payload_.size();
            if (used > ChunkSize)
                break;
            const std::size_t room = ChunkSize - used;
            const std::size_t left = unit.Payload.size() - unit.Taken;
            std::size_t piece = left;
            if (unit.Cuttable) {
                if (unit.Type == VideoType)
                    piece = std::min<std::size_t>(
                        piece, random_.Range(static_cast<std::uint32_t>(pieceLimit / 2),
                                             static_cast<std::uint32_t>(pieceLimit)));
                // Keep room for the records still needed to reach 70, each no
                // larger than the largest record that is never cut.
                const std::size_t needed = count < MinRecords ? MinRecords - count : 0;
                const std::size_t keep = needed * (RecordHeaderSize + LargestWholeRecord);
                piece = std::min(piece, room > keep ? room - keep : 0);
                if (piece < left && piece < MinPiece)
                    break;
            } else if (left > room) {
                break;
            }

            if (unit.Inline) {
                headers_.push_back(EncodeInlineRecordHeader(unit.Type, unit.Subtype, unit.Data0,
                                                            unit.Data1, unit.Time));
            } else {
                const std::uint8_t subtype = unit.Taken == 0 ? unit.Subtype : ContinuedSubtype;
                headers_.push_back(EncodeRecordHeader(static_cast<std::uint32_t>(piece), subtype,
                                                      unit.Type, unit.Time));
                if (unit.Type == VideoType && subtype == SequenceSubtype && !sequenceRecord)
                    sequenceRecord = headers_.size() - 1;
            }
            if (headers_.size() == 1)
                facts.FirstTime = unit.Time;
            payload_.insert(payload_.end(),
                            unit.Payload.begin() + static_cast<std::ptrdiff_t>(unit.Taken),
                            unit.Payload.begin() + static_cast<std::ptrdiff_t>(unit.Taken + piece));
            unit.Taken += piece;
            if (unit.Taken == unit.Payload.size())
                model_.Pop();
        }

        std::fill(chunk.begin(), chunk.end(), std::uint8_t{0});
        const std::size_t count = headers_.size();
        chunk[0] = static_cast<std::uint8_t>(count);
        chunk[1] = static_cast<std::uint8_t>(count >> 8);
        // Bit 7 of byte 3 says bytes 0-1 are a 16-bit count; with it, bytes
        // 2-3 name the record that holds the sequence header.
        const std::size_t tag = sequenceRecord ? 0x8000 | *sequenceRecord : 0xFFFF;
        chunk[2] = static_cast<std::uint8_t>(tag);
        chunk[3] = static_cast<std::uint8_t>(tag >> 8);
        auto at = chunk.begin() + RecordTableOffset;
        for (const auto& header : headers_)
            at = std::copy(header.begin(), header.end(), at);
        std::copy(payload_.begin(), payload_.end(), at);
        facts.SequenceHeader = sequenceRecord.has_value();
        return facts;
    }

private:
    TRandom& random_;
    TMediaModel model_;
    std::vector<TRecordHeaderBytes> headers_;
    std::vector<std::uint8_t> payload_;
};

constexpr std::size_t MasterBitmapSize = 2;

// The master chunk of a part of partChunks chunks (itself included); media
// holds the facts of the part's media chunks in order.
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

std::uint64_t MediaChunkCount(const TStreamOptions& options) noexcept
{
    return options.MediaChunks > 0 ? static_cast<std::uint64_t>(options.MediaChunks) : 0;
}

std::size_t PartialBytes(const TStreamOptions& options) noexcept
{
    return std::min(options.TrailingPartialBytes, ChunkSize - 1);
}

std::uint64_t WholeChunkCount(const TStreamOptions& options) noexcept
{
    const std::uint64_t media = MediaChunkCount(options);
    if (!options.MasterChunk)
        return media;
    const std::uint64_t mediaPerPart = ChunksPerPart - 1;
    const std::uint64_t parts =
        std::max<std::uint64_t>(1, (media + mediaPerPart - 1) / mediaPerPart);
    return media + parts;
}

} // namespace

std::uint64_t StreamLength(const TStreamOptions& options) noexcept
{
    return WholeChunkCount(options) * ChunkSize + PartialBytes(options);
}

void GenerateStreamChunks(const TStreamOptions& options, const TChunkSink& sink)
{
    TRandom random(options.Seed);
    TMediaChunker chunker(options, random);
    const auto buffer = std::make_unique<TChunk>();
    const std::span<std::uint8_t, ChunkSize> chunk(*buffer);
    const std::uint64_t whole = WholeChunkCount(options);
    const std::size_t partial = PartialBytes(options);

    std::vector<TChunkFacts> part;
    std::uint64_t partStart = 0;
    bool partOpen = false;
    const auto closePart = [&](std::uint64_t end, std::size_t bytes) {
        BuildMasterChunk(chunk, std::max<std::uint64_t>(1, end - partStart), part);
        sink(partStart, chunk.first(bytes));
        partOpen = false;
    };

    const std::uint64_t slots = whole + (partial > 0 ? 1 : 0);
    for (std::uint64_t number = 0; number < slots; ++number) {
        const bool last = number == whole;
        if (options.MasterChunk && number % ChunksPerPart == 0) {
            if (partOpen)
                closePart(number, ChunkSize);
            part.clear();
            partStart = number;
            partOpen = true;
            if (last) // the file ends inside this part's master chunk
                closePart(number, partial);
            continue;
        }
        const TChunkFacts facts = chunker.Next(chunk);
        if (last) {
            // A cut chunk is not a chunk of its part: the master chunk leaves it out.
            sink(number, chunk.first(partial));
        } else {
            part.push_back(facts);
            sink(number, chunk.first(ChunkSize));
        }
    }
    if (partOpen)
        closePart(whole, ChunkSize);
}

std::vector<std::uint8_t> GenerateStream(const TStreamOptions& options)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(StreamLength(options)));
    GenerateStreamChunks(options, [&](std::uint64_t number, std::span<const std::uint8_t> chunk) {
        std::copy(chunk.begin(), chunk.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(number * ChunkSize));
    });
    return bytes;
}

bool WriteStream(const TStreamOptions& options, std::ostream& out)
{
    // A master chunk comes after its part: its place is held by zeros, as not
    // every stream can seek past its end.
    const std::vector<char> zeros(ChunkSize, 0);
    std::uint64_t end = 0;
    GenerateStreamChunks(options, [&](std::uint64_t number, std::span<const std::uint8_t> chunk) {
        const std::uint64_t at = number * ChunkSize;
        if (at > end) {
            out.seekp(static_cast<std::streamoff>(end));
            while (end < at) {
                const std::uint64_t count = std::min<std::uint64_t>(ChunkSize, at - end);
                out.write(zeros.data(), static_cast<std::streamsize>(count));
                end += count;
            }
        }
        out.seekp(static_cast<std::streamoff>(at));
        out.write(reinterpret_cast<const char*>(chunk.data()),
                  static_cast<std::streamsize>(chunk.size()));
        end = std::max<std::uint64_t>(end, at + chunk.size());
    });
    out.flush();
    return static_cast<bool>(out);
}

// ---------------------------------------------------------------------------
// Adversarial streams

namespace {

// One hand-made chunk: headers at their table slots, then bytes anywhere.
class TRawChunk {
public:
    TRawChunk() : bytes_(ChunkSize, 0) {}

    void SetCount(std::uint32_t count, std::uint16_t tag = 0xFFFF)
    {
        bytes_[0] = static_cast<std::uint8_t>(count);
        bytes_[1] = static_cast<std::uint8_t>(count >> 8);
        bytes_[2] = static_cast<std::uint8_t>(tag);
        bytes_[3] = static_cast<std::uint8_t>(tag >> 8);
    }
    void SetHeader(std::size_t index, const TRecordHeaderBytes& header)
    {
        std::copy(header.begin(), header.end(),
                  bytes_.begin() +
                      static_cast<std::ptrdiff_t>(RecordTableOffset + RecordHeaderSize * index));
    }
    std::span<std::uint8_t> From(std::size_t offset) { return std::span(bytes_).subspan(offset); }
    std::span<std::uint8_t> Range(std::size_t offset, std::size_t count)
    {
        return std::span(bytes_).subspan(offset, count);
    }
    void AppendTo(std::vector<std::uint8_t>& stream) const
    {
        // resize + copy rather than insert: GCC 12 at -O3 warns falsely
        // (-Wstringop-overflow) on the inlined insert of an empty vector.
        const std::size_t at = stream.size();
        stream.resize(at + bytes_.size());
        std::copy(bytes_.begin(), bytes_.end(), stream.begin() + static_cast<std::ptrdiff_t>(at));
    }

private:
    std::vector<std::uint8_t> bytes_;
};

std::size_t PayloadStart(std::size_t count)
{
    return RecordTableOffset + RecordHeaderSize * count;
}

std::vector<std::uint8_t> EmptyTableStream(TRandom& random)
{
    TRawChunk chunk;
    random.FillNonZero(chunk.From(0));
    chunk.SetCount(0);
    std::vector<std::uint8_t> stream;
    chunk.AppendTo(stream);
    return stream;
}

std::vector<std::uint8_t> FullTableStream(TRandom& random)
{
    TRawChunk chunk;
    chunk.SetCount(MaxRecordCount);
    for (std::size_t i = 0; i < MaxRecordCount; ++i) {
        const std::uint64_t time = std::uint64_t{i} * 1'000'000;
        switch (i % 6) {
        case 0:
            chunk.SetHeader(i,
                            EncodeRecordHeader(i == 0 ? 12 : 0, ContinuedSubtype, VideoType, time));
            break;
        case 1: chunk.SetHeader(i, EncodeRecordHeader(0, MpegDataSubtype, AudioType, time)); break;
        case 2:
            chunk.SetHeader(i,
                            EncodeInlineRecordHeader(CaptionType, InlineSubtype, 0x80, 0x80, time));
            break;
        case 3: chunk.SetHeader(i, EncodeRecordHeader(0, BPictureSubtype, VideoType, time)); break;
        case 4: chunk.SetHeader(i, EncodeRecordHeader(0, MpegPesSubtype, AudioType, time)); break;
        default: chunk.SetHeader(i, EncodeRecordHeader(0, 0, DataServicesType, time)); break;
        }
    }
    // The 12 bytes behind the table: the one payload.
    random.FillNonZero(chunk.From(PayloadStart(MaxRecordCount)));
    std::vector<std::uint8_t> stream;
    chunk.AppendTo(stream);
    return stream;
}

std::vector<std::uint8_t> OversizeTableStream(TRandom& random)
{
    std::vector<std::uint8_t> stream(ChunkSize);
    const std::array<TChunkFacts, 2> media{};
    BuildMasterChunk(std::span<std::uint8_t, ChunkSize>(stream.data(), ChunkSize), 3, media);

    // 8192 records: the first 8191 headers fit and look real, the last would
    // need 4 bytes past the chunk.
    TRawChunk first;
    random.FillNonZero(first.From(0));
    first.SetCount(MaxRecordCount + 1);
    static constexpr std::array<std::uint8_t, 4> Types{VideoType, AudioType, CaptionType,
                                                       DataServicesType};
    for (std::size_t i = 0; i < MaxRecordCount; ++i) {
        const std::uint32_t size = random.Range(0, 2000);
        const auto subtype = static_cast<std::uint8_t>(random.Below(16));
        const std::uint8_t type = Types[random.Below(Types.size())];
        first.SetHeader(i, EncodeRecordHeader(size, subtype, type, i));
    }
    first.AppendTo(stream);

    TRawChunk largest;
    random.FillNonZero(largest.From(0));
    largest.SetCount(0xFFFF);
    largest.AppendTo(stream);
    return stream;
}

// Payload bytes that count up, so a window shifted by one byte shows.
void FillCounting(std::span<std::uint8_t> bytes, std::uint64_t seed)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i + seed) % 255 + 1);
}

std::vector<std::uint8_t> ShortSizesStream(std::uint64_t seed)
{
    TRawChunk chunk;
    constexpr std::size_t Largest = 16;
    constexpr std::size_t Count = 3 * (Largest + 1);
    chunk.SetCount(Count);
    std::size_t index = 0;
    std::size_t payload = 0;
    for (std::uint32_t size = 0; size <= Largest; ++size) {
        chunk.SetHeader(index++, EncodeRecordHeader(size, ContinuedSubtype, VideoType));
        chunk.SetHeader(index++, EncodeRecordHeader(size, MpegDataSubtype, AudioType));
        // Not located: its size must not move the cursor.
        chunk.SetHeader(index++, EncodeRecordHeader(size, 0, DataServicesType));
        payload += 2 * size;
    }
    FillCounting(chunk.Range(PayloadStart(Count), payload), seed);
    std::vector<std::uint8_t> stream;
    chunk.AppendTo(stream);
    return stream;
}

std::vector<std::uint8_t> RunawaySizesStream(TRandom& random)
{
    TRawChunk chunk;
    constexpr std::size_t Count = 7;
    constexpr std::uint32_t Largest = 0xFFFFF;
    chunk.SetCount(Count);
    // The first payload ends 8 bytes before the chunk does, so the next
    // record's window runs over the end.
    const auto first = static_cast<std::uint32_t>(ChunkSize - 8 - PayloadStart(Count));
    chunk.SetHeader(0, EncodeRecordHeader(first, ContinuedSubtype, VideoType));
    chunk.SetHeader(1, EncodeRecordHeader(Largest, MpegDataSubtype, AudioType));
    chunk.SetHeader(2, EncodeRecordHeader(Largest, 0, CaptionType)); // FF FF F0 01: not located
    chunk.SetHeader(3, EncodeRecordHeader(Largest, ContinuedSubtype, VideoType));
    chunk.SetHeader(4, EncodeRecordHeader(16, MpegDataSubtype, AudioType));
    chunk.SetHeader(5, EncodeRecordHeader(Largest, SequenceSubtype, VideoType));
    chunk.SetHeader(6, EncodeRecordHeader(5, MpegPesSubtype, AudioType));
    random.FillNonZero(chunk.From(PayloadStart(Count)));
    std::vector<std::uint8_t> stream;
    chunk.AppendTo(stream);
    return stream;
}

std::vector<std::uint8_t> EveryTypeStream(TRandom& random)
{
    std::vector<std::uint8_t> stream;
    constexpr std::uint32_t LocatedSize = 16;

    // Type byte i with subtype i % 16; sizes of other records are not
    // located, so they may be anything.
    TRawChunk types;
    types.SetCount(256);
    for (std::uint32_t type = 0; type < 256; ++type) {
        const auto byte = static_cast<std::uint8_t>(type);
        const std::uint32_t size = IsAudioOrVideo(byte) ? LocatedSize : type;
        types.SetHeader(type, EncodeRecordHeader(size, byte & 0x0F, byte));
    }
    random.FillNonZero(types.Range(PayloadStart(256), 2 * LocatedSize));
    types.AppendTo(stream);

    // Every subtype of audio, then of video.
    TRawChunk subtypes;
    subtypes.SetCount(32);
    std::size_t payload = 0;
    for (std::uint32_t i = 0; i < 32; ++i) {
        const std::uint32_t size = LocatedSize + i % 16;
        subtypes.SetHeader(i, EncodeRecordHeader(size, static_cast<std::uint8_t>(i % 16),
                                                 i < 16 ? AudioType : VideoType));
        payload += size;
    }
    random.FillNonZero(subtypes.Range(PayloadStart(32), payload));
    subtypes.AppendTo(stream);
    return stream;
}

// Ten whole headers and seven bytes of the eleventh.
constexpr std::size_t CutInTableBytes = RecordTableOffset + 10 * RecordHeaderSize + 7;
// 200,000 bytes in all: well behind any table of 180 records.
constexpr std::size_t CutInPayloadBytes = 200'000 - ChunkSize;

std::vector<std::uint8_t> CutStream(std::uint64_t seed, std::size_t partialBytes)
{
    TStreamOptions options;
    options.Seed = seed;
    options.MediaChunks = 1;
    options.MasterChunk = false;
    options.TrailingPartialBytes = partialBytes;
    return GenerateStream(options);
}

struct TKindName {
    TAdversarialKind Kind;
    std::string_view Name;
};

constexpr std::array<TKindName, AdversarialKinds.size()> KindNames{{
    {TAdversarialKind::EmptyTable, "empty-table"},
    {TAdversarialKind::FullTable, "full-table"},
    {TAdversarialKind::OversizeTable, "oversize-table"},
    {TAdversarialKind::ShortSizes, "short-sizes"},
    {TAdversarialKind::RunawaySizes, "runaway-sizes"},
    {TAdversarialKind::EveryType, "every-type"},
    {TAdversarialKind::CutInTable, "cut-in-table"},
    {TAdversarialKind::CutInPayload, "cut-in-payload"},
}};

} // namespace

std::string_view AdversarialKindName(TAdversarialKind kind) noexcept
{
    for (const auto& entry : KindNames)
        if (entry.Kind == kind)
            return entry.Name;
    return {};
}

std::optional<TAdversarialKind> ParseAdversarialKind(std::string_view name) noexcept
{
    for (const auto& entry : KindNames)
        if (entry.Name == name)
            return entry.Kind;
    return std::nullopt;
}

std::vector<std::uint8_t> GenerateAdversarialStream(TAdversarialKind kind, std::uint64_t seed)
{
    TRandom random(seed);
    switch (kind) {
    case TAdversarialKind::EmptyTable: return EmptyTableStream(random);
    case TAdversarialKind::FullTable: return FullTableStream(random);
    case TAdversarialKind::OversizeTable: return OversizeTableStream(random);
    case TAdversarialKind::ShortSizes: return ShortSizesStream(seed);
    case TAdversarialKind::RunawaySizes: return RunawaySizesStream(random);
    case TAdversarialKind::EveryType: return EveryTypeStream(random);
    case TAdversarialKind::CutInTable: return CutStream(seed, CutInTableBytes);
    case TAdversarialKind::CutInPayload: return CutStream(seed, CutInPayloadBytes);
    }
    return {};
}

} // namespace ravelin
