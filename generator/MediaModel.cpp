#include "generator/MediaModel.h"

#include "generator/Ac3Frame.h"
#include "generator/MpegData.h"
#include "stream/PesHeader.h"
#include "stream/RecordHeader.h"
#include "stream/RecordTypes.h"

#include <algorithm>
#include <span>

namespace ravelin::generator {
namespace {

constexpr std::uint32_t GopLength = 15;
constexpr std::uint64_t MpegAudioFrameNs = 24'000'000; // 1152 samples at 48 kHz
constexpr std::uint64_t Ac3AudioFrameNs = 32'000'000;  // 1536 samples at 48 kHz
constexpr std::size_t MpegAudioFrameSize = 576;        // 192 kbit/s Layer II at 48 kHz

// NTSC pictures, 1001/30000 s apart.
constexpr std::uint64_t PictureTime(std::uint64_t picture) noexcept
{
    // Multiplying before dividing keeps each picture's time exact to the nanosecond: picture 1 is
    // at 33366666 ns and picture 3 at exactly 100100000 ns. Summing rounded steps would drift
    // instead.
    return picture * 100'100'000 / 3;
}

std::uint8_t OddParity(std::uint8_t character)
{
    // Bit 7 is set or cleared so that the byte has an odd number of ones. For example, 0x03
    // becomes 0x83, 0x01 stays 0x01, and 0x00 turns into the 0x80 of the null caption pair.
    int ones = 0;
    for (int i = 0; i < 7; ++i)
        ones += (character >> i) & 1;
    return static_cast<std::uint8_t>(ones % 2 == 0 ? character | 0x80 : character & 0x7F);
}

} // namespace

// The PES offset is held below PesStartSearch. The start time is a random 3600 to 7200 seconds,
// kept in nanoseconds.
TMediaModel::TMediaModel(const TStreamOptions& options, TRandom& random)
    : random_(random), audio_(options.Audio), early_(options.EarlySeries),
      pesOffset_(std::min<std::size_t>(options.PesOffset, PesStartSearch - 1)),
      start_(std::uint64_t{random.Range(3600, 7200)} * 1'000'000'000)
{
}

TUnit& TMediaModel::Front()
{
    while (units_.empty())
        AddNextEvent();
    return units_.front();
}

std::uint64_t TMediaModel::AudioFrameNs() const
{
    return audio_ == TAudioKind::Ac3 ? Ac3AudioFrameNs : MpegAudioFrameNs;
}

void TMediaModel::AddNextEvent()
{
    // Times are relative to start_, and a tie goes to the picture, so time 0 opens with picture 0.
    // With MPEG audio, picture 1 at 33366666 ns comes after audio frame 1 at 24000000 ns, so the
    // audio frame is added first.
    const std::uint64_t pictureAt = PictureTime(picture_);
    const std::uint64_t audioAt = audioFrame_ * AudioFrameNs();
    if (pictureAt <= audioAt)
        AddPicture(start_ + pictureAt);
    else
        AddAudioFrame(start_ + audioAt);
}

TUnit& TMediaModel::NewUnit(std::uint8_t type, std::uint8_t subtype, std::uint64_t time)
{
    // deque::emplace_back leaves references to existing units valid. AddPicture relies on this
    // when it keeps the sequence unit while adding the GOP unit.
    TUnit& unit = units_.emplace_back();
    unit.Type = type;
    unit.Subtype = subtype;
    unit.Time = time;
    return unit;
}

void TMediaModel::AddInline(std::uint8_t type, std::uint64_t time, std::uint8_t data0,
                            std::uint8_t data1)
{
    TUnit& unit = NewUnit(type, InlineSubtype, time);
    unit.Inline = true;
    unit.Data0 = data0;
    unit.Data1 = data1;
}

void TMediaModel::AddPesLead(std::vector<std::uint8_t>& to) const
{
    to.insert(to.end(), pesOffset_, 0xFF);
}

void TMediaModel::AddFiller(std::vector<std::uint8_t>& to, std::size_t count)
{
    const std::size_t at = to.size();
    to.resize(at + count);
    random_.FillNonZero(std::span(to).subspan(at));
}

void TMediaModel::AddPicture(std::uint64_t time)
{
    // position is taken before the count rises, so the %10 and %20 tests below see the one-based
    // number: the sixth picture (index 5) gets a data-services unit.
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
        AddPesLead(pes.Payload);
        AppendPesHeader(pes.Payload, FirstVideoStreamId, 0, pts, 7);
    }
    const auto withPes = [&](TUnit& unit) {
        if (early_)
            return;
        AddPesLead(unit.Payload);
        AppendPesHeader(unit.Payload, FirstVideoStreamId, 0, pts, 7);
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
    // Filler brings the body up to the size left, and a body already larger gets none. Only the
    // body may be cut across chunks.
    AddFiller(body.Payload, size - std::min(size, body.Payload.size()));
    body.Cuttable = true;
}

void TMediaModel::AddAudioFrame(std::uint64_t time)
{
    // The count rises after AddNextEvent has timed this frame from its old value.
    ++audioFrame_;
    const std::uint64_t pts = Pts90k(time);
    if (audio_ == TAudioKind::Mpeg) {
        // Stand-alone recorders: the PES header alone, then the frame.
        TUnit& pes = NewUnit(AudioType, AudioPesSubtype, time);
        AddPesLead(pes.Payload);
        // The PES length counts the bytes after itself: the two flag bytes, the header-data
        // length, 7 header-data bytes and the 576-byte frame, 586 in all. The AC-3 header below
        // has 5 header-data bytes, hence + 8, and the MPEG-1 header only its 5 PTS bytes, hence +
        // 5.
        AppendPesHeader(pes.Payload, FirstAudioStreamId, MpegAudioFrameSize + 10, pts, 7);
        TUnit& frame = NewUnit(AudioType, MpegDataSubtype, time);
        Append(frame.Payload, {0xFF, 0xFD, 0xA4, 0x04}); // Layer II, 192 kbit/s, 48 kHz
        AddFiller(frame.Payload, MpegAudioFrameSize - 4);
        frame.Cuttable = true;
    } else if (audio_ == TAudioKind::DirecTvMpeg) {
        // The PES header and the frame in one record.
        TUnit& frame = NewUnit(AudioType, AudioPesSubtype, time);
        AddPesLead(frame.Payload);
        AppendMpeg1PesHeader(frame.Payload, FirstAudioStreamId, MpegAudioFrameSize + 5, pts);
        Append(frame.Payload, {0xFF, 0xFD, 0xA4, 0x04}); // Layer II, 192 kbit/s, 48 kHz
        AddFiller(frame.Payload, MpegAudioFrameSize - 4);
        frame.Cuttable = true;
    } else {
        TUnit& frame = NewUnit(AudioType, Ac3Subtype, time);
        AddPesLead(frame.Payload);
        AppendPesHeader(frame.Payload, PrivateStream1Id, Ac3FrameSize + 8, pts, 5);
        // SilentAc3Frame draws from the same random source, so it advances the sequence that later
        // units see.
        Append(frame.Payload, SilentAc3Frame(random_));
        frame.Cuttable = true;
    }
}

} // namespace ravelin::generator
