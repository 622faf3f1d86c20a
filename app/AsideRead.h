#pragma once

#include "RunProgressDialog.h"
#include "run/ReadAside.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace ravelin {

// A look into the file that a window needs (where a chunk ends, which chunk
// a byte lies in, whether a master chunk opens a Series 3 part), read on a
// thread of its own under the window's progress dialog, so that a read that
// stalls holds the window no longer than a moment, and Cancel gives up on
// it. Nothing when it was given up on. The read must own what it reads
// with: it may outlive the call.
template <typename T>
std::optional<T> ReadAsideFor(QWidget& window, std::function<T()> read,
                              std::chrono::milliseconds delay = ProgressDelay)
{
    auto result = std::make_shared<std::optional<T>>();
    TReadAside aside;
    TRunProgressDialog progress(window, delay);
    if (!aside.Run([result, read = std::move(read)] { *result = read(); }, &progress, {}))
        return std::nullopt;
    return std::move(*result);
}

} // namespace ravelin
