#pragma once

#include "ListedRecords.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace ravelin {

// What the window looks up in the file after a run, read aside under the
// window's progress dialog (ReadAsideFor): the Series 3 master the run's
// chunks lie behind, if any; and, for the empty view's word, how many
// chunks the file holds.
std::optional<std::int64_t> Series3Behind(QWidget& window, const std::string& fileName,
                                          const TListedRecords& listed,
                                          std::chrono::milliseconds delay);
std::function<std::optional<std::int64_t>()> ChunksHeldAside(QWidget& window, std::string fileName,
                                                             std::chrono::milliseconds delay);

} // namespace ravelin
