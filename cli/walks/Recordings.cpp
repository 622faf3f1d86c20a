#include "Recordings.h"

#include "cli/InputLength.h"
#include "stream/RecordingFiles.h"

#include "stream/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelin {
namespace {

bool IsDirectory(const std::string& name)
{
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string Joined(const std::string& folder, const char* name)
{
    return folder + (folder.ends_with('/') ? "" : "/") + name;
}

// Adds the recordings under the folder open as `fd` (which it closes),
// named `path`. Each folder is opened from its parent, so that a path of
// any length is walked; links to folders are not followed, so no loop can
// form; a link to a file with a recording's name is taken.
void Collect(int fd, const std::string& path, std::vector<TRecording>& found)
{
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        found.push_back({path, std::nullopt, errno});
        ::close(fd);
        return;
    }
    std::vector<std::string> folders;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                found.push_back({path, std::nullopt, errno});
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status {};
        bool known = ::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0;
        if (known && S_ISDIR(status.st_mode)) {
            folders.emplace_back(name);
            continue;
        }
        if (!IsRecordingName(name))
            continue;
        // A link is taken for what it names; one that names nothing is
        // still a recording that does not open.
        if (known && S_ISLNK(status.st_mode) &&
            ::fstatat(::dirfd(dir), entry->d_name, &status, 0) != 0)
            known = false;
        if (!known || S_ISREG(status.st_mode))
            found.push_back(
                {Joined(path, entry->d_name),
                 known ? std::optional(static_cast<std::int64_t>(status.st_size)) : std::nullopt});
    }
    for (const std::string& folder : folders) {
        const int child =
            ::openat(::dirfd(dir), folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            found.push_back({Joined(path, folder.c_str()), std::nullopt, errno});
        else
            Collect(child, Joined(path, folder.c_str()), found);
    }
    ::closedir(dir);
}

// The recordings under a directory, and the folders under it that could not
// be opened or read, with the system's error number.
std::vector<TRecording> Below(const std::string& directory)
{
    std::vector<TRecording> found;
    const int fd = OpenFile(directory, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        found.push_back({directory, std::nullopt, errno});
    else
        Collect(fd, directory, found);
    std::sort(found.begin(), found.end(),
              [](const TRecording& a, const TRecording& b) { return a.Name < b.Name; });
    return found;
}

} // namespace

std::string NoRecordingsText()
{
    return "no recordings (" + RecordingEndingsText() + ") under it";
}

std::vector<TRecording> FindRecordings(std::span<const std::string> arguments)
{
    std::vector<TRecording> recordings;
    for (const std::string& argument : arguments) {
        if (!IsDirectory(argument)) {
            recordings.push_back({argument, RecordingBytes(argument)});
            continue;
        }
        std::vector<TRecording> found = Below(argument);
        if (found.empty())
            recordings.push_back({argument, std::nullopt, 0, true});
        // A shelf may hold a hundred thousand: its entries are moved, not
        // copied beside the first.
        if (recordings.empty())
            recordings = std::move(found);
        else
            recordings.insert(recordings.end(), std::make_move_iterator(found.begin()),
                              std::make_move_iterator(found.end()));
    }
    return recordings;
}

bool IsShelf(std::span<const std::string> arguments)
{
    return arguments.size() > 1 || std::any_of(arguments.begin(), arguments.end(), IsDirectory);
}

} // namespace ravelin
