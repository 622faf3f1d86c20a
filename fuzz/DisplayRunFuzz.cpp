// A whole Display run over an arbitrary stream with settings drawn from the
// input, from a regular file, a pipe or a name that fails to open: every
// record line is 134 characters, errors are only the program's own, a name
// that fails to open says so and lists nothing, and no chunk is read outside
// its bytes.
#include "fuzz/FuzzTarget.h"
#include "fuzz/StreamInputs.h"

#include "base/Exceptions.h"
#include "display/DisplayRun.h"
#include "display/MemoryTextView.h"

#include <cstdlib>
#include <string>

namespace {

class TNoLabel : public ravelin::TLabelView {
public:
    void SetCaption(std::string_view) override {}
};

class TFailedOpens : public ravelin::TMessageSink {
public:
    void ShowOpenFailure(std::string_view, std::string_view) override { ++Shown; }
    // Memory files, pipes and directories never fail a read.
    void ShowReadFailure(std::string_view, std::string_view) override { std::abort(); }

    std::size_t Shown = 0;
};

} // namespace

std::size_t ravelin::fuzz::RunFuzzInput(std::span<const std::uint8_t> data)
{
    auto frame = DisplayRunFrame(data);
    if (!frame || data.size() > frame->HeaderSize + 4 * ChunkSize)
        return 0;
    const auto stream = data.subspan(frame->HeaderSize);
    const TStreamFile file(stream, frame->Source, frame->StreamChunk);
    if (!file.Ready())
        return 0;
    TDisplaySettings& settings = frame->Settings;
    settings.FileName = file.Name();

    TMemoryTextView view;
    TNoLabel recordLabel;
    TNoLabel firstBytesLabel;
    TFailedOpens messages;
    // Both front ends give their runs a hook (Cancel, Ctrl-C); with one the
    // stream opens without waiting and waits for a pipe's data in slices.
    TGoingOn progress;
    try {
        TDisplayRun().RunDisplay(
            settings, {view, recordLabel, firstBytesLabel, messages, nullptr, &progress});
    } catch (const EConvertError&) {
        // A malformed size expression stops at the first record.
    }

    const auto lines = view.Lines();
    for (std::string_view line : lines)
        if (line != " " && line.size() != RecordLineWidth)
            std::abort();
    // A file that opens is opened; one that does not is said once, unless
    // the count let the run open nothing.
    const bool failing =
        frame->Source == TStreamOrigin::MissingName || frame->Source == TStreamOrigin::Directory;
    const bool opening = settings.CountText != "0";
    if (messages.Shown != (failing && opening ? 1 : 0) || (failing && !lines.empty()))
        std::abort();
    return lines.size() + messages.Shown;
}
