// ravelin-dump on .tmf archives: the listing and the walk are the .ty's,
// every offset is the archive's, and damage is told where the stream ends.

#include "base/WriteAll.h"
#include "generator/StreamGenerator.h"
#include "generator/TmfArchive.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/JsonReader.h"
#include "tests/support/RunTool.h"
#include "tests/support/TarEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelin::test {
namespace {

// Runs the built ravelin-dump with its standard output on a pipe and no environment entries set,
// and returns what it wrote and its exit code.
TResult Dump(std::vector<std::string> args)
{
    return RunTool(RAVELIN_DUMP, TRun{std::move(args), TStdout::Pipe, {}});
}

// One fixed set of options for every test here, so the .ty and the .tmf are generated from the
// same stream.
TStreamOptions Recording()
{
    TStreamOptions options;
    options.Seed = 5;
    options.MediaChunks = 4;
    options.TrailingPartialBytes = 7000;
    return options;
}

// Chunks across members, at file offsets that are not the stream's.
constexpr TTmfOptions Members{300000};

TEST(ArchiveCli, ListsTheStreamAtTheArchivesOffsets)
{
    const TStreamOptions options = Recording();
    const TTempFile ty(GenerateStream(options));
    const TTempFile tmf(GenerateTmfArchive(options, Members), "recording.tmf");

    const TResult fromTy = Dump({"--all", "--json", ty.Name()});
    const TResult fromTmf = Dump({"--all", "--json", tmf.Name()});
    ASSERT_EQ(fromTy.ExitCode, 0);
    ASSERT_EQ(fromTmf.ExitCode, 0);
    // Both outputs are parsed as JSON lines, one object per line, so they can be compared object
    // by object.
    const std::vector<TJsonObject> expected = ParseJsonLines(fromTy.Out);
    const std::vector<TJsonObject> archived = ParseJsonLines(fromTmf.Out);
    ASSERT_EQ(archived.size(), expected.size());
    std::size_t moved = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        TJsonObject want = expected[i];
        // Each offset the .ty listing gives is mapped to where that stream byte lies in the
        // archive. After that, the .tmf listing must match exactly.
        for (const char* offset : {"file_offset", "header_offset", "payload_offset"})
            if (const auto found = want.find(offset); found != want.end()) {
                const auto streamOffset = std::get<std::int64_t>(found->second);
                found->second = TmfFileOffset(Members, streamOffset);
                // Counts only the offsets the mapping really changed, so the test cannot pass if
                // the archive kept the stream's own offsets.
                moved += TmfFileOffset(Members, streamOffset) != streamOffset;
            }
        EXPECT_EQ(archived[i], want) << "object " << i;
    }
    EXPECT_GT(moved, expected.size());

    // The text listing and the summary's totals are the .ty's.
    EXPECT_EQ(Dump({"--all", tmf.Name()}).Out, Dump({"--all", ty.Name()}).Out);
    const TResult summary = Dump({"--summary", tmf.Name()});
    EXPECT_NE(summary.Out.find("archive   showing.xml: "), std::string::npos) << summary.Out;
    // With 131072-byte chunks, stream bytes 300000 to 599999 fall in chunks 2 (from 262144)
    // through 4 (599999 / 131072 = 4.57).
    EXPECT_NE(summary.Out.find("          part01.ty: 300000 bytes at 302080, chunks 2-4\n"),
              std::string::npos)
        << summary.Out;
}

