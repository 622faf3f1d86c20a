// The Recording window's walk over a whole recording, against ravelin-dump
// --check --summary over the same file: the time from the walk's start to
// the record tables' verdict and to the whole overview shown, the time until
// its first problem can be chosen (the window shows what the walk found as
// it goes), and the peak memory it took.
//
//   ravelin_overview_bench FILE [RAVELIN-DUMP]
//
// The file is read once first, so both walks find it in the page cache.

#include "ChunkMapView.h"
#include "RecordingWindow.h"

#include <QApplication>
#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::char_traits<char>::length(field));
    return -1;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Warm(const char* file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())))
        ;
}

// The terminal tool's time and peak memory, as a child of its own.
void MeasureDump(const char* dump, const char* file)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout))
            _exit(127);
        execl(dump, dump, "--check", "--summary", file, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    std::printf("ravelin-dump --check --summary   %8.3f s   peak %6ld MiB\n", Seconds(start),
                usage.ru_maxrss / 1024);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: ravelin_overview_bench FILE [RAVELIN-DUMP]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    Warm(argv[1]);
    if (argc > 2)
        MeasureDump(argv[2], argv[1]);

    QApplication application(argc, argv);
    ravelin::TRecordingWindow overview;
    overview.show();
    QApplication::processEvents();
    const long before = StatusKiB("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5"; // VmHWM from here
    const auto start = std::chrono::steady_clock::now();
    overview.Walk(QString::fromLocal8Bit(argv[1]));
    // As the window's timer would, but every 5 ms: when the first problem
    // can be chosen, and when the overview is whole.
    std::optional<double> firstProblem;
    std::optional<double> tables;
    while (overview.Walking()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        overview.Poll();
        if (!firstProblem && overview.Problems().ProblemsHeld() > 0)
            firstProblem = Seconds(start);
        if (!tables && overview.MapView().FullyRead())
            tables = Seconds(start);
    }
    QApplication::processEvents();
    const double seconds = Seconds(start);
    std::printf("the Recording window's overview  %8.3f s   peak %6ld MiB (%ld MiB more than "
                "before the walk)\n",
                seconds, StatusKiB("VmHWM:") / 1024, (StatusKiB("VmHWM:") - before) / 1024);
    if (tables)
        std::printf("the record tables' verdict shown after %.3f s\n", *tables);
    if (firstProblem)
        std::printf("its first problem could be chosen after %.3f s\n", *firstProblem);
    std::printf("%s\n%s\n", qPrintable(overview.HeadlineText()), qPrintable(overview.StatusText()));
    return 0;
}
