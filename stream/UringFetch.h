#pragma once

#include "stream/PageFetch.h"

#include <cstddef>
#include <memory>

namespace ravelin {

// A fetch through the kernel's io_uring, polled or not; none where the
// kernel will not give such a ring (an old kernel, a sandbox that forbids
// it, a polled ring that can read only registered files).
std::unique_ptr<TPageFetch> MakeUringFetch(int fd, std::size_t depth, bool polled);

} // namespace ravelin
