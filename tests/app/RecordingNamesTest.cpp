// The Recording window shows a recording's summary as ravelin-dump --summary
// prints it, names from the file included: their control characters are
// escaped the same way in both, so a member called "part<TAB>1.ty" reads
// "part\t1.ty" in the window as on the terminal.

#include "RecordingWindow.h"

#include "generator/StreamGenerator.h"
#include "generator/TmfArchive.h"
#include "stream/TarArchive.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/RunTool.h"
#include "tests/support/TarEdit.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ravelin::test {
namespace {

TEST(RecordingNames, TheWindowShowsNamesAsTheTerminalDoes)
{
    TStreamOptions options;
    options.Seed = 3;
    options.MediaChunks = 2;
    const TTmfOptions tmf{};
    std::vector<std::uint8_t> archive = GenerateTmfArchive(options, tmf);
    // The first part's header lies just before the stream's first byte.
    const auto header = static_cast<std::size_t>(TmfFileOffset(tmf, 0)) - TarBlockSize;
    RenameMember(archive, header, "part\t1.ty");
    const TTempFile file(archive, "recording.tmf");

    const TResult terminal =
        RunTool(RAVELIN_DUMP, TRun{{"--summary", file.Name()}, TStdout::Pipe, {}});
    ASSERT_EQ(terminal.ExitCode, 0) << terminal.Err;
    EXPECT_NE(terminal.Out.find("          part\\t1.ty: "), std::string::npos) << terminal.Out;

    TRecordingWindow window;
    window.Walk(QString::fromStdString(file.Name()));
    window.WaitForWalk();
    // The same text, the problems line first.
    const std::string problems = "\nproblems  none\n";
    ASSERT_TRUE(terminal.Out.ends_with(problems)) << terminal.Out;
    EXPECT_EQ(window.SummaryText().toStdString(),
              problems.substr(1) + "\n" +
                  terminal.Out.substr(0, terminal.Out.size() - problems.size()));
}

} // namespace
} // namespace ravelin::test
