// ravelin-fuzz-seeds OUTDIR: writes the seeds of the stream targets, each
// generated stream framed so that it reaches the whole listing, and, for
// display_run and analysis, each chunk given by its leading bytes:
//   OUTDIR/display_run/  every adversarial stream and a realistic one; the
//                        realistic one also through a pipe, at a far offset
//                        of a sparse file, and behind names that fail to
//                        open (their work is the message they show)
//   OUTDIR/analysis/     the same but the empty table, which has no record
//                        and no problem, from a file; the realistic one,
//                        which ends cut, from a pipe too
//   OUTDIR/record_line/  the same but the empty table, which has no record;
//                        the oversized tables with their cursors moved back
//                        into the chunk, where the listing would never look
//   OUTDIR/idle/         a realistic stream framed to list nothing, for the
//                        test that the replay fails on such a seed
//   OUTDIR/table_reads/  walks of the table reads in turn, refused, growing
//                        and out of turn
#include "fuzz/StreamInputs.h"

#include "generator/StreamGenerator.h"
#include "generator/TmfArchive.h"
#include "stream/TarArchive.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace ravelin;

bool Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A master chunk, two media chunks and a cut one: under the targets' four
// chunks. The other recorder generations change it as they say.
std::vector<std::uint8_t> RealisticStream(const std::function<void(TStreamOptions&)>& change = {})
{
    TStreamOptions options;
    options.Seed = 3;
    options.MediaChunks = 2;
    options.TrailingPartialBytes = 50'000;
    if (change)
        change(options);
    return GenerateStream(options);
}

// How much of each chunk a seed gives: the longest record table of the
// stream and the first 2 KiB of payloads behind it, where PES headers are; at
// most 8 KiB, so a full table goes on in zero headers. The rest of a chunk
// is zero: the counts, the cuts, the tables and the first payloads stay as
// generated, and the mutations go where they change what a run does.
std::uint16_t LeadingBytes(std::span<const std::uint8_t> stream)
{
    constexpr std::size_t PayloadBytes = 2048;
    constexpr std::size_t Most = 8192;
    std::size_t tables = RecordTableOffset;
    for (std::size_t at = 0; at + RecordTableOffset <= stream.size(); at += ChunkSize) {
        const std::uint32_t count = RecorderRecordCount(stream.subspan(at, RecordTableOffset));
        if (count <= MaxRecordCount)
            tables = std::max(tables, RecordHeaderOffset(count));
    }
    return static_cast<std::uint16_t>(std::min(tables + PayloadBytes, Most));
}

// The stream behind a stream target's settings.
std::vector<std::uint8_t> Seed(std::span<const std::uint8_t> settings,
                               std::span<const std::uint8_t> stream)
{
    return fuzz::Framed(settings, fuzz::FramedStream(stream, LeadingBytes(stream)));
}

// The table reads' operations (TableReadsFuzz.cpp): take in turn, look at
// the next, take chunk n, the file known to end 64 * n bytes into chunk n.
constexpr std::uint8_t TakeNext = 0;
constexpr std::uint8_t PeekNext = 1;
constexpr std::uint8_t TakeChunk(int n)
{
    return static_cast<std::uint8_t>(n << 2 | 2);
}
constexpr std::uint8_t KnownEnd(int n)
{
    return static_cast<std::uint8_t>(n << 2 | 3);
}

