// --summary: its totals against the listing, and its text table.

#include "tests/cli/WholeStream.h"

#include "tests/support/ChunkBuilder.h"
#include "tests/support/JsonReader.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <variant>

namespace ravelin::test {
namespace {

// The summary adds up what the JSON listing of the same stream shows.
TEST(WholeStreamSummary, AddsUpTheListing)
{
    // The listing and the summary are taken of the same damaged file, so each total the summary
    // gives can be rebuilt below from the listing's own lines. Both are expected to exit 0
    // although the stream holds problems, which the summary reports under "problems" instead.
    TBytes stream = Generated(6, 30'000);
    Damages()[1].Apply(stream); // a zero chunk at 2
    const TTempFile file(stream);
    const TResult listing = Dump({"--json", "--all", file.Name()});
    const TResult summary = Dump({"--summary", "--json", file.Name()});
    ASSERT_EQ(listing.ExitCode, 0);
    ASSERT_EQ(summary.ExitCode, 0);
    const auto objects = ParseJsonLines(summary.Out);
    ASSERT_EQ(objects.size(), 1u);
    // Wrapping the one summary object in a TJsonValue lets the checks below index nested fields
    // such as got["video"]["bytes"] directly.
    const TJsonValue got(objects[0]);

    // Pts is a set, so of each kind's PTS only the smallest and largest are used, to compare with
    // pts_min and pts_max.
    struct TMedia {
        std::int64_t Records = 0;
        std::int64_t Bytes = 0;
        std::set<std::int64_t> Pts;
    };
    std::int64_t chunks = 0;
    std::int64_t masters = 0;
    std::int64_t cut = 0;
    std::int64_t records = 0;
    std::int64_t other = 0;
    std::map<std::string, TMedia> media;
    std::map<std::pair<std::int64_t, std::int64_t>, std::pair<std::int64_t, std::int64_t>> types;
    // Lines with a file_offset are chunk lines, and every other line counts as one record.
    for (const TJsonObject& object : ParseJsonLines(listing.Out)) {
        if (object.count("file_offset")) {
            ++chunks;
            // The bool comparisons add 0 or 1. A chunk is a master when its first four bytes are
            // the master signature, and cut when fewer than 131072 bytes, one whole chunk, were
            // delivered.
            masters += std::get<std::string>(object.at("first_bytes")) == "F5 46 7A BD";
            cut += object.at("delivered").Integer() < 131072;
            continue;
        }
        ++records;
        // Record type 0xE0 counts as video, 0xC0 as audio, and any other type as other.
        const std::string kind = object.at("record_type").Integer() == 0xE0   ? "video"
                                 : object.at("record_type").Integer() == 0xC0 ? "audio"
                                                                              : "";
        // Keyed by (type, subtype) and holding (records, bytes), the same shape as listed below,
        // so the two maps compare in one check.
        auto& type = types[{object.at("record_type").Integer(), object.at("subtype").Integer()}];
        ++type.first;
        // A record with its data inline takes no bytes.
        type.second += object.count("inline_data") ? 0 : object.at("size").Integer();
        if (kind.empty()) {
            ++other;
            continue;
        }
        ++media[kind].Records;
        media[kind].Bytes += object.at("size").Integer();
        if (object.count("pts"))
            media[kind].Pts.insert(object.at("pts").Integer());
    }

    EXPECT_EQ(got["chunks"].Integer(), chunks);
    // The count is pinned as well, so a listing and a summary that lost the same chunks would
    // still fail.
    EXPECT_EQ(got["chunks"].Integer(), 8);
    EXPECT_EQ(got["master_chunks"].Integer(), masters);
    EXPECT_EQ(got["cut_chunks"].Integer(), cut);
    EXPECT_EQ(got["records"].Integer(), records);
    EXPECT_EQ(got["other"]["records"].Integer(), other);
    // pts_min and pts_max are the extremes of each kind's PTS, not the first and last in stream
    // order.
    for (const std::string kind : {"video", "audio"}) {
        SCOPED_TRACE(kind);
        const TMedia& expected = media[kind];
        ASSERT_FALSE(expected.Pts.empty());
        EXPECT_EQ(got[kind]["records"].Integer(), expected.Records);
        EXPECT_EQ(got[kind]["bytes"].Integer(), expected.Bytes);
        EXPECT_EQ(got[kind]["pts_min"].Integer(), *expected.Pts.begin());
        EXPECT_EQ(got[kind]["pts_max"].Integer(), *expected.Pts.rbegin());
    }
    const auto& video = media["video"].Pts;
    // The span of the video PTS on the 90 kHz clock, e.g. 324,225,000 − 324,000,000 = 225,000
    // ticks / 90,000 = 2.5 s. The tolerance leaves room for a value rounded to the millisecond.
    const double duration = static_cast<double>(*video.rbegin() - *video.begin()) / 90'000;
    EXPECT_NEAR(std::get<double>(got["duration_s"]), duration, 0.0005);

    std::map<std::pair<std::int64_t, std::int64_t>, std::pair<std::int64_t, std::int64_t>> listed;
    // Each entry must carry a kind label, but only its counts are compared.
    for (const TJsonValue& type : got["types"].Array()) {
        EXPECT_TRUE(type.Has("kind"));
        listed[{type["type"].Integer(), type["subtype"].Integer()}] = {type["records"].Integer(),
                                                                       type["bytes"].Integer()};
    }
    EXPECT_EQ(listed, types);
    // Exactly these two problems, once each, and no others.
    EXPECT_EQ(got["problems"], TJsonValue(TJsonObject{{"file-cut", 1}, {"zero-chunk", 1}}));
}

// The text form of a small hand-built stream, written out by hand: a master
// chunk, a media chunk and a cut one.
TEST(WholeStreamSummary, TextTable)
{
    // The PES header is start code 00 00 01, the stream id, a zero length and flags for a PTS. The
    // 33-bit PTS is spread over five bytes with marker bits. For 324,000,000, below 2^29, the
    // first of them is 0x21. The padding to size assumes size is at least 14.
    const auto pes = [](std::uint8_t id, std::size_t size, std::uint32_t pts) {
        TBytes bytes = {0x00, 0x00, 0x01, id, 0x00, 0x00, 0x81, 0x80, 0x07};
        bytes.push_back(static_cast<std::uint8_t>(0x21 | ((pts >> 29) & 0x0E)));
        bytes.push_back(static_cast<std::uint8_t>(pts >> 22));
        bytes.push_back(static_cast<std::uint8_t>(0x01 | ((pts >> 14) & 0xFE)));
        bytes.push_back(static_cast<std::uint8_t>(pts >> 7));
        bytes.push_back(static_cast<std::uint8_t>(0x01 | ((pts << 1) & 0xFE)));
        bytes.resize(size, 0x55);
        return bytes;
    };
    // All zero but for the signature that the first test counts as a master.
    TBytes master(ChunkSize, 0);
    master[0] = 0xF5, master[1] = 0x46, master[2] = 0x7A, master[3] = 0xBD;
    // PTS 1:00:00.000 and 1:00:02.500 (324,000,000 and 324,225,000 ticks).
    // 16-bit counts, as recorders since the first write them: bytes 2-3 name
    // the sequence header's record, or none.
    const TBytes media = TChunkBuilder()
                             .Record(40, 7, 0xE0)
                             .Record(30, 0xB, 0xE0)
                             .Record(16, 3, 0xC0)
                             .Record(0, 0, 0x05)
                             .Payload(pes(0xE0, 40, 324'000'000))
                             .Payload(pes(0xE0, 30, 324'225'000))
                             .Payload(pes(0xC0, 16, 324'000'000))
                             .Tag(0x00, 0x80)
                             .Bytes();
    // The cut chunk's record claims 576 audio bytes, and the chunk is cut to 100 bytes. The table
    // still counts those 576 bytes, so audio totals 592 = 16 + 576, and the cut chunk gives the
    // one file-cut.
    TBytes cut = TChunkBuilder().Record(576, 4, 0xC0).Tag(0xFF, 0xFF).Bytes();
    cut.resize(100);
    const TTempFile file(Concat({master, media, cut}));

    // Only the 16-byte audio record has a PES header, so audio's first and last PTS are equal. The
    // 0x05 record has size 0 and adds no bytes.
    const TResult result = Dump({"--summary", file.Name()});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "chunks    3 (1 master, 1 cut)\n"
                          "records   5\n"
                          "duration  2.500 s, from the video PTS\n"
                          "\n"
                          "kind      records         bytes  first PTS      last PTS\n"
                          "video           2            70  1:00:00.000    1:00:02.500\n"
                          "audio           2           592  1:00:00.000    1:00:00.000\n"
                          "other           1\n"
                          "\n"
                          "type  subtype  kind     records         bytes  what\n"
                          "0x05  0x0      0x05           1             0  other data\n"
                          "0xC0  0x3      aud-P          1            16  audio\n"
                          "0xC0  0x4      audio          1           576  audio\n"
                          "0xE0  0x7      vid-H          1            40  video\n"
                          "0xE0  0xB      video          1            30  video\n"
                          "\n"
                          "problems  1: file-cut 1\n");

    // With --check: the problems, then the summary.
    const TResult both = Dump({"--check", "--summary", file.Name()});
    // --check puts its problem line and a blank line before the same summary text. It exits 3
    // where --summary alone exited 0.
    EXPECT_EQ(both.ExitCode, 3);
    EXPECT_EQ(both.Out, At(2) +
                            ": file-cut: the stream ends after 100 of the chunk's 131072 "
                            "bytes\n\n" +
                            result.Out);
}

} // namespace
} // namespace ravelin::test
