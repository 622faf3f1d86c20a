// ravelin-dump --quick: --check and --summary from the record tables alone.
// What it reports of a shelf, what it says it did not read, and a pipe read
// whole because it cannot skip.

#include "generator/StreamGenerator.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace ravelin::test {
namespace {

// Runs ravelin-dump with these arguments and standard output piped, giving back its output, error
// text and exit code to compare.
TResult Dump(std::vector<std::string> args)
{
    return RunTool(RAVELIN_DUMP, TRun{std::move(args), TStdout::Pipe, {}});
}

TEST(Quick, ChecksAShelfFromItsTables)
{
    TStreamOptions options;
    options.Seed = 8;
    options.MediaChunks = 6;
    const std::vector<std::uint8_t> sound = GenerateStream(options);
    // A zero chunk, which the tables show.
    std::vector<std::uint8_t> damaged = sound;
    // Zeroes chunk 2: chunks are 131072 bytes, so it starts at 2 × 131072 = 262144, the file
    // offset the expected line names.
    std::fill_n(damaged.begin() + std::ptrdiff_t{2} * 131'072, 131'072, 0);
    const TTempFile soundFile(sound, "sound.ty");
    const TTempFile damagedFile(damaged, "damaged.ty");
    // Nothing to skip in it: no word of reading it whole.
    const TTempFile emptyFile({}, "empty.ty");
    const std::string fifo = (soundFile.Path().parent_path() / "live.ty").string();
    // A FIFO has no positions to read at, so --quick cannot skip in it and must read it whole.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its own
    // thread while the tool reads, and is joined once the tool has ended.
    std::thread writer([&] {
        std::ofstream(fifo, std::ios::binary)
            .write(reinterpret_cast<const char*>(sound.data()),
                   static_cast<std::streamsize>(sound.size()));
    });
    const TResult check = Dump({"--check", "--quick", "--jobs", "1", soundFile.Name(),
                                damagedFile.Name(), emptyFile.Name(), fifo});
    writer.join();
    // The damaged and empty files report problems, so the status is 3. The sound file is judged
    // from its tables alone, while the pipe, read whole, is plain sound.
    EXPECT_EQ(check.ExitCode, 3) << check.Err;
    EXPECT_EQ(check.Out,
              soundFile.Name() + ": sound in its record tables (the payloads were not read)\n" +
                  damagedFile.Name() +
                  ": chunk 2 (file offset 262144): zero-chunk: all 131072 bytes are zero\n" +
                  damagedFile.Name() + ": 1 problem\n" + emptyFile.Name() +
                  ": chunk 0 (file offset 0): stream-empty: the stream holds no byte\n" +
                  emptyFile.Name() + ": empty: the stream holds no byte\n" + fifo + ": sound\n");
    // The note about the pipe goes to standard error, which keeps standard output to the lines for
    // each file.
    EXPECT_EQ(check.Err, "ravelin-dump: " + fifo +
                             ": read whole: --quick skips only in a file read at positions, not a "
                             "pipe\n");

    const TResult summary = Dump({"--summary", "--quick", soundFile.Name()});
    EXPECT_EQ(summary.ExitCode, 0);
    EXPECT_NE(summary.Out.find("\nread      the record tables alone: no PTS, duration or "
                               "pes-header-missing, and no read error past the tables\n"),
              std::string::npos)
        << summary.Out;
    EXPECT_NE(summary.Out.find("\nduration  unknown: the payloads were not read\n"),
              std::string::npos);

    // --quick without --check or --summary is a usage error with status 2, and only the first line
    // of the message is compared.
    const TResult alone = Dump({"--quick", soundFile.Name()});
    EXPECT_EQ(alone.ExitCode, 2);
    EXPECT_EQ(alone.Err.substr(0, alone.Err.find('\n')),
              "ravelin-dump: '--quick' is for --check and --summary");
}

} // namespace
} // namespace ravelin::test
