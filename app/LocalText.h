#pragma once

#include <QString>

#include <string_view>

namespace ravelin {

// The core's text as the window shows it: bytes in the system's 8-bit
// encoding (UTF-8 here), as file names and reasons come from the system.
inline QString LocalText(std::string_view text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace ravelin
