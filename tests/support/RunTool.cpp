#include "RunTool.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace ravelin::test {
namespace {

// Whom TUser::Unprivileged runs as under root: Debian's user and group that
// own nothing.
constexpr const char* UnprivilegedUser = "nobody";
constexpr const char* UnprivilegedGroup = "nogroup";

// Where a shell would find the program `name` on PATH.
std::optional<std::string> FindOnPath(std::string_view name)
{
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
        if (folder.empty())
            continue;
        std::string candidate = std::string(folder) + '/' + std::string(name);
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// Whether a user who owns neither `path` nor a folder above it, and is in
// none of their groups, may pass those folders and has `permission`
// (S_IXOTH, S_IROTH) on it.
bool OthersMay(const std::filesystem::path& path, mode_t permission)
{
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    struct stat status {};
    if (::stat(absolute.c_str(), &status) != 0 || (status.st_mode & permission) == 0)
        return false;
    for (std::filesystem::path folder = absolute.parent_path();; folder = folder.parent_path()) {
        if (::stat(folder.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0)
            return false;
        if (folder == folder.root_path())
            return true;
    }
}

// A fresh temporary folder that every user may pass, holding copies of
// files they could not reach where they are (a tree under /root): the
// program, under its own name, and the sanitizers' suppression files.
// Removed with the object.
class TSharedFolder {
public:
    TSharedFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ravelin-program-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        folder_ = pattern;
        std::filesystem::permissions(folder_, EveryoneRuns);
    }
    TSharedFolder(const TSharedFolder&) = delete;
    TSharedFolder& operator=(const TSharedFolder&) = delete;
    ~TSharedFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The file itself where others may reach it (`permission`: S_IXOTH to
    // run, S_IROTH to read), else a copy of it here.
    std::string Share(const std::string& file, mode_t permission)
    {
        if (OthersMay(file, permission))
            return file;
        const std::filesystem::path copy = folder_ / std::filesystem::path(file).filename();
        std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(copy, EveryoneRuns);
        if (!OthersMay(copy, permission))
            throw std::runtime_error("the temporary folder " + folder_.string() +
                                     " is out of reach of other users");
        return copy.string();
    }

private:
    static constexpr std::filesystem::perms EveryoneRuns =
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
        std::filesystem::perms::others_exec;

    std::filesystem::path folder_;
};

// The sanitizers' options, each naming its suppression file where the
// program run by another user can read it.
std::vector<TEnv> SharedSanitizerOptions(TSharedFolder& shared)
{
    std::vector<TEnv> changes;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* value = std::getenv(name);
        if (!value)
            continue;
        std::string options = value;
        const std::string key = "suppressions=";
        const std::size_t at = options.find(key);
        if (at == std::string::npos || (at > 0 && options[at - 1] != ':'))
            continue;
        const std::size_t from = at + key.size();
        const std::size_t end = std::min(options.find(':', from), options.size());
        const std::string file = options.substr(from, end - from);
        options.replace(from, end - from, shared.Share(file, S_IROTH));
        changes.push_back({name, options});
    }
    return changes;
}

std::vector<std::string> Environment(const std::vector<TEnv>& changes)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const auto name = text.substr(0, text.find('='));
        bool changed = false;
        for (const TEnv& change : changes)
            changed = changed || change.Name == name;
        if (!changed)
            env.emplace_back(text);
    }
    for (const TEnv& change : changes)
        if (change.Value)
            env.push_back(change.Name + "=" + *change.Value);
    return env;
}

