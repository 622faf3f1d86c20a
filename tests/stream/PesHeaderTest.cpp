#include "stream/PesHeader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace ravelin {
namespace {

using TBytes = std::vector<std::uint8_t>;

// A PES header as the MPEG systems layer lays it out: start code, stream id,
// length, flags, PTS/DTS flags, header data length, then the five PTS bytes
// (worked out by hand from the bit layout in PesHeader.h).
TBytes Pes(std::uint8_t streamId, std::uint8_t ptsFlags, std::initializer_list<std::uint8_t> pts)
{
    TBytes bytes{0x00, 0x00, 0x01, streamId, 0x00, 0x00, 0x81, ptsFlags, 0x05};
    bytes.insert(bytes.end(), pts);
    return bytes;
}

// The MPEG-1 form DirecTV recorders write for MPEG audio: start code, stream
// id, length, and the five PTS bytes at once.
TBytes Mpeg1Pes(std::uint8_t streamId, std::initializer_list<std::uint8_t> pts)
{
    TBytes bytes{0x00, 0x00, 0x01, streamId, 0x02, 0x4A};
    bytes.insert(bytes.end(), pts);
    return bytes;
}

TEST(PesHeader, DecodesThePts)
{
    struct TCase {
        std::string Name;
        TBytes Bytes;
        std::optional<std::uint64_t> Pts;
    };
    const std::initializer_list<std::uint8_t> pts123456789 = {0x29, 0x8D, 0x15, 0xCF, 0x13};
    const std::vector<TCase> cases = {
        {"PTS only (10)", Pes(0xE0, 0x80, pts123456789), 0x123456789},
        {"PTS and DTS (11)", Pes(0xE0, 0xC0, {0x39, 0x8D, 0x15, 0xCF, 0x13}), 0x123456789},
        {"every PTS bit set", Pes(0xC0, 0x80, {0x2F, 0xFF, 0xFF, 0xFF, 0xFF}), 0x1FFFFFFFF},
        {"PTS 0", Pes(0xC0, 0x80, {0x21, 0x00, 0x01, 0x00, 0x01}), 0},
        {"one hour", Pes(0xE0, 0x80, {0x21, 0x4D, 0x3F, 0xB2, 0x01}), 324'000'000},
        // The marker bits are not part of the value, whatever they hold.
        {"markers clear", Pes(0xE0, 0x80, {0x28, 0x8D, 0x14, 0xCF, 0x12}), 0x123456789},
        {"no PTS (00)", Pes(0xE0, 0x00, pts123456789), std::nullopt},
        {"DTS alone (01, forbidden)", Pes(0xE0, 0x40, pts123456789), std::nullopt},
        // Stream ids at the edges of the audio and video ranges.
        {"id BF", Pes(0xBF, 0x80, pts123456789), std::nullopt},
        {"id C0", Pes(0xC0, 0x80, pts123456789), 0x123456789},
        {"id DF", Pes(0xDF, 0x80, pts123456789), 0x123456789},
        {"id E0", Pes(0xE0, 0x80, pts123456789), 0x123456789},
        {"id EF", Pes(0xEF, 0x80, pts123456789), 0x123456789},
        {"id F0", Pes(0xF0, 0x80, pts123456789), std::nullopt},
        // AC-3 on DirecTV recorders.
        {"private stream 1 (BD)", Pes(0xBD, 0x80, pts123456789), 0x123456789},
        {"id BE", Pes(0xBE, 0x80, pts123456789), std::nullopt},
        // The MPEG-1 form: the PTS at byte 6, marked 0010 (0011 with a DTS).
        {"MPEG-1 form", Mpeg1Pes(0xC0, pts123456789), 0x123456789},
        {"MPEG-1 form, PTS and DTS", Mpeg1Pes(0xC0, {0x39, 0x8D, 0x15, 0xCF, 0x13}), 0x123456789},
        {"MPEG-1 form, no PTS mark", Mpeg1Pes(0xC0, {0x09, 0x8D, 0x15, 0xCF, 0x13}), std::nullopt},
        {"start code 00 00 02",
         [&] {
             auto bytes = Pes(0xE0, 0x80, pts123456789);
             bytes[2] = 0x02;
             return bytes;
         }(),
         std::nullopt},
        {"no bytes", {}, std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DecodePesPts(c.Bytes), c.Pts);
        // More bytes behind the header change nothing.
        auto longer = c.Bytes;
        longer.insert(longer.end(), {0xFF, 0xFF, 0x00, 0x00, 0x01});
        EXPECT_EQ(DecodePesPts(longer), c.Pts);
    }
    // Which form was read.
    EXPECT_EQ(ReadPesTimestamp(Pes(0xBD, 0x80, pts123456789))->Form, TPesForm::Mpeg2);
    EXPECT_EQ(ReadPesTimestamp(Mpeg1Pes(0xC0, pts123456789))->Form, TPesForm::Mpeg1);
}

// The header must lie whole in the bytes given (the delivered chunk): one
// byte short of the last PTS byte is no PTS.
TEST(PesHeader, HeaderCutAtTheChunkEndHasNoPts)
{
    for (const TBytes& whole : {Pes(0xE0, 0x80, {0x29, 0x8D, 0x15, 0xCF, 0x13}),
                                Mpeg1Pes(0xC0, {0x29, 0x8D, 0x15, 0xCF, 0x13})}) {
        SCOPED_TRACE(whole.size());
        for (std::size_t size = 0; size < whole.size(); ++size)
            EXPECT_EQ(DecodePesPts(std::span(whole).first(size)), std::nullopt) << size;
        EXPECT_EQ(DecodePesPts(whole), 0x123456789u);
    }
}

TEST(PesHeader, StartCodeAndStreamIdRange)
{
    const TBytes video{0x00, 0x00, 0x01, 0xE5};
    EXPECT_TRUE(BeginsPesHeader(video, {FirstVideoStreamId, LastVideoStreamId}));
    EXPECT_FALSE(BeginsPesHeader(video, {FirstAudioStreamId, LastAudioStreamId}));
    EXPECT_FALSE(BeginsPesHeader(std::span(video).first(3), {0x00, 0xFF}));
    EXPECT_FALSE(BeginsPesHeader(TBytes{0x00, 0x01, 0x01, 0xE5}, {0x00, 0xFF}));
    EXPECT_TRUE(
        BeginsPesHeader(TBytes{0x00, 0x00, 0x01, 0xDF}, {FirstAudioStreamId, LastAudioStreamId}));

    // What each record's PES header must begin with.
    TRecordHeader header;
    for (const auto& [type, subtype, first, last] :
         {std::tuple<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t>{0xE0, 6, 0xE0, 0xEF},
          {0xC0, 3, 0xC0, 0xDF},
          {0xC0, 9, 0xBD, 0xBD}}) {
        header.Type = type;
        header.Subtype = subtype;
        EXPECT_EQ(PesStreamIds(header).First, first);
        EXPECT_EQ(PesStreamIds(header).Last, last);
    }
}

TEST(PesHeader, RecordTimestampAndPts)
{
    TRecordHeader header;
    header.Raw = {0x00, 0x01, 0x0B, 0xE0, 0,    0,    0,    0,
                  0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    header.Type = 0xE0;
    EXPECT_EQ(RecordTimestamp(header), 0x0123456789ABCDEFu);
    header.Raw[8] = 0xFF;
    EXPECT_EQ(RecordTimestamp(header), 0xFF23456789ABCDEFu);

    // Only audio and video payloads carry a PTS, each with its own stream ids.
    const TBytes payload = Pes(0xE0, 0x80, {0x29, 0x8D, 0x15, 0xCF, 0x13});
    for (const auto& [type, pts] : {std::pair<std::uint8_t, bool>{0xE0, true},
                                    {0xC0, false},
                                    {0x01, false},
                                    {0x05, false},
                                    {0xE1, false}}) {
        header.Type = type;
        header.Size = 14;
        EXPECT_EQ(RecordPts(header, payload).has_value(), pts) << int{type};
    }
    // A PES header may stand at any of the payload's first five bytes, for
    // audio and video alike.
    for (std::size_t lead = 0; lead < 7; ++lead) {
        SCOPED_TRACE(lead);
        TBytes audio(lead, 0xAA);
        const TBytes pes = Mpeg1Pes(0xC0, {0x29, 0x8D, 0x15, 0xCF, 0x13});
        audio.insert(audio.end(), pes.begin(), pes.end());
        header.Type = 0xC0;
        header.Subtype = 3;
        header.Size = static_cast<std::uint32_t>(audio.size());
        EXPECT_EQ(RecordPts(header, audio).has_value(), lead < 5);
        TBytes video(lead, 0xAA);
        video.insert(video.end(), payload.begin(), payload.end());
        header.Type = 0xE0;
        header.Size = static_cast<std::uint32_t>(video.size());
        EXPECT_EQ(RecordPts(header, video).has_value(), lead < 5);
    }
    // Continued data and the picture and GOP headers that follow a
    // sequence header carry none, whatever their bytes look like.
    header.Size = 14;
    for (const auto& [type, subtype, pts] :
         {std::tuple<std::uint8_t, std::uint8_t, bool>{0xE0, 0x2, false},
          {0xE0, 0x8, false},
          {0xE0, 0xC, false},
          {0xE0, 0x7, true},
          {0xE0, 0xA, true},
          {0xE0, 0x5, true},
          {0xC0, 0x2, false}}) {
        header.Type = type;
        header.Subtype = subtype;
        const TBytes pes = type == 0xE0 ? payload : Pes(0xC0, 0x80, {0x29, 0x8D, 0x15, 0xCF, 0x13});
        EXPECT_EQ(RecordPts(header, pes).has_value(), pts) << int{type} << " " << int{subtype};
    }
    header.Subtype = 0;
    // The header must lie in the payload as well as in the chunk.
    header.Type = 0xE0;
    header.Size = 13;
    EXPECT_EQ(RecordPts(header, payload), std::nullopt);
    header.Size = 0xFFFFF;
    EXPECT_EQ(RecordPts(header, payload), 0x123456789u);
    EXPECT_EQ(RecordPts(header, std::span(payload).first(13)), std::nullopt);
}

} // namespace
} // namespace ravelin
