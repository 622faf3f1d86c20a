#include "FileDescriptor.h"

#include <cerrno>
#include <string>

#include <fcntl.h>

namespace ravelin {

int OpenFile(const std::string& name, int flags) noexcept
{
    const int fd = ::open(name.c_str(), flags | O_CLOEXEC);
    if (fd >= 0 || errno != ENAMETOOLONG)
        return fd;
    // Longer than the system takes at once (PATH_MAX): one folder at a
    // time, each opened from the last, as a walk down the tree would.
    int at = name.starts_with('/') ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : AT_FDCWD;
    if (at == -1)
        return -1;
    std::size_t from = 0;
    for (;;) {
        while (from < name.size() && name[from] == '/')
            ++from;
        const std::size_t slash = name.find('/', from);
        const std::string part = name.substr(from, slash - from);
        const bool last =
            slash == std::string::npos || name.find_first_not_of('/', slash) == std::string::npos;
        const int next = ::openat(at, part.empty() ? "." : part.c_str(),
                                  last ? flags | O_CLOEXEC : O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        if (at != AT_FDCWD)
            ::close(at);
        if (next < 0 || last) {
            errno = error;
            return next;
        }
        at = next;
        from = slash + 1;
    }
}

} // namespace ravelin
