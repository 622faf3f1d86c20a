#pragma once

#include "base/Exceptions.h"
#include "display/DisplaySettings.h"
#include "interfaces/DisplayObserver.h"
#include "interfaces/MessageSink.h"
#include "interfaces/RunProgress.h"
#include "interfaces/TextView.h"
#include "run/RunOptions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ravelin {

// Where a run puts what it shows: the listing, the two summary labels, the
// message for a file that does not open and, optionally, an observer of every chunk and record,
// and the user's hold on the run (a progress dialog, Ctrl-C), which the run
// asks before each chunk after the first and while it waits for a pipe.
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
    // also ends when the file fails to open or a read fails (after its
    // message; a chunk whose read failed is not shown) and at the end of the
    // file: a chunk of which the file delivers fewer than 4 bytes is not
    // shown. The file stays open from the first pass to the
    // end of the run, so a pipe is read once, in order (TRunStream). When the progress
    // hook says to stop, the run ends by EAbort; a chunk whose read it cut
    // is not shown.
    std::int32_t RunDisplay(const TDisplaySettings& settings, const TDisplayTargets& targets,
                            const TRunOptions& options = {});

    // Set to 0 at the start of every run and raised by one after each chunk,
    // so during a pass it is the number of the chunk being shown, counted
    // from the offset.
    std::int32_t ChunkCounter() const noexcept { return chunkCounter_; }
    // The field whose text ended the last run with EConvertError; none when
    // no conversion failed.
    std::optional<TNumericField> ConvertFailed() const noexcept { return convertFailed_; }
    // The chunks the last run's stream holds from its offset on, and in all
    // (a partial last one counted), as its source knew on opening it; none
    // for a pipe, or when nothing was opened.
    std::optional<std::int64_t> ChunksHeld() const noexcept { return chunksHeld_; }
    std::optional<std::int64_t> StreamChunks() const noexcept { return streamChunks_; }

private:
    // Runs one conversion of the field's text, noting the field when it fails.
    template <typename TConvert> auto Converting(TNumericField field, TConvert convert)
    {
        try {
            return convert();
        } catch (const EConvertError&) {
            convertFailed_ = field;
            throw;
        }
    }

    std::int32_t chunkCounter_ = 0;
    std::optional<TNumericField> convertFailed_;
    std::optional<std::int64_t> chunksHeld_;
    std::optional<std::int64_t> streamChunks_;
};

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
