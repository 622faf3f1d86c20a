// ravelin_read_holder SOCKET FROM URING PROGRAM [ARG]...: runs PROGRAM with
// its reads at or past file offset FROM (pread64, preadv, preadv2), and with
// URING "uring" every io_uring_enter too, handed to a supervisor before they
// run: a seccomp filter that notifies them, whose listener is sent over the
// socket SOCKET (SCM_RIGHTS) before PROGRAM is executed. The supervisor
// (HeldReads.h) answers each when it pleases, as a hung network or FUSE
// file system answers a read. A call waiting for its answer hears no signal
// but SIGKILL (SECCOMP_FILTER_FLAG_WAIT_KILLABLE_RECV), as a read of such a
// file system hears none.

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int Fail(const char* what)
{
    std::fprintf(stderr, "ravelin_read_holder: %s: %s\n", what, std::strerror(errno));
    return 125;
}

// The filter as BPF: libseccomp writes it, and the kernel is handed it
// directly, as libseccomp 2.5 cannot ask for killable waits.
bool FilterProgram(std::uint64_t from, bool uring, std::vector<sock_filter>& program)
{
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ALLOW);
    if (!filter)
        return false;
    // Argument 3 of each is the file offset.
    const scmp_arg_cmp atOrPast{3, SCMP_CMP_GE, from, 0};
    bool made = true;
    for (const int call : {SCMP_SYS(pread64), SCMP_SYS(preadv), SCMP_SYS(preadv2)})
        made = made && ::seccomp_rule_add_array(filter, SCMP_ACT_NOTIFY, call, 1, &atOrPast) == 0;
    if (uring)
        made =
            made && ::seccomp_rule_add(filter, SCMP_ACT_NOTIFY, SCMP_SYS(io_uring_enter), 0) == 0;
    const int memory = ::memfd_create("filter", MFD_CLOEXEC);
    made = made && memory >= 0 && ::seccomp_export_bpf(filter, memory) == 0;
    ::seccomp_release(filter);
    if (!made)
        return false;
    const off_t bytes = ::lseek(memory, 0, SEEK_END);
    program.resize(static_cast<std::size_t>(bytes) / sizeof(sock_filter));
    const bool read = ::pread(memory, program.data(), static_cast<std::size_t>(bytes), 0) == bytes;
    ::close(memory);
    return read && !program.empty();
}

bool SendListener(int channel, int listener)
{
    char byte = 'L';
    iovec data{&byte, 1};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &listener, sizeof(int));
    return ::sendmsg(channel, &message, 0) == 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: ravelin_read_holder SOCKET FROM URING PROGRAM [ARG]...\n");
        return 125;
    }
    const int channel = std::atoi(argv[1]);
    const std::uint64_t from = std::strtoull(argv[2], nullptr, 10);
    const bool uring = std::string_view(argv[3]) == "uring";

    std::vector<sock_filter> program;
    if (!FilterProgram(from, uring, program))
        return Fail("cannot make the filter");
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return Fail("PR_SET_NO_NEW_PRIVS");
    sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    const long listener = ::syscall(
        SYS_seccomp, SECCOMP_SET_MODE_FILTER,
        SECCOMP_FILTER_FLAG_NEW_LISTENER | SECCOMP_FILTER_FLAG_WAIT_KILLABLE_RECV, &filter);
    if (listener < 0)
        return Fail("seccomp");
    if (!SendListener(channel, static_cast<int>(listener)))
        return Fail("sending the listener");
    ::close(static_cast<int>(listener));
    ::close(channel);
    ::execv(argv[4], argv + 4);
    return Fail(argv[4]);
}
