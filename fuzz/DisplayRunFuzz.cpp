// A whole Display run over an arbitrary stream file with settings drawn from
// the input: every record line is 134 characters, errors are only the
// program's own, and no chunk is read outside its bytes.
#include "fuzz/FuzzTarget.h"

#include "base/Exceptions.h"
#include "display/DisplayRun.h"
#include "display/MemoryTextView.h"

#include <array>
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

constexpr std::array<const char*, 8> SizeExpressions{"*",   "<16", ">0",    "0",
                                                     "$10", "<-1", ">1000", "abc"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ravelin;
    if (size < 2 || size > 4 * ChunkSize)
        return 0;
    // Byte 0: switches and the size expression; byte 1: offset and count.
    ravelin::TDisplaySettings settings;
    settings.ShowAudio = data[0] & 1;
    settings.ShowVideo = data[0] & 2;
    settings.ShowOther = data[0] & 4;
    settings.LineBreaks = data[0] & 8;
    settings.SizeExpression = SizeExpressions[(data[0] >> 4) % SizeExpressions.size()];
    settings.OffsetText = std::to_string(static_cast<int>(data[1] & 3) - 1);
    settings.CountText = std::to_string((data[1] >> 2) % 8);

    // A memory file stands in for the stream; it is a regular file to the reader.
    const int fd = ::memfd_create("stream", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (::write(fd, data + 2, size - 2) != static_cast<ssize_t>(size - 2)) {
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
        // "abc" as the size expression stops at the first record.
    }
    ::close(fd);

    for (std::string_view line : view.Lines())
        if (line != " " && line.size() != RecordLineWidth)
            std::abort();
    return 0;
}