TEST(ArchiveCli, ACutArchiveIsDamaged)
{
    std::vector<std::uint8_t> file = GenerateTmfArchive(Recording(), Members);
    // Cut 1000 bytes into the second member's data: the stream ends inside
    // chunk 2, which is cut there too.
    const auto cutAt = static_cast<std::size_t>(TmfFileOffset(Members, Members.MemberBytes) + 1000);
    file.resize(cutAt);
    const TTempFile tmf(file, "recording.tmf");

    const TResult check = Dump({"--check", tmf.Name()});
    // Two lines are expected: the cut chunk at its own file offset, and the cut member at the file
    // offset where its data starts.
    EXPECT_EQ(check.ExitCode, 3);
    const std::string chunk2 =
        "chunk 2 (file offset " + std::to_string(TmfFileOffset(Members, 2 * ChunkBytes)) + "): ";
    EXPECT_EQ(check.Out,
              chunk2 + "file-cut: the stream ends after 38856 of the chunk's 131072 bytes\n" +
                  "chunk 2 (file offset " + std::to_string(cutAt - 1000) +
                  "): archive-damaged: member 'part01.ty' ends after 1000 of its 300000 bytes: "
                  "the archive is cut short\n");

    const TResult summary = Dump({"--summary", "--json", tmf.Name()});
    // The summary exits 0 on the same damage and reports it in its problems counts instead.
    EXPECT_EQ(summary.ExitCode, 0);
    const std::vector<TJsonObject> objects = ParseJsonLines(summary.Out);
    ASSERT_EQ(objects.size(), 1u);
    const TJsonObject& totals = objects[0];
    EXPECT_EQ(std::get<std::string>(totals.at("form")), "tmf");
    // Chunks 0 and 1 are whole and chunk 2 is cut, which makes three.
    EXPECT_EQ(std::get<std::int64_t>(totals.at("chunks")), 3);
    const auto& members = std::get<TJsonArray>(totals.at("members"));
    ASSERT_EQ(members.size(), 3u);
    const auto& cut = std::get<TJsonObject>(members[2]);
    EXPECT_EQ(std::get<std::string>(cut.at("name")), "part01.ty");
    EXPECT_EQ(std::get<std::int64_t>(cut.at("size")), 300000);
    EXPECT_EQ(std::get<std::int64_t>(cut.at("held")), 1000);
    EXPECT_EQ(std::get<bool>(cut.at("part")), true);
    EXPECT_EQ(std::get<TJsonObject>(totals.at("problems")),
              (TJsonObject{{"archive-damaged", std::int64_t{1}}, {"file-cut", std::int64_t{1}}}));
}

// A size no archive holds (2^63 - 1, in GNU's base-256 form) is damage where
// its header lies, told alike whether the archive is read at positions or
// through a pipe.
TEST(ArchiveCli, AnImpossibleSizeIsDamageFromAFileAndAPipe)
{
    std::vector<std::uint8_t> file = GenerateTmfArchive(Recording(), Members);
    // The member's header is the tar block just before its data.
    const auto header =
        static_cast<std::size_t>(TmfFileOffset(Members, Members.MemberBytes)) - TarBlockSize;
    const std::uint8_t size[12] = {0x80, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::copy(std::begin(size), std::end(size),
              file.begin() + static_cast<std::ptrdiff_t>(header + TarSizeField.At));
    Resum(file, header);
    const TTempFile tmf(file, "recording.tmf");
    const std::string fifo = (tmf.Path().parent_path() / "live.tmf").string();
    // A FIFO beside the archive sends the same bytes to the tool through a pipe, which it cannot
    // seek.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    const std::string damage = "chunk 2 (file offset " + std::to_string(header) +
                               "): archive-damaged: the header at " + std::to_string(header) +
                               " gives a size of 9223372036854775807 bytes, more than an archive "
                               "holds\n";
    for (const char* mode : {"--check", "--summary"}) {
        SCOPED_TRACE(mode);
        const TResult fromFile = Dump({mode, tmf.Name()});
        // The walk ends at the damage and closes the pipe before all of it
        // is written: the writer takes EPIPE, not SIGPIPE.
        std::thread writer([&] {
            sigset_t pipe;
            ::sigemptyset(&pipe);
            ::sigaddset(&pipe, SIGPIPE);
            ::pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its
            // own thread while Dump runs. O_CLOEXEC keeps the descriptor out of child processes.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0)
                WriteAll(fd, file);
            ::close(fd);
        });
        const TResult fromPipe = Dump({mode, fifo});
        writer.join();
        // File and pipe must give the same output and the same exit code in both modes.
        EXPECT_EQ(fromFile.Out, fromPipe.Out);
        EXPECT_EQ(fromFile.ExitCode, fromPipe.ExitCode);
        // Only --check is held to exit code 3 and to ending with the damage line. For --summary,
        // only the agreement between file and pipe is checked.
        if (std::string(mode) == "--check") {
            EXPECT_EQ(fromFile.ExitCode, 3);
            EXPECT_TRUE(fromFile.Out.ends_with(damage)) << fromFile.Out;
        }
    }
}

} // namespace
} // namespace ravelin::test