bool WriteTableReadSeeds(const std::filesystem::path& folder)
{
    // Four in flight over 48 chunks known from the start.
    std::vector<std::uint8_t> inTurn{3, 0, 47};
    for (int k = 0; k < 48; ++k)
        inTurn.insert(inTurn.end(), {TakeNext, PeekNext});
    std::vector<std::uint8_t> refused = inTurn;
    refused[1] = 5;
    std::vector<std::uint8_t> polledRefused = inTurn;
    polledRefused[0] |= 0x40;
    polledRefused[1] = 9;
    // A file known to end a little further each time: pages asked for short.
    std::vector<std::uint8_t> growing{3, 0, 1};
    for (int k = 0; k < 40; ++k)
        growing.insert(growing.end(), {TakeNext, KnownEnd(k + 3)});
    std::vector<std::uint8_t> outOfTurn{7,
                                        0,
                                        47,
                                        TakeNext,
                                        TakeNext,
                                        TakeChunk(30),
                                        TakeNext,
                                        PeekNext,
                                        TakeChunk(5),
                                        TakeNext,
                                        TakeNext,
                                        TakeChunk(40),
                                        TakeChunk(2),
                                        TakeNext,
                                        KnownEnd(20),
                                        TakeNext,
                                        TakeNext};
    bool written = true;
    for (const auto& [name, bytes] : {std::pair{"in-turn", &inTurn},
                                      {"refused", &refused},
                                      {"polled-refused", &polledRefused},
                                      {"growing", &growing},
                                      {"out-of-turn", &outOfTurn}})
        written &= Write(folder / (std::string(name) + ".bin"), *bytes);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("Usage: ravelin-fuzz-seeds OUTDIR\n", stderr);
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    constexpr std::array<std::uint8_t, fuzz::RecordLineHeaderSize> wholeChunks{};
    // A cursor shift of -131072: 8192 records' cursor (131076) becomes 4.
    constexpr std::array<std::uint8_t, fuzz::RecordLineHeaderSize> chunkBack{0x00, 0x00, 0xFE,
                                                                             0xFF};

    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> streams{
        {"realistic", RealisticStream()}};
    for (const auto kind : AdversarialKinds)
        streams.emplace_back(std::string(AdversarialKindName(kind)),
                             GenerateAdversarialStream(kind, 7));

    constexpr std::array<std::uint8_t, fuzz::AnalysisHeaderSize> walkFile{0x00};
    constexpr std::array<std::uint8_t, fuzz::AnalysisHeaderSize> walkPipe{fuzz::AnalysisPipe};
    // Offset 1,000,000,000: the stream lies 119 TiB into the file.
    constexpr std::array<std::uint8_t, fuzz::DisplayRunFarHeaderSize> farOffset{
        0x00, fuzz::DisplayRunFarOffset, 0x00, 0xCA, 0x9A, 0x3B};
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> displayModes{
        {"realistic-pipe", {0x00, fuzz::DisplayRunPipe}},
        {"realistic-far-offset", {farOffset.begin(), farOffset.end()}},
        {"missing-name", {0x00, fuzz::DisplayRunNoFile}},
        {"directory", {0x00, fuzz::DisplayRunNoFile | fuzz::DisplayRunPipe}},
    };

    bool written = true;
    const std::vector<std::uint8_t>& realistic = streams[0].second;
    for (const auto& [name, header] : displayModes)
        written &= Write(out / "display_run" / (name + ".ty"), Seed(header, realistic));
    written &= Write(out / "analysis" / "realistic-pipe.ty", Seed(walkPipe, realistic));
    // An empty stream from chunk 2 on, through a pipe and from a file: a file
    // that says it is empty is read as its pipe is.
    constexpr std::array<std::uint8_t, fuzz::AnalysisHeaderSize> emptyFromOffset{0x37};
    written &= Write(out / "analysis" / "empty-from-offset-pipe.ty",
                     Seed(emptyFromOffset, std::span<const std::uint8_t>()));
    // The realistic one cut once open, in its second chunk's table and past
    // its first page, the quick walk's reads kept two at a time by threads
    // and one at a time.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cuts{
        {"realistic-cut-in-table.ty",
         {fuzz::AnalysisCut | fuzz::AnalysisTableReads, 0xE8, 0x03, 0x02, 0x06}},
        {"realistic-cut-past-first-page.ty",
         {fuzz::AnalysisCut | fuzz::AnalysisTableReads, 0x00, 0x30, 0x02, 0x03}},
    };
    for (const auto& [name, header] : cuts)
        written &= Write(out / "analysis" / name, Seed(header, realistic));
    // The generations whose counts and PES headers the walk reads otherwise.
    const std::vector<std::pair<std::string, std::function<void(TStreamOptions&)>>> generations{
        {"eight-bit-counts", [](TStreamOptions& o) { o.EightBitCounts = true; }},
        {"ac3-audio", [](TStreamOptions& o) { o.Audio = TAudioKind::Ac3; }},
        {"directv-mpeg-audio", [](TStreamOptions& o) { o.Audio = TAudioKind::DirecTvMpeg; }},
    };
    for (const auto& [name, change] : generations)
        written &=
            Write(out / "analysis" / (name + ".ty"), Seed(walkFile, RealisticStream(change)));
    // A master and two media chunks in a .tmf archive of two members, each
    // header inside the first 4 KiB of its 128 KiB of the file, which the
    // seed gives (and the first tables), within the target's 16 KiB.
    TStreamOptions archived;
    archived.Seed = 3;
    archived.MediaChunks = 2;
    const TTmfOptions members{2 * ChunkBytes};
    const std::vector<std::uint8_t> archive = GenerateTmfArchive(archived, members);
    // The same with the second part's size 2^63 - 1, in GNU's base-256
    // form: more than an archive holds, so no sum may be made of it.
    std::vector<std::uint8_t> oversized = archive;
    const auto second =
        static_cast<std::size_t>(TmfFileOffset(members, 2 * ChunkBytes)) - TarBlockSize;
    const std::array<std::uint8_t, 12> largest{0x80, 0,    0,    0,    0x7F, 0xFF,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::copy(largest.begin(), largest.end(),
              oversized.begin() + static_cast<std::ptrdiff_t>(second + TarSizeField.At));
    SealTarHeader(std::span<std::uint8_t, TarBlockSize>(oversized.data() + second, TarBlockSize));
    for (const auto& [name, settings, bytes] :
         {std::tuple{"archive.tmf", walkFile, &archive},
          {"archive-pipe.tmf", walkPipe, &archive},
          {"archive-oversized.tmf", walkFile, &oversized},
          {"archive-oversized-pipe.tmf", walkPipe, &oversized}})
        written &= Write(out / "analysis" / name,
                         fuzz::Framed(settings, fuzz::FramedStream(*bytes, 4352)));
    for (const auto& [name, stream] : streams) {
        written &= Write(out / "display_run" / (name + ".ty"), Seed(fuzz::ListEverything, stream));
        if (name == AdversarialKindName(TAdversarialKind::EmptyTable))
            continue;
        written &= Write(out / "analysis" / (name + ".ty"), Seed(walkFile, stream));
        const bool oversize = name == AdversarialKindName(TAdversarialKind::OversizeTable);
        written &= Write(out / "record_line" / (name + ".ty"),
                         fuzz::Framed(oversize ? chunkBack : wholeChunks, stream));
    }
    written &= Write(out / "idle" / "display_run.ty", Seed(fuzz::ListNothing, realistic));
    written &= WriteTableReadSeeds(out / "table_reads");
    if (!written) {
        std::fprintf(stderr, "ravelin-fuzz-seeds: cannot write under '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
