#pragma once

namespace ravelin {

// What a front end may ask of a run beyond the window's fields: the terminal
// tool's --all and its "-".
struct TRunOptions {
    // Every chunk from the offset to the end of the stream; the count text
    // is not used.
    bool AllChunks = false;
    // When 0 or more, the run reads this descriptor, already open, instead of
    // opening the file name, which still names it in messages.
    int InputDescriptor = -1;
    // List each chunk by its count as the recorder wrote it (byte 0 alone
    // where bit 7 of byte 3 is clear) rather than bytes 0-1.
    bool RecorderCount = false;
    // Open and read on a thread of their own, the run waiting for each read
    // in slices and asking its progress hook between them (OpenRunChunks):
    // a window's run, which a stalled read must not hold.
    bool ReadAside = false;
};

} // namespace ravelin
