#include "DisplayRun.h"

#include "base/Exceptions.h"
#include "base/HexText.h"
#include "base/IntegerText.h"
#include "base/Utf8Text.h"
#include "lines/RecordLine.h"
#include "run/RunChunks.h"
#include "stream/Chunk.h"
#include "stream/RecordHeader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace ravelin {

std::string RecordCaption(std::uint32_t recordCount)
{
    return "Records: " + std::to_string(recordCount) + "(dec)";
}

std::string FirstBytesCaption(std::span<const std::uint8_t, 4> firstBytes)
{
    return "First 4 bytes: " + HexBytes(firstBytes);
}

bool SizePasses(std::string_view expression, std::uint32_t size)
{
    if (expression == "*")
        return true;
    bool shown = true;
    const char first = expression.empty() ? '\0' : expression.front();
    // At most ten characters follow "<" or ">", cut between characters so
    // that the error quoting them stays valid text.
    const auto bound = [expression] { return Utf8Prefix(expression.substr(1), 10); };
    // Each test converts its own text afresh, in this order.
    if (first == '<' && static_cast<std::uint32_t>(StrToInt(bound())) <= size)
        shown = false;
    if (first == '>' && static_cast<std::uint32_t>(StrToInt(bound())) >= size)
        shown = false;
    if (first != '<' && first != '>' && static_cast<std::uint32_t>(StrToInt(expression)) != size)
        shown = false;
    return shown;
}

namespace {

bool TypePasses(const TDisplaySettings& settings, std::uint8_t type) noexcept
{
    if (type == AudioType)
        return settings.ShowAudio;
    if (type == VideoType)
        return settings.ShowVideo;
    return settings.ShowOther;
}

// The count is converted before each pass; --all goes on as far as the
// counter can count.
bool MoreChunks(const TDisplaySettings& settings, const TRunOptions& options,
                std::int32_t chunkCounter)
{
    if (options.AllChunks)
        return chunkCounter < std::numeric_limits<std::int32_t>::max();
    return StrToInt(settings.CountText) > chunkCounter;
}

// What the progress hook is told of the count, once it converted.
std::optional<std::int64_t> ChunksAsked(const TDisplaySettings& settings,
                                        const TRunOptions& options)
{
    if (options.AllChunks)
        return std::nullopt;
    return StrToInt(settings.CountText);
}

// The chunk's delivered bytes from `at` on; none when `at` lies outside them.
std::span<const std::uint8_t> DeliveredFrom(const TChunk& chunk, std::int64_t at,
                                            std::size_t delivered) noexcept
{
    const auto end = static_cast<std::int64_t>(std::min(delivered, ChunkSize));
    if (at < 0 || at >= end)
        return {};
    return std::span(chunk).subspan(static_cast<std::size_t>(at),
                                    static_cast<std::size_t>(end - at));
}

} // namespace

