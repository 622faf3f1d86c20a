#include "ShelfWalk.h"

#include "base/Exceptions.h"
#include "base/IntegerText.h"
#include "cli/JobThreads.h"
#include "cli/OutputBuffer.h"
#include "cli/StatusLine.h"
#include "cli/StopSignals.h"
#include "cli/ToolExit.h"
#include "cli/walks/FileJob.h"
#include "cli/walks/OrderedOutput.h"
#include "cli/walks/Recordings.h"
#include "cli/walks/StandardInput.h"
#include "cli/walks/SummaryPrinter.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace ravelin {
namespace {

// What the files walked later may keep of their output, all together, while
// an earlier one is walked.
constexpr std::size_t KeptBudget = std::size_t{4} << 20;

std::optional<std::int64_t> TotalBytes(const std::vector<TRecording>& files)
{
    std::int64_t total = 0;
    for (const TRecording& file : files) {
        if (!file.Bytes && !file.Empty)
            return std::nullopt;
        total += file.Bytes.value_or(0);
    }
    return total;
}

std::size_t JobCount(unsigned asked, std::size_t files)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min<std::size_t>(asked > 0 ? asked : cores, files));
}

// The files in turn, for the jobs to take: after Ctrl-C or a failed
// write, none is begun, so the files begun are the first ones.
class TFileQueue {
public:
    TFileQueue(std::size_t files, const TOrderedOutput& output) : files_(files), output_(output) {}
    std::optional<std::size_t> Next()
    {
        const std::lock_guard lock(mutex_);
        if (next_ >= files_ || StopAsked() || output_.Error() != 0)
            return std::nullopt;
        return next_++;
    }
    // How many files were begun, the first ones: once the jobs are done,
    // the others never will be.
    std::size_t Begun() const
    {
        const std::lock_guard lock(mutex_);
        return next_;
    }

private:
    std::size_t files_;
    const TOrderedOutput& output_;
    mutable std::mutex mutex_;
    std::size_t next_ = 0;
};

} // namespace

int RunWalks(const TDumpOptions& options, int outFd, int errFd)
{
    const TDisplaySettings& settings = options.Settings;
    std::optional<std::int64_t> count;
    try {
        if (options.CountGiven && !options.Run.AllChunks)
            count = std::max<std::int64_t>(0, StrToInt(settings.CountText));
    } catch (const EConvertError& error) {
        WriteAll(errFd, ErrorLine(NotANumber(error.Message(), "--count")), StopAsked);
        return ExitUsage;
    }

    const std::vector<TRecording> files = FindRecordings(options.Files);
    const bool shelf = options.WithFileName || IsShelf(options.Files);
    const bool table = shelf && options.Summary && !options.Json;
    const std::size_t jobs = JobCount(options.Jobs, files.size());
    TStatusLine status(errFd, StatusLineWanted(errFd, options.Quiet || options.NoProgress),
                       StopAsked, shelf ? static_cast<std::int64_t>(files.size()) : 0,
                       TotalBytes(files), jobs);
    TOrderedOutput output(outFd, status, StopAsked, KeptBudget);
    TShelfResults results(files.size(), options.Check, table);
    TStandardInput input(files);
    const TShelfWalk walk{options, count,   shelf, ::isatty(outFd) == 1, jobs, output,
                          status,  results, input};

    // Every walk runs on a job's thread, so that a stop is never held up by
    // a read that does not return: each job's file is reachable, its gate
    // held, to be reported for it.
    TFileQueue queue(files.size(), output);
    std::vector<TFileJob*> walking(jobs, nullptr);
    TJobThreads threads(jobs);
    threads.Start([&](std::size_t job) {
        while (const auto index = queue.Next()) {
            TFileJob file(walk, files[*index], *index, job, threads.Gate(job));
            walking[job] = &file;
            file.Run();
            walking[job] = nullptr;
        }
    });
    const bool gaveUp = !threads.AwaitAll() && !threads.HoldAll();
    if (gaveUp) {
        // The jobs still walking wait in a call, their output in the files'
        // order: each is reported as stopped where it is.
        std::vector<TFileJob*> held;
        for (TFileJob* file : walking)
            if (file)
                held.push_back(file);
        std::sort(held.begin(), held.end(),
                  [](const TFileJob* a, const TFileJob* b) { return a->Index() < b->Index(); });
        for (TFileJob* file : held)
            file->Stop();
    }

    // The files never begun have nothing to put out. A stop's table has the
    // rows of the files begun: the ones done, and where the stopped ones
    // stopped.
    for (std::size_t index = queue.Begun(); index < files.size(); ++index)
        output.Finish(index);
    if (table && output.Error() == 0) {
        TOrderedSink sink(output, files.size(), false);
        TOutputBuffer out(sink);
        if (options.Check)
            out.Append('\n');
        results.PrintTable(out);
        out.Flush();
    }
    status.End();

    if (const int signal = StopSignal()) {
        if (gaveUp)
            EndStopped(signal);
        return ExitForSignal(signal);
    }
    if (const int error = output.Error(); error != 0)
        return ReportOutputFailure(error, errFd);
    if (const auto convertError = results.ConvertError()) {
        WriteAll(errFd, ErrorLine(*convertError), StopAsked);
        return ExitUsage;
    }
    return results.ExitStatus();
}

} // namespace ravelin
