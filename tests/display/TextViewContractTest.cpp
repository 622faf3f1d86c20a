// The text-view contract for the Qt-free views: the in-memory view and the
// terminal view of ravelin-dump, coloured and plain.

#include "tests/support/TextViewContract.h"
#include "cli/OutputBuffer.h"
#include "cli/listing/TerminalTextView.h"
#include "display/MemoryTextView.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace ravelin::test {
namespace {

class TMemoryHarness : public TTextViewCapabilities {
public:
    TMemoryHarness() = default;
    explicit TMemoryHarness(std::int64_t capacity) : view_(capacity) {}

    TTextView& View() { return view_; }
    std::string Text() const { return view_.Text(); }
    TColour ColourAt(std::int64_t at) const { return view_.ColourAt(at); }
    std::string FontNameAt(std::int64_t at) const { return std::string(view_.FontNameAt(at)); }
    std::int64_t SelectionStart() const { return view_.SelectionStart(); }
    std::int64_t SelectionLength() const { return view_.SelectionLength(); }

private:
    TMemoryTextView view_;
};

// An anonymous file in memory for the view's output, read back from the start.
class TMemoryFile {
public:
    TMemoryFile() : fd_(::memfd_create("terminal", MFD_CLOEXEC))
    {
        if (fd_ < 0)
            ADD_FAILURE() << "memfd_create: " << std::strerror(errno);
    }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;
    ~TMemoryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    int Fd() const noexcept { return fd_; }
    // What was written from offset on.
    std::string ReadFrom(std::size_t offset) const
    {
        std::string bytes;
        std::array<char, 4096> part{};
        for (;;) {
            const ssize_t got =
                ::pread(fd_, part.data(), part.size(), static_cast<off_t>(offset + bytes.size()));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                ADD_FAILURE() << "pread: " << std::strerror(errno);
            if (got <= 0)
                return bytes;
            bytes.append(part.data(), static_cast<std::size_t>(got));
        }
    }

private:
    int fd_;
};

// The terminal view as ravelin-dump drives it, read back from what it wrote:
// its colour codes decoded into a colour per character, and each "\n" read
// as the CR LF that positions count, in the colour in force when it was
// written. Reading writes out the line the view holds back, as the end of a
// run does; the text is all the view wrote, since a Clear cannot take back
// what went to the terminal.
template <TTerminalTextView::TOutput Output> class TTerminalHarness : public TTextViewCapabilities {
public:
    static constexpr bool HasCapacity = false;
    static constexpr bool HasTypeface = false;
    static constexpr bool ShowsColour = Output == TTerminalTextView::TOutput::Coloured;
    static constexpr bool BreaksTakeColour = false;
    static constexpr bool RecoloursEarlierLines = false;
    static constexpr bool ClearTakesBackText = false;

    TTextView& View() { return view_; }
    std::string Text() const
    {
        Decode();
        return text_;
    }
    TColour ColourAt(std::int64_t at) const
    {
        Decode();
        return colours_.at(static_cast<std::size_t>(at));
    }
    std::int64_t SelectionStart() const { return view_.SelectionStart(); }
    std::int64_t SelectionLength() const { return view_.SelectionLength(); }

private:
    // A buffer far smaller than a listing line, so lines and colour codes
    // cross its drains as they do in a long listing.
    static constexpr std::size_t BufferCapacity = 50;

    void Decode() const
    {
        view_.EmitPending();
        EXPECT_TRUE(out_.Flush()) << "the output could not be written";
        const std::string bytes = file_.ReadFrom(decoded_);
        decoded_ += bytes.size();
        std::string_view rest = bytes;
        while (!rest.empty()) {
            const char c = rest.front();
            if (c == '\x1b') {
                rest.remove_prefix(DecodeCode(rest));
                continue;
            }
            rest.remove_prefix(1);
            if (c == '\n') {
                text_ += "\r\n";
                colours_.insert(colours_.end(), 2, colour_);
            } else {
                text_ += c;
                colours_.push_back(colour_);
            }
        }
    }

    // Reads ESC "[0m" or ESC "[38;2;R;G;Bm" at the start of code into
    // colour_; returns its length, or all of code when it is neither.
    std::size_t DecodeCode(std::string_view code) const
    {
        constexpr std::string_view Reset = "\x1b[0m";
        constexpr std::string_view Foreground = "\x1b[38;2;";
        if (code.starts_with(Reset)) {
            colour_ = Colours::Black;
            return Reset.size();
        }
        const auto end = code.find('m');
        if (code.starts_with(Foreground) && end != std::string_view::npos) {
            std::array<std::uint8_t, 3> parts{};
            const char* at = code.data() + Foreground.size();
            const char* const last = code.data() + end;
            bool valid = true;
            for (std::size_t part = 0; part < parts.size() && valid; ++part) {
                const auto [next, error] = std::from_chars(at, last, parts[part]);
                valid = error == std::errc() && next != at &&
                        (part + 1 == parts.size() ? next == last : next < last && *next == ';');
                at = next + 1;
            }
            if (valid) {
                colour_ = {parts[0], parts[1], parts[2]};
                return end + 1;
            }
        }
        ADD_FAILURE() << "not a colour code: "
                      << testing::PrintToString(std::string(code.substr(0, 20)));
        return code.size();
    }

    TMemoryFile file_;
    // Reading back writes out the line held back.
    mutable TOutputBuffer out_{file_.Fd(), BufferCapacity};
    mutable TTerminalTextView view_{out_, Output};
    mutable std::size_t decoded_ = 0; // bytes of the file read so far
    mutable std::string text_;
    mutable std::vector<TColour> colours_;
    mutable TColour colour_ = Colours::Black;
};

using TColouredTerminalHarness = TTerminalHarness<TTerminalTextView::TOutput::Coloured>;
using TPlainTerminalHarness = TTerminalHarness<TTerminalTextView::TOutput::Plain>;

INSTANTIATE_TYPED_TEST_SUITE_P(Memory, TextViewContract, ::testing::Types<TMemoryHarness>);
INSTANTIATE_TYPED_TEST_SUITE_P(ColouredTerminal, TextViewContract,
                               ::testing::Types<TColouredTerminalHarness>);
INSTANTIATE_TYPED_TEST_SUITE_P(PlainTerminal, TextViewContract,
                               ::testing::Types<TPlainTerminalHarness>);

} // namespace
} // namespace ravelin::test
