#pragma once

// Stops a run of a built program while one of its reads hangs, as a read of
// a hung network or FUSE file system hangs: the read is held before it runs
// (a seccomp filter hands it to a supervisor here, ReadHolderMain.cpp), and
// hears no signal meanwhile.

#include "tests/support/RunTool.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace ravelin::test {

// Which of the program's reads are held.
struct THoldPlan {
    // Every pread64, preadv and preadv2 at or past this file offset.
    std::int64_t From = 0;
    // And every io_uring_enter: the quick walk's waits for its table reads.
    bool Uring = false;
};

struct THeldStop {
    TResult Result;
    // A read was held, and the signal sent while it was.
    bool Held = false;
    // From the signal to the program's end.
    std::chrono::milliseconds ExitedAfter{0};
};

// Runs the program with its reads held as planned, and sends it `signal`
// once one is held. Held reads are let go 8 s after the signal, so that a
// program that waits for its read ends, late, rather than never; one that
// holds no read within 30 s is killed.
THeldStop RunStoppedInHeldRead(const std::string& program, TRun run, THoldPlan plan, int signal);

} // namespace ravelin::test
