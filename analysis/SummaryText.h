#pragma once

#include "analysis/StreamSummary.h"

#include <string>

namespace ravelin {

// What a stream holds, as a short table to read at a glance: its chunks,
// archive members and layout, records, duration, the totals by kind and by
// type, and the problems by kind. ravelin-dump --summary prints it, and the
// window's Recording window shows the same text. Names from the file (an
// archive member's) have their control characters escaped
// (EscapeControls), so that none can drive a terminal or break a line.
// ProblemsFirst: the problems come first, as the window shows them, a line
// a kind, before the figures they are found among.
enum class TSummaryOrder { AsPrinted, ProblemsFirst };
std::string SummaryText(const TStreamSummary& summary,
                        TSummaryOrder order = TSummaryOrder::AsPrinted);

} // namespace ravelin
