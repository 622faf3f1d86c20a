#pragma once

#include <string>

namespace ravelin {

// The inputs of one Display run, as the window's controls hold them. The
// numeric texts stay texts: each is converted where the run needs it, so a
// malformed one stops the run only when it is first used.
struct TDisplaySettings {
    std::string FileName;             // StreamFileEdit, handed to the reader as typed
    std::string OffsetText = "0";     // OffsetEdit, in chunks; converted by the reader
    std::string CountText = "1";      // ChunksEdit, chunks to show
    std::string SizeExpression = "*"; // SizeEdit: "*", "<n", ">n" or n
    bool ShowAudio = true;            // AudioCheck
    bool ShowVideo = true;            // VideoCheck
    bool ShowOther = true;            // UnknownCheck
    bool LineBreaks = true;           // LineBreakCheck: a one-space line after each chunk
    // The terminal tool's --all: every chunk from the offset to the end of
    // the stream, and CountText is not used.
    bool AllChunks = false;
    // When 0 or more, the run reads this descriptor, already open, instead of
    // opening FileName (the terminal tool's "-"); FileName still names it in
    // messages.
    int InputDescriptor = -1;
};

} // namespace ravelin
