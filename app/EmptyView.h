#pragma once

#include "ListedRecords.h"
#include "display/DisplaySettings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ravelin {

// Why a run listed no record, in words for the empty view: a chunk of the
// Series 3 layout, a master chunk
// (and that Offset 1 is the first media chunk), a run past the end (with the
// chunks the file holds, which chunksHeld finds only when it is needed), a
// record table too large to list, every record filtered out. When the run
// showed no chunk, the labels still show what an earlier run left there, and
// the text says so. Empty when the run listed records.
// A chunk behind a Series 3 master (series3) holds fragments, not a table;
// a chunk whose count is byte 0 alone reads as garbage by bytes 0-1, and
// the text says why.
std::string EmptyViewText(const TDisplaySettings& settings, const TListedRecords& listed,
                          std::optional<std::int64_t> labelsChunk,
                          const std::function<std::optional<std::int64_t>()>& chunksHeld,
                          std::optional<std::int64_t> series3 = std::nullopt);

} // namespace ravelin
