// A whole Display run over an arbitrary stream with settings drawn from the
// input, from a regular file, a pipe or a name that fails to open: every
// record line is 134 characters, every colouring lies in the line just
// added, errors are only the program's own, a name that fails to open says
// so and lists nothing, and no chunk is read outside its bytes.
#include "fuzz/FuzzTarget.h"
#include "fuzz/StreamInputs.h"

#include "base/Exceptions.h"
#include "display/DisplayRun.h"
#include "interfaces/TextView.h"
#include "lines/LineColumns.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace ravelin;

// Checks each line as it comes, and each colouring against the line just
// added and its line break; it keeps no text: a memory view's colour and
// typeface for every character took most of an execution.
class TCheckedListing final : public TTextView {
public:
    void Clear() override
    {
        Lines = 0;
        length_ = 0;
        lastLineStart_ = 0;
    }
    void SetColour(TColour) override {}
    void SetFontName(std::string_view) override {}
    void AddLine(std::string_view text) override
    {
        // One memchr each: find_first_of tests every character, instrumented.
        if ((text != " " && text.size() != RecordLineWidth) ||
            text.find('\r') != std::string_view::npos || text.find('\n') != std::string_view::npos)
            std::abort();
        lastLineStart_ = length_;
        length_ += static_cast<std::int64_t>(text.size()) + LineBreakLength;
        ++Lines;
    }
    std::int64_t TextLength() const override { return length_; }
    void Select(std::int64_t start, std::int64_t length) override
    {
        if (start < lastLineStart_ || length <= 0 || start + length > length_)
            std::abort();
    }

    std::size_t Lines = 0;

private:
    std::int64_t length_ = 0;
    std::int64_t lastLineStart_ = 0;
};

class TNoLabel : public TLabelView {
public:
    void SetCaption(std::string_view) override {}
};

class TFailedOpens : public TMessageSink {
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
    if (!frame)
        return 0;
    const auto stream = TFramedStream::Read(data.subspan(frame->HeaderSize));
    if (!stream)
        return 0;
    const TStreamFile file(*stream, frame->Source, frame->StreamChunk);
    if (!file.Ready())
        return 0;
    TDisplaySettings& settings = frame->Settings;
    settings.FileName = file.Name();

    TCheckedListing view;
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

    // A file that opens is opened; one that does not is said once, unless
    // the count let the run open nothing.
    const bool failing =
        frame->Source == TStreamOrigin::MissingName || frame->Source == TStreamOrigin::Directory;
    const bool opening = settings.CountText != "0";
    if (messages.Shown != (failing && opening ? 1 : 0) || (failing && view.Lines > 0))
        std::abort();
    return view.Lines + messages.Shown;
}
