#include "RecordLine.h"

#include "base/HexText.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ravelin {
namespace {

constexpr int WindowBytes = static_cast<int>(PayloadWindowBytes);
constexpr std::uint32_t AllPresent = (std::uint32_t{1} << WindowBytes) - 1;

void PutHex(char* at, std::uint8_t byte) noexcept
{
    const auto digits = Hex2(byte);
    at[0] = digits[0];
    at[1] = digits[1];
}

// Every byte of a whole window, unrolled: the loop's counter and column
// arithmetic cost more than the stores.
template <std::size_t... J>
void PutWholeWindow(char* out, const TPayloadWindow& window, std::index_sequence<J...>) noexcept
{
    (PutHex(out + WindowByteColumn(static_cast<int>(J)), window.Bytes[J]), ...);
}

void Put(char* at, std::string_view text) noexcept
{
    std::memcpy(at, text.data(), text.size());
}

void AddSpan(TRecordLine& line, int start, int length, TColour colour,
             bool overLineBreak = false) noexcept
{
    line.SpanSlots[line.SpanCount++] = {start, length, colour, overLineBreak};
}

// The window bytes that lie in the first `limit` bytes of the chunk, written
// in place: a window returned by value went through the stack in pieces and
// was read back whole, a stall on every line.
void ReadWindow(TPayloadWindow& window, const TChunk& chunk, std::int64_t cursor,
                std::int64_t limit) noexcept
{
    const std::int64_t first = cursor - static_cast<std::int64_t>(PayloadWindowBefore);
    if (first >= 0 && first + WindowBytes <= limit) {
        // The usual case: the whole window lies in the chunk.
        std::copy_n(chunk.data() + first, WindowBytes, window.Bytes.data());
        window.Present = AllPresent;
        return;
    }
    for (int j = 0; j < WindowBytes; ++j) {
        const std::int64_t at = first + j;
        if (at >= 0 && at < limit) {
            window.Bytes[static_cast<std::size_t>(j)] = chunk[static_cast<std::size_t>(at)];
            window.Present |= std::uint32_t{1} << j;
        }
    }
}

// What every line of the kind holds before its bytes are filled in: spaces,
// " | " and, for audio and video, " size=".
constexpr std::array<char, RecordLineWidth> BlankLine(bool media)
{
    std::array<char, RecordLineWidth> blank{};
    blank.fill(' ');
    const auto put = [&blank](int at, std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            blank[static_cast<std::size_t>(at) + i] = text[i];
    };
    put(LineColumns::Separator.Start, " | ");
    if (media)
        put(LineColumns::Size.Start, " size=");
    return blank;
}
constexpr auto OtherBlank = BlankLine(false);
constexpr auto MediaBlank = BlankLine(true);

} // namespace

TRecordLine FormatRecordLine(const TRecordHeader& header, const TChunk& chunk, std::int64_t cursor,
                             std::size_t validBytes) noexcept
{
    TRecordLine line;
    line.Kind = RecordKind(header.Type, header.Subtype);
    line.Size = header.Size;
    const bool media = IsAudioOrVideo(header.Type);
    line.Chars = media ? MediaBlank : OtherBlank;
    char* const out = line.Chars.data();

    for (int i = 0; i < static_cast<int>(RecordHeaderSize); ++i)
        PutHex(out + HeaderByteColumn(i), header.Raw[static_cast<std::size_t>(i)]);
    Put(out + LineColumns::Kind.Start, line.Kind.Text());

    if (media) {
        const auto digits = Hex5(header.Size);
        std::memcpy(out + LineColumns::Size.Start + 6, digits.data(), digits.size());

        const auto limit = static_cast<std::int64_t>(std::min(validBytes, ChunkSize));
        ReadWindow(line.Window, chunk, cursor, limit);
        if (line.Window.Present == AllPresent) {
            PutWholeWindow(out, line.Window, std::make_index_sequence<PayloadWindowBytes>{});
        } else {
            for (int j = 0; j < WindowBytes; ++j) {
                const auto index = static_cast<std::size_t>(j);
                if (line.Window.Has(index))
                    PutHex(out + WindowByteColumn(j), line.Window.Bytes[index]);
                else
                    Put(out + WindowByteColumn(j), "--");
            }
        }
    }

    // The window bytes past a short payload: from the first of them (and the
    // space before it where it opens a group) over the end of the line and
    // its line break.
    if (media && header.Size < PayloadWindowAfter) {
        const int beyond = static_cast<int>(PayloadWindowAfter - header.Size);
        const int length = 3 * beyond + beyond / 4;
        AddSpan(line, static_cast<int>(RecordLineWidth) - length, length, Colours::Red, true);
    }
    AddSpan(line, LineColumns::WindowBefore.Start, LineColumns::WindowBefore.Width, Colours::Red);
    if (media)
        AddSpan(line, LineColumns::Kind.Start, LineColumns::Kind.Width, *line.Kind.Colour);
    AddSpan(line, LineColumns::SizeText.Start, LineColumns::SizeText.Width, Colours::Green);
    return line;
}

} // namespace ravelin
