#pragma once

#include "analysis/StreamSummary.h"

#include <string>
#include <string_view>

namespace ravelin {

// How a name from the file (an archive member's) is shown: the terminal
// escapes its control characters, the window its own way.
using TNameShown = std::string (*)(std::string_view name);

// What a stream holds, as a short table to read at a glance: its chunks,
// archive members and layout, records, duration, the totals by kind and by
// type, and the problems by kind. ravelin-dump --summary prints it, and the
// window's Recording window shows the same text.
std::string SummaryText(const TStreamSummary& summary, TNameShown nameShown);

} // namespace ravelin
