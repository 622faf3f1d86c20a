#include "Recordings.h"

#include "cli/InputLength.h"
#include "stream/RecordingFiles.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace ravelin {
namespace {

namespace fs = std::filesystem;

bool IsDirectory(const std::string& name)
{
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Adds the recordings under a directory. A folder that cannot be read, or
// that vanishes meanwhile, is passed by; links to folders are not followed,
// so no loop can form.
void Collect(const fs::path& directory, std::vector<std::string>& found)
{
    std::error_code error;
    const auto options = fs::directory_options::skip_permission_denied;
    for (fs::directory_iterator it(directory, options, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code typeError;
        if (fs::is_directory(it->symlink_status(typeError)))
            Collect(it->path(), found);
        else if (it->is_regular_file(typeError) && IsRecordingName(it->path().filename().string()))
            found.push_back(it->path().string());
    }
}

std::vector<std::string> Below(const std::string& directory)
{
    std::vector<std::string> found;
    Collect(directory, found);
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

std::vector<TRecording> FindRecordings(std::span<const std::string> arguments)
{
    std::vector<TRecording> recordings;
    for (const std::string& argument : arguments) {
        if (!IsDirectory(argument)) {
            recordings.push_back({argument, RecordingBytes(argument), std::nullopt});
            continue;
        }
        const std::vector<std::string> found = Below(argument);
        if (found.empty())
            recordings.push_back({argument, std::nullopt,
                                  "no recordings (" + RecordingEndingsText() + ") under it"});
        for (const std::string& name : found)
            recordings.push_back({name, RecordingBytes(name), std::nullopt});
    }
    return recordings;
}

bool IsShelf(std::span<const std::string> arguments)
{
    return arguments.size() > 1 || std::any_of(arguments.begin(), arguments.end(), IsDirectory);
}

} // namespace ravelin
