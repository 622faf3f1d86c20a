#pragma once

// The window program's command line, read before Qt is started: --help,
// --version and usage errors are answered without a display. Qt's own
// options (-platform NAME, -style NAME, ...) are left for QApplication,
// which takes them out of the arguments it is given; everything else is
// read as the terminal tools read theirs.

#include "base/CommandLine.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

// A copy of main's arguments for QApplication to take its options from. Qt
// takes them wherever they stand, even behind "--", so it is shown only the
// part before; what follows "--" is ours, for a FILE that starts with a dash.
class TWindowArguments {
public:
    TWindowArguments(int argc, char* argv[]);
    TWindowArguments(const TWindowArguments&) = delete;
    TWindowArguments& operator=(const TWindowArguments&) = delete;

    // For QApplication's constructor, which keeps both as long as it lives
    // and takes its options out of them.
    int& QtCount() { return qtCount_; }
    char** QtValues() { return qtValues_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> qtValues_; // into texts_, ending in a null
    int qtCount_ = 0;
};

class TWindowCommandLine {
public:
    enum class TRequest { Window, Help, Version, UsageError };

    // The arguments after the program's name.
    explicit TWindowCommandLine(std::span<const std::string_view> args);

    TRequest Request() const noexcept { return request_; }
    // FILE, for the window's stream field.
    const std::optional<std::string>& File() const noexcept { return file_; }
    // Prints the help, the version or the usage error and gives the exit
    // status.
    int Answer() const;

private:
    TRequest request_ = TRequest::Window;
    std::optional<std::string> file_;
    std::string error_; // for UsageError: what was wrong
};

// The window's options, for its help and the shell completions.
std::span<const TOptionSpec> WindowOptions() noexcept;

} // namespace ravelin
