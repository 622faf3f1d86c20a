#include "TerminalText.h"

#include "interfaces/MessageSink.h"

namespace ravelin {

std::string OpenFailureText(std::string_view fileName, std::string_view reason)
{
    return std::string(OpenFailurePrefix) + QuoteName(fileName) + ": " + std::string(reason);
}

// Said as a write error is: "write error: No space left on device".
std::string ReadFailureText(std::string_view fileName, std::string_view reason)
{
    return "read error: " + QuoteName(fileName) + ": " + std::string(reason);
}

} // namespace ravelin
