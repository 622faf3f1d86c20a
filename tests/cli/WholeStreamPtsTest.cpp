// The PTS of the records against ffprobe's packets.

#include "tests/cli/WholeStream.h"

#include "generator/StreamGenerator.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/JsonReader.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace ravelin::test {
namespace {

std::optional<std::string> FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const auto candidate = std::filesystem::path(folder) / name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::nullopt;
}

// FFmpeg's ty demuxer takes each packet's PTS from the PES headers of the
// records; on a stream it accepts, the PTS of ravelin-dump's records are
// exactly its packets' PTS, one for one.
TEST(WholeStreamPts, EqualFfprobePacketPts)
{
    const auto ffprobe = FindProgram("ffprobe");
    if (!ffprobe)
        GTEST_SKIP() << "ffprobe is not installed (scripts/setup installs ffmpeg)";

    struct TVariant {
        const char* Name;
        bool Early = false;
        bool EightBit = false;
        TAudioKind Audio = TAudioKind::Mpeg;
        std::size_t PesOffset = 0;
    };
    for (const TVariant& variant :
         {TVariant{"later series"}, TVariant{"early series", true},
          TVariant{"8-bit counts", true, true},
          TVariant{"DirecTV, AC-3", false, false, TAudioKind::Ac3},
          TVariant{"DirecTV, MPEG audio", false, false, TAudioKind::DirecTvMpeg},
          // The PES headers some bytes into their payloads, where players
          // still find them.
          TVariant{"PES headers 1 byte in", false, false, TAudioKind::Ac3, 1},
          TVariant{"PES headers 2 bytes in", false, false, TAudioKind::Ac3, 2},
          TVariant{"PES headers 4 bytes in, early series", true, false, TAudioKind::Ac3, 4}}) {
        SCOPED_TRACE(variant.Name);
        TStreamOptions options;
        options.Seed = 2026;
        options.MediaChunks = 12;
        options.EarlySeries = variant.Early;
        options.EightBitCounts = variant.EightBit;
        options.Audio = variant.Audio;
        options.PesOffset = variant.PesOffset;
        const TTempFile file(GenerateStream(options));
        const TResult probe =
            RunTool(*ffprobe, TRun{{"-v", "error", "-fflags", "+noparse+nofillin", "-show_packets",
                                    "-show_entries", "packet=pts", "-of", "csv=p=0", file.Name()},
                                   TStdout::Pipe,
                                   {}});
        ASSERT_EQ(probe.ExitCode, 0) << probe.Err;
        std::multiset<std::int64_t> theirs;
        std::istringstream lines(probe.Out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line != "N/A")
                theirs.insert(std::stoll(line));

        // By the counts as the recorder wrote them, as FFmpeg reads them.
        const TResult listing = Dump({"--json", "--all", "--recorder-count", file.Name()});
        ASSERT_EQ(listing.ExitCode, 0);
        std::multiset<std::int64_t> ours;
        for (const TJsonObject& object : ParseJsonLines(listing.Out))
            if (object.count("pts"))
                ours.insert(object.at("pts").Integer());

        EXPECT_GT(theirs.size(), 150u);
        EXPECT_TRUE(ours == theirs)
            << ours.size() << " PTS here, " << theirs.size() << " from ffprobe";
        // And the stream it accepts is sound.
        const TResult check = Dump({"--check", file.Name()});
        EXPECT_EQ(check.ExitCode, 0);
        EXPECT_EQ(check.Out, "");
    }
}

} // namespace
} // namespace ravelin::test