// Reads whatever the descriptors deliver until each of them ends; calls
// firstOutput once, when standard output first delivers. stopAfterLine:
// close `out` once it has delivered a line break.
void Drain(TFd& out, std::string& outText, TFd& err, std::string& errText, bool stopAfterLine,
           const std::function<void()>& firstOutput)
{
    std::array<char, 65536> buffer{};
    while (out.Get() >= 0 || err.Get() >= 0) {
        std::array<pollfd, 2> fds{{{out.Get(), POLLIN, 0}, {err.Get(), POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            TFd& fd = i == 0 ? out : err;
            std::string& text = i == 0 ? outText : errText;
            const ssize_t got = ::read(fd.Get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            // A terminal's master side reports EIO once the program has gone.
            if (got <= 0) {
                fd.Close();
                continue;
            }
            text.append(buffer.data(), static_cast<std::size_t>(got));
            if (i == 0 && firstOutput && text.size() == static_cast<std::size_t>(got))
                firstOutput();
            if (i == 0 && stopAfterLine && text.find('\n') != std::string::npos)
                fd.Close();
        }
    }
}

// StalledPipe: reads standard output until it first delivers, then no more;
// once the pipe is full, calls stalled; reads standard error until the
// program ends. A program that does not end within 30 s of that is let go
// by closing standard output, which fails its writes.
void DrainStalled(TFd& out, std::string& outText, TFd& err, std::string& errText,
                  const std::function<void()>& stalled)
{
    std::array<char, 65536> buffer{};
    while (outText.empty()) {
        const ssize_t got = ::read(out.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        outText.append(buffer.data(), static_cast<std::size_t>(got));
    }
    const int capacity = ::fcntl(out.Get(), F_GETPIPE_SZ);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool told = false;
    while (err.Get() >= 0) {
        int queued = 0;
        if (!told && out.Get() >= 0 && ::ioctl(out.Get(), FIONREAD, &queued) == 0 &&
            queued >= capacity) {
            told = true;
            stalled();
        }
        if (out.Get() >= 0 && std::chrono::steady_clock::now() > deadline)
            out.Close();
        pollfd wait{err.Get(), POLLIN, 0};
        if (::poll(&wait, 1, 10) <= 0)
            continue;
        const ssize_t got = ::read(err.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            err.Close();
            continue;
        }
        errText.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

// A pseudo-terminal in raw mode, so "\n" stays "\n": its master and slave.
std::pair<TFd, TFd> Terminal()
{
    int master = -1;
    int slave = -1;
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    return {TFd(master), TFd(slave)};
}

} // namespace

std::optional<std::string> WhyNotUnprivileged()
{
    if (::geteuid() != 0)
        return std::nullopt;
    if (!FindOnPath("setpriv"))
        return "run as root, and setpriv (util-linux), which would run the program as " +
               std::string(UnprivilegedUser) + ", is not on PATH";
    if (!::getpwnam(UnprivilegedUser) || !::getgrnam(UnprivilegedGroup))
        return "run as root, and there is no user " + std::string(UnprivilegedUser) +
               " or no group " + std::string(UnprivilegedGroup) + " to run the program as";
    return std::nullopt;
}

std::pair<TFd, TFd> Pipe()
{
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    return {TFd(ends[0]), TFd(ends[1])};
}

TResult RunTool(const std::string& program, const TRun& run)
{
    std::vector<std::string> args{program};
    std::optional<TSharedFolder> shared;
    std::vector<TEnv> changes = run.Env;
    if (run.User == TUser::Unprivileged) {
        if (const auto why = WhyNotUnprivileged())
            throw std::runtime_error("cannot run " + program + " unprivileged: " + *why);
        // Under root: setpriv takes the user's and group's ids, which leaves
        // it no capability, drops the supplementary groups, and executes
        // the program in its own process, whose id the program keeps.
        if (::geteuid() == 0) {
            shared.emplace();
            for (TEnv& option : SharedSanitizerOptions(*shared))
                changes.push_back(std::move(option));
            args = {*FindOnPath("setpriv"),
                    std::string("--reuid=") + UnprivilegedUser,
                    std::string("--regid=") + UnprivilegedGroup,
                    "--clear-groups",
                    "--",
                    shared->Share(program, S_IXOTH)};
        }
    }
    args.insert(args.end(), run.Args.begin(), run.Args.end());

    TResult result;
    auto [errRead, errWrite] = run.ErrTerminal ? Terminal() : Pipe();
    TFd outRead;
    TFd outWrite;
    if (run.Output == TStdout::Terminal) {
        std::tie(outRead, outWrite) = Terminal();
    } else if (run.Output == TStdout::DevFull) {
        outWrite = TFd(::open("/dev/full", O_WRONLY | O_CLOEXEC));
        if (outWrite.Get() < 0)
            throw std::runtime_error("cannot open /dev/full");
    } else if (run.Output != TStdout::Closed) {
        std::tie(outRead, outWrite) = Pipe();
    }
    if (run.Output == TStdout::ClosedPipe)
        outRead.Close();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (run.Output == TStdout::Closed)
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    else
        posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.Get(), STDERR_FILENO);
    // The program must survive a closed pipe by itself: give it the default
    // SIGPIPE action whatever this process does.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = Environment(changes);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        throw std::runtime_error("posix_spawn failed");
    outWrite.Close();
    errWrite.Close();
    if (run.Started)
        run.Started(pid);

    const std::function<void()> firstOutput = [&] {
        if (run.AfterFirstOutput)
            run.AfterFirstOutput();
        if (run.SignalAfterFirstOutput != 0)
            ::kill(pid, run.SignalAfterFirstOutput);
    };
    if (run.Output == TStdout::StalledPipe)
        DrainStalled(outRead, result.Out, errRead, result.Err, firstOutput);
    else
        Drain(outRead, result.Out, errRead, result.Err, run.Output == TStdout::FirstLine,
              firstOutput);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.ExitCode = WEXITSTATUS(status);
    return result;
}

} // namespace ravelin::test
