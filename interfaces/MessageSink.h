#pragma once

#include <string_view>

namespace ravelin {

// Where a run sends the messages it shows itself: that its stream did not
// open, or that reading it failed. The window binds it to an
// application-modal message box, the terminal tool to standard error, tests
// to a recorder.
class TMessageSink {
public:
    virtual ~TMessageSink() = default;

    // The run's stream could not be opened, for the system's reason ("No
    // such file or directory"). Every front end names the file after
    // OpenFailurePrefix; the window's box adds nothing, the terminal the
    // reason.
    virtual void ShowOpenFailure(std::string_view fileName, std::string_view reason) = 0;
    // Reading the stream failed (a failing disk, a descriptor open for
    // writing only), for the system's reason: the stream was not read to
    // its end, and the run ended there.
    virtual void ShowReadFailure(std::string_view fileName, std::string_view reason) = 0;
};

inline constexpr std::string_view OpenFailurePrefix = "Failed to open input file ";

} // namespace ravelin
