#pragma once

#include "display/DisplaySettings.h"
#include "display/TextView.h"
#include "lines/RecordLine.h"
#include "stream/ChunkReader.h"
#include "stream/RecordHeader.h"
#include "stream/RunProgress.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ravelin {

// What a run reports of each chunk it shows, for front ends that say more
// than the two labels (the terminal tool's JSON output).
struct TChunkShown {
    std::int64_t FileOffset = 0;   // where the chunk starts in the file
    std::uint32_t RecordCount = 0; // as the label shows it
    std::array<std::uint8_t, 4> FirstBytes{};
    std::size_t Delivered = 0; // bytes of the chunk the file delivered
};

struct TRecordShown {
    std::int64_t ChunkFileOffset = 0;
    std::size_t Index = 0;
    const TRecordHeader& Header;
    std::int64_t Cursor; // chunk offset of the payload (audio and video)
    const TRecordLine& Line;
};

class TDisplayObserver {
public:
    virtual ~TDisplayObserver() = default;
    // After the labels were set, before the chunk's first record line.
    virtual void ChunkShown(const TChunkShown&) {}
    // After the record's line was appended and coloured.
    virtual void RecordShown(const TRecordShown&) {}
    // After the chunk's last line (its separator, when there is one).
    virtual void ChunkEnded() {}
};

// Where a run puts what it shows: the listing, the two summary labels, the
// reader's message and, optionally, an observer of every chunk and record,
// and the user's hold on the run (a progress dialog, Ctrl-C), which the run
// asks before each chunk after the first and the reader while it waits.
struct TDisplayTargets {
    TTextView& View;
    TLabelView& RecordLabel;
    TLabelView& FirstBytesLabel;
    TMessageSink& Messages;
    TDisplayObserver* Observer = nullptr;
    TRunProgress* Progress = nullptr;
};

// The Display command. One object lives as long as the window (or the
// terminal tool's run) and holds the chunk counter, which keeps its last
// value between runs.
class TDisplayRun {
public:
    // One run: clears the view and lists, for each requested chunk, its
    // record count and first bytes in the two labels and one coloured line
    // per record that passes the type and size filters. Returns the number
    // of chunks shown.
    //
    // Conversion errors (EConvertError) and a refused line (EOutOfResources)
    // end the run by leaving it; what was appended until then stays. The run
    // also ends when the file fails to open (after the reader's message) and
    // at the end of the file: a chunk of which the file delivers fewer than
    // 4 bytes is not shown. The file stays open from the first pass to the
    // end of the run, so a pipe is read once, in order. When the progress
    // hook says to stop, the run ends by EAbort; a chunk whose read it cut
    // is not shown.
    std::int32_t RunDisplay(const TDisplaySettings& settings, const TDisplayTargets& targets);

    // Set to 0 at the start of every run and raised by one after each chunk,
    // so during a pass it is the number of the chunk being shown, counted
    // from the offset.
    std::int32_t ChunkCounter() const noexcept { return chunkCounter_; }

private:
    std::int32_t chunkCounter_ = 0;
};

// Opens the run's stream: the descriptor of the settings when they name one,
// else the file by its name. False after the reader's message.
bool OpenStream(TStreamReader& reader, const TDisplaySettings& settings, TMessageSink& messages);

// The two label captions: "Records: 37(dec)", "First 4 bytes: 25 00 1A 3F".
std::string RecordCaption(std::uint32_t recordCount);
std::string FirstBytesCaption(std::span<const std::uint8_t, 4> firstBytes);

// Whether the size expression keeps a record of this size: "*" keeps all,
// "<n" sizes below n, ">n" sizes above n, a plain number exactly that size,
// compared as unsigned 32-bit numbers. "<" and ">" take at most the ten
// characters after them (UTF-8 characters: a byte that is not part of one
// counts as one). Throws EConvertError for a malformed number.
bool SizePasses(std::string_view expression, std::uint32_t size);

} // namespace ravelin
