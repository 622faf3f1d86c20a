// A whole Display run over an arbitrary stream file with settings drawn from
// the input: every record line is 134 characters, errors are only the
// program's own, and no chunk is read outside its bytes.
#include "fuzz/FuzzTarget.h"
#include "fuzz/StreamInputs.h"

#include "base/Exceptions.h"
#include "display/DisplayRun.h"
#include "display/MemoryTextView.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

class TNoLabel : public ravelin::TLabelView {
public:
    void SetCaption(std::string_view) override {}
};

class TNoMessages : public ravelin::TMessageSink {
public:
    void ShowMessage(std::string_view, std::string_view) override {}
};

} // namespace

std::size_t ravelin::fuzz::RunFuzzInput(std::span<const std::uint8_t> data)
{
    if (data.size() < DisplayRunHeaderSize || data.size() > DisplayRunHeaderSize + 4 * ChunkSize)
        return 0;
    TDisplayRunHeader header;
    std::copy_n(data.begin(), DisplayRunHeaderSize, header.begin());
    TDisplaySettings settings = DisplayRunSettings(header);
    const auto stream = data.subspan(DisplayRunHeaderSize);

    // A memory file stands in for the stream; it is a regular file to the reader.
    const int fd = ::memfd_create("stream", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (::write(fd, stream.data(), stream.size()) != static_cast<ssize_t>(stream.size())) {
        ::close(fd);
        return 0;
    }
    settings.FileName = "/proc/self/fd/" + std::to_string(fd);

    TMemoryTextView view;
    TNoLabel recordLabel;
    TNoLabel firstBytesLabel;
    TNoMessages messages;
    try {
        TDisplayRun().RunDisplay(settings, {view, recordLabel, firstBytesLabel, messages});
    } catch (const EConvertError&) {
        // A malformed size expression stops at the first record.
    }
    ::close(fd);

    const auto lines = view.Lines();
    for (std::string_view line : lines)
        if (line != " " && line.size() != RecordLineWidth)
            std::abort();
    return lines.size();
}