std::int32_t TDisplayRun::RunDisplay(const TDisplaySettings& settings,
                                     const TDisplayTargets& targets, const TRunOptions& options)
{
    TTextView& view = targets.View;
    view.Clear();
    view.SetColour(Colours::Black);
    view.SetFontName("Fixedsys");
    chunkCounter_ = 0;
    convertFailed_.reset();
    chunksHeld_.reset();
    streamChunks_.reset();

    // Opened at the first pass, so a count below one opens nothing, and kept
    // open to the end of the run.
    std::unique_ptr<TRunChunks> stream;

    while (Converting(TNumericField::Count,
                      [&] { return MoreChunks(settings, options, chunkCounter_); })) {
        if (!stream) {
            // A file that does not open ends the run after its message. The
            // count converted just now; the offset converts once the file is
            // open.
            const std::optional<std::int64_t> chunksAsked = ChunksAsked(settings, options);
            TOpenedChunks opened = Converting(TNumericField::Offset, [&] {
                return OpenRunChunks({settings.FileName, options.InputDescriptor},
                                     settings.OffsetText, targets.Progress, chunksAsked,
                                     options.ReadAside);
            });
            if (opened.Stopped)
                throw EAbort("");
            if (!opened.Chunks) {
                targets.Messages.ShowOpenFailure(settings.FileName, std::strerror(opened.Error));
                break;
            }
            stream = std::move(opened.Chunks);
            chunksHeld_ = stream->ChunksHeld();
            if (const auto length = stream->StreamLength())
                streamChunks_ = (*length + ChunkBytes - 1) / ChunkBytes;
        } else if (!stream->KeepGoing(chunkCounter_)) {
            throw EAbort("");
        }
        const auto [chunk, read, place] = stream->Next(chunkCounter_);
        // A stop is not the stream's end: what the cut read brought is not shown.
        if (read.Stopped)
            throw EAbort("");
        // Nor is a failed read: what came before the failure is not the
        // chunk, and what follows it was never read.
        if (read.Error != 0) {
            targets.Messages.ShowReadFailure(settings.FileName, std::strerror(read.Error));
            break;
        }
        // At the end of the file there is nothing more to show; a file that
        // became shorter than it was says so, after what it still held.
        if (read.Delivered < RecordTableOffset) {
            if (read.Shrank)
                targets.Messages.ShowReadFailure(settings.FileName, ShrinkText(*read.Shrank));
            break;
        }

        const std::uint32_t recordCount =
            options.RecorderCount ? RecorderRecordCount(chunk) : RecordCount(chunk);
        const std::span<const std::uint8_t, 4> firstBytes(chunk.data(), 4);
        targets.RecordLabel.SetCaption(RecordCaption(recordCount));
        targets.FirstBytesLabel.SetCaption(FirstBytesCaption(firstBytes));
        if (targets.Observer)
            targets.Observer->ChunkShown(
                {place,
                 RecordCount(chunk),
                 RecorderRecordCount(chunk),
                 {firstBytes[0], firstBytes[1], firstBytes[2], firstBytes[3]},
                 read.Delivered});

        const bool colour = view.ShowsColour();
        std::int64_t cursor = FirstPayloadOffset(recordCount);
        const std::size_t listable = ListableRecords(recordCount, read.Delivered);
        for (std::size_t index = 0; index < listable; ++index) {
            const TRecordHeader header = DecodeRecordHeader(chunk, index);
            // The size filter runs whatever the type filter decided, so a
            // malformed expression stops the run even for hidden types.
            const bool typeShown = TypePasses(settings, header.Type);
            const bool sizeShown = Converting(TNumericField::Size, [&] {
                return SizePasses(settings.SizeExpression, header.Size);
            });
            if (typeShown && sizeShown) {
                const TRecordLine line = FormatRecordLine(header, chunk, cursor, read.Delivered);
                view.AddLine(line.Text());
                if (colour)
                    for (const TColourSpan& span : line.Spans()) {
                        view.Select(LastLineStart(view, line.Text().size()) + span.Start,
                                    span.Length + (span.OverLineBreak ? LineBreakLength : 0));
                        view.SetColour(span.Colour);
                    }
                if (targets.Observer)
                    targets.Observer->RecordShown({place, index, header, cursor, line,
                                                   DeliveredFrom(chunk, cursor, read.Delivered)});
            } else if (targets.Observer) {
                targets.Observer->RecordHidden({place, index, header, typeShown, sizeShown});
            }
            if (IsAudioOrVideo(header.Type))
                cursor += header.Size;
        }

        if (settings.LineBreaks)
            view.AddLine(" ");
        if (targets.Observer)
            targets.Observer->ChunkEnded();
        ++chunkCounter_;
        if (read.Shrank) {
            targets.Messages.ShowReadFailure(settings.FileName, ShrinkText(*read.Shrank));
            break;
        }
    }
    return chunkCounter_;
}

} // namespace ravelin
