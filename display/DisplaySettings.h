#pragma once

#include <string>

namespace ravelin {

// The inputs of one Display run, as the window's controls hold them. The
// numeric texts stay texts: each is converted where the run needs it, so a
// malformed one stops the run only when it is first used.
struct TDisplaySettings {
    std::string FileName;             // StreamFileEdit, opened as typed
    std::string OffsetText = "0";     // OffsetEdit, in chunks; converted once the file is open
    std::string CountText = "1";      // ChunksEdit, chunks to show
    std::string SizeExpression = "*"; // SizeEdit: "*", "<n", ">n" or n
    bool ShowAudio = true;            // AudioCheck
    bool ShowVideo = true;            // VideoCheck
    bool ShowOther = true;            // UnknownCheck
    bool LineBreaks = true;           // LineBreakCheck: a one-space line after each chunk
};

// The settings a run converts from their texts, so that a front end can name
// the one whose text was not a number.
enum class TNumericField { Offset, Count, Size };

} // namespace ravelin
