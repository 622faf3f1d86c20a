/*
 * Turns command-line arguments into the list of recordings to walk. A name that is not a directory
 * stands for itself, with its length when it is a regular file. A directory is searched
 * recursively for names ending in .ty, .ty+ or .tmf, in any case, and the matches are sorted by
 * path. A directory with no matches becomes one entry that carries a reason instead of a length.
 * RecordingBytes gives the same length lookup for a single name, and IsShelf tells whether the
 * arguments make more than one stream.
 */
#include "Recordings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace ravelin {
namespace {

namespace fs = std::filesystem;

bool IsRecordingName(const fs::path& path)
{
    static constexpr std::array<std::string_view, 3> Endings{".ty", ".ty+", ".tmf"};
    std::string name = path.filename().string();
    // Lowercasing makes "SHOW.TY" match ".ty"; the char goes through unsigned char because
    // std::tolower of a negative value is undefined.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(Endings.begin(), Endings.end(),
                       [&](std::string_view ending) { return name.ends_with(ending); });
}

bool IsDirectory(const std::string& name)
{
    struct stat status {};
    // stat follows links, so a link to a directory given as an argument is searched, although
    // Collect does not follow links to folders it meets.
    return ::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// "-" is standard input.
std::optional<std::int64_t> RegularLength(const std::string& name)
{
    struct stat status {};
    // For "-" the descriptor of standard input is examined; a pipe or terminal is not regular and
    // so gives no length.
    const int got = name == "-" ? ::fstat(STDIN_FILENO, &status) : ::stat(name.c_str(), &status);
    if (got != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return static_cast<std::int64_t>(status.st_size);
}

// Adds the recordings under a directory. A folder that cannot be read, or
// that vanishes meanwhile, is passed by; links to folders are not followed,
// so no loop can form.
void Collect(const fs::path& directory, std::vector<std::string>& found)
{
    std::error_code error;
    const auto options = fs::directory_options::skip_permission_denied;
    // An error from opening the folder or from a step ends this folder's loop; what was already
    // added stays in found.
    for (fs::directory_iterator it(directory, options, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code typeError;
        // symlink_status keeps a link to a folder from counting as a folder, while is_regular_file
        // follows links, so a link to a recording file is still taken.
        if (fs::is_directory(it->symlink_status(typeError)))
            Collect(it->path(), found);
        else if (it->is_regular_file(typeError) && IsRecordingName(it->path()))
            found.push_back(it->path().string());
    }
}

std::vector<std::string> Below(const std::string& directory)
{
    std::vector<std::string> found;
    Collect(directory, found);
    // directory_iterator gives no set order, so sorting makes the listing the same from run to
    // run.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

std::vector<TRecording> FindRecordings(std::span<const std::string> arguments)
{
    std::vector<TRecording> recordings;
    for (const std::string& argument : arguments) {
        if (!IsDirectory(argument)) {
            // A non-directory argument is listed even when it does not exist; its missing length
            // and the failed open later report it.
            recordings.push_back({argument, RegularLength(argument), std::nullopt});
            continue;
        }
        const std::vector<std::string> found = Below(argument);
        if (found.empty())
            recordings.push_back(
                {argument, std::nullopt, "no recordings (.ty, .ty+, .tmf) under it"});
        for (const std::string& name : found)
            recordings.push_back({name, RegularLength(name), std::nullopt});
    }
    return recordings;
}

std::optional<std::int64_t> RecordingBytes(const std::string& name)
{
    return RegularLength(name);
}

bool IsShelf(std::span<const std::string> arguments)
{
    // Examples: {"a.ty"} gives false, {"dir"} gives true and {"a.ty", "b.ty"} gives true.
    return arguments.size() > 1 || std::any_of(arguments.begin(), arguments.end(), IsDirectory);
}

} // namespace ravelin
