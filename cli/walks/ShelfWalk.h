#pragma once

#include "cli/Options.h"

namespace ravelin {

// --check and --summary: one walk over each stream the FILEs stand for (a
// directory stands for the recordings under it), `--jobs` of them at once,
// with their output in the files' order, byte for byte what one job puts
// out. For one FILE the report is the stream's alone; for several, each line
// and object names its file, --check ends each file with its verdict and
// --summary prints a table, a row a file. Shows a status line on standard
// error when it is a terminal and --quiet was not given. Returns the exit
// code: 1 when a file could not be opened or read, which wins over 3 when
// --check found problems.
int RunWalks(const TDumpOptions& options, int outFd, int errFd);

} // namespace ravelin
