#pragma once

#include "analysis/RecordingOverview.h"
#include "analysis/Verdict.h"

#include <QString>

namespace ravelin {

// The Recording window's first answer, from the verdict: "Sound: no problem
// in 21 chunks", "Damaged: 1,623 problems of 4 kinds in 31 chunks",
// "Stopped at chunk 8,001: ...", "Not judged: the Series 3 layout ...", or
// why the file was not read.
QString VerdictHeadline(const TVerdict& verdict);
// While the walk goes on: what it found so far.
QString WalkingHeadline(const TOverviewSnapshot& snapshot);

} // namespace ravelin
