// ravelin-genstream: writes a generated test stream to a file.

#include "base/CommandLine.h"
#include "base/ExitStatus.h"
#include "base/IntegerText.h"
#include "base/SafeText.h"
#include "base/ToolText.h"
#include "base/WriteAll.h"
#include "generator/AdversarialStreams.h"
#include "generator/DescriptorBuffer.h"
#include "generator/GenStreamOptions.h"
#include "generator/StreamGenerator.h"
#include "generator/TmfArchive.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace ravelin;

using TOption = TGenStreamOption;

// The upper bound of --seed, --chunks and --member-bytes: the largest int32 value, which the
// help's note on numbers also gives.
constexpr std::int32_t LargestNumber = 2147483647;

// Reports a command-line error on standard error: the message, with control characters escaped
// since it can quote argument values, then the usage hint. The result is the bad-options exit
// status 2.
int Fail(const std::string& message)
{
    const std::string text =
        "ravelin-genstream: " + EscapeControls(message) + "\n" + UsageHint(GenStreamHelp());
    std::fputs(text.c_str(), stderr);
    return GenStreamBadOptions;
}

// Everything the command line asks for. Tmf is set by --tmf or --member-bytes, Adversarial picks
// the adversarial generator, which Generate prefers to every other mode, and an empty Output means
// no --output was given.
struct TRequest {
    TStreamOptions Stream;
    std::optional<TTmfOptions> Tmf;
    std::optional<TAdversarialKind> Adversarial;
    std::string Output;
    bool Help = false;
    bool Version = false;
};

// "invalid value 'dts' for '--audio': mpeg or ac3"
std::string InvalidValue(const TArgument& argument, std::string_view accepted)
{
    std::string error = "invalid value ";
    error += Quoted(argument.Value);
    error += " for ";
    error += Quoted(argument.Name);
    error += ": ";
    error += accepted;
    return error;
}

// The value as a number from 0 to highest, by the integer rule of every
// number the program reads; the error text when it is none.
std::optional<std::string> ReadNumber(const TArgument& argument, std::int32_t highest,
                                      std::int32_t& number)
{
    // Parsing comes before the range test, so "abc" gets the not-an-integer message. "--partial
    // 131072" parses but exceeds 131071, giving "invalid value '131072' for '--partial': 0 to
    // 131071". number may be written even when an error is returned.
    if (!TryStrToInt(argument.Value, number)) {
        std::string error = Quoted(argument.Value);
        error += " is not a valid integer value for ";
        error += Quoted(argument.Name);
        return error;
    }
    if (number < 0 || number > highest) {
        std::string range = "0 to ";
        range += std::to_string(highest);
        return InvalidValue(argument, range);
    }
    return std::nullopt;
}

// Fills the request from the arguments after the program name; the error
// text of the first one that is wrong. --help acts where it stands.
std::optional<std::string> ReadRequest(std::span<const std::string_view> args, TRequest& request)
{
    // realisticOption records any option that shapes the realistic stream. --seed and --output
    // leave it clear, so they alone may go with --adversarial.
    TStreamOptions& options = request.Stream;
    bool realisticOption = false;
    for (const TArgument& argument : ReadArguments(args, GenStreamOptions())) {
        if (argument.Kind == TArgument::TKind::Error)
            return argument.Error;
        if (argument.Kind == TArgument::TKind::Positional) {
            std::string error = "unexpected argument ";
            error += Quoted(argument.Value);
            return error;
        }

        // Each case stores its value before its error is checked below; on error the request is
        // abandoned, since main stops at the first error.
        std::int32_t number = 0;
        std::optional<std::string> error;
        switch (static_cast<TOption>(argument.Id)) {
        case TOption::Output: request.Output = std::string(argument.Value); break;
        case TOption::Seed:
            error = ReadNumber(argument, LargestNumber, number);
            options.Seed = static_cast<std::uint64_t>(number);
            break;
        case TOption::Chunks:
            error = ReadNumber(argument, LargestNumber, number);
            options.MediaChunks = number;
            realisticOption = true;
            break;
        case TOption::Partial:
            // A trailing partial chunk must stay shorter than a whole chunk, so it has at most
            // ChunkSize - 1 bytes.
            error = ReadNumber(argument, static_cast<std::int32_t>(ChunkSize - 1), number);
            options.TrailingPartialBytes = static_cast<std::size_t>(number);
            realisticOption = true;
            break;
        case TOption::Audio:
            if (argument.Value == "mpeg")
                options.Audio = TAudioKind::Mpeg;
            else if (argument.Value == "ac3")
                options.Audio = TAudioKind::Ac3;
            else if (argument.Value == "directv-mpeg")
                options.Audio = TAudioKind::DirecTvMpeg;
            else
                error = InvalidValue(argument, ChoiceList(GenStreamAudioChoices));
            realisticOption = true;
            break;
        case TOption::Adversarial:
            request.Adversarial = ParseAdversarialKind(argument.Value);
            if (!request.Adversarial)
                error = InvalidValue(argument, ChoiceList(AdversarialKindNames));
            break;
        case TOption::NoMaster:
            options.MasterChunk = false;
            realisticOption = true;
            break;
        case TOption::EarlySeries:
            options.EarlySeries = true;
            realisticOption = true;
            break;
        case TOption::EightBitCounts:
            options.EightBitCounts = true;
            realisticOption = true;
            break;
        case TOption::PesOffset:
            error = ReadNumber(argument, 4, number);
            options.PesOffset = static_cast<std::size_t>(number);
            realisticOption = true;
            break;
        case TOption::Series3:
            options.Series3 = true;
            realisticOption = true;
            break;
        // Emplacing only when absent keeps a --member-bytes value given before --tmf.
        case TOption::Tmf:
            if (!request.Tmf)
                request.Tmf.emplace();
            realisticOption = true;
            break;
        // --member-bytes implies --tmf. Zero passes ReadNumber's range, which starts at 0, and is
        // rejected after it, with the range starting at 1 in the message.
        case TOption::MemberBytes:
            error = ReadNumber(argument, LargestNumber, number);
            if (!request.Tmf)
                request.Tmf.emplace();
            request.Tmf->MemberBytes = number;
            if (!error && number == 0)
                error = InvalidValue(argument, "1 to 2147483647");
            realisticOption = true;
            break;
        // Returning here skips every later argument and the --output check, so "--help --bogus"
        // prints help while "--bogus --help" fails.
        case TOption::Help: request.Help = true; return std::nullopt;
        case TOption::Version: request.Version = true; return std::nullopt;
        }
        if (error)
            return error;
    }
    // These checks follow the loop, so options may come in any order.
    if (request.Output.empty())
        return "no output file given (--output FILE)";
    if (request.Adversarial && realisticOption)
        return "--adversarial takes no options but --seed and --output";
    return std::nullopt;
}

// A failed open or write: what failed, and the system's error number.
struct TFailure {
    std::string What;
    int Error;
};

// "ravelin-genstream: <what>: <reason>" on standard error, but for a closed
// pipe ("ravelin-genstream -o - | head -c 100"), which ends it quietly.
int Say(const TFailure& failure)
{
    // The run still exits with the write-failed status even when the message is left out.
    if (failure.Error != EPIPE)
        std::fprintf(stderr, "ravelin-genstream: %s: %s\n", EscapeControls(failure.What).c_str(),
                     std::strerror(failure.Error));
    return GenStreamWriteFailed;
}

// The stream to a seekable descriptor: 0 or the error number.
int Generate(const TRequest& request, int fd)
{
    // The generators see only the ostream; Generate's result is buffer.Finish's, and out's own
    // state is not checked. The adversarial stream takes only the seed from the stream options.
    TDescriptorBuffer buffer(fd);
    std::ostream out(&buffer);
    if (request.Adversarial) {
        const auto bytes = GenerateAdversarialStream(*request.Adversarial, request.Stream.Seed);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    } else if (request.Tmf) {
        WriteTmfArchive(request.Stream, *request.Tmf, out);
    } else {
        WriteStream(request.Stream, out);
    }
    return buffer.Finish();
}

// A pipe or terminal cannot seek: the stream is made in a temporary file,
// then copied to it in order. 0 or the error number.
int GenerateInOrder(const TRequest& request, int fd)
{
    // tmpfile gives an anonymous file whose descriptor can seek, so Generate is used on it
    // unchanged.
    std::FILE* const temporary = std::tmpfile();
    if (temporary == nullptr)
        return errno;
    const int from = ::fileno(temporary);
    int error = Generate(request, from);
    // After generation the temporary file's offset sits at the end of the data, so it is rewound
    // and the copy starts at byte 0.
    if (error == 0 && ::lseek(from, 0, SEEK_SET) < 0)
        error = errno;
    std::array<char, 1 << 16> block{};
    while (error == 0) {
        const ssize_t got = ::read(from, block.data(), block.size());
        // A read interrupted by a signal is retried. A count of 0 is end of file and ends the copy
        // with no error; a negative count ends it with errno.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        // A nonzero error from WriteAll ends the loop at the next test.
        error = WriteAll(fd, std::string_view(block.data(), static_cast<std::size_t>(got)));
    }
    // Closing a tmpfile stream also removes the file, on success and failure alike.
    std::fclose(temporary);
    return error;
}

// "-" is standard output.
std::optional<TFailure> Write(const TRequest& request)
{
    // The name is used only in messages; standard output is never opened or closed here.
    const bool toStdout = request.Output == "-";
    const std::string name = toStdout ? "standard output" : QuoteName(request.Output);
    const int fd =
        toStdout ? STDOUT_FILENO
                 : ::open(request.Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return TFailure{"cannot open output file " + name, errno};
    // lseek(fd, 0, SEEK_CUR) leaves the offset unchanged. It fails on pipes and terminals, which
    // then take the temporary-file path.
    const bool seekable = ::lseek(fd, 0, SEEK_CUR) >= 0;
    int error = seekable ? Generate(request, fd) : GenerateInOrder(request, fd);
    // A close failure is reported only when generation itself succeeded, so the first error wins.
    if (!toStdout && ::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        return std::nullopt;
    return TFailure{"write error: " + name, error};
}

} // namespace

int main(int argc, char** argv)
{
    // A closed pipe is a failed write, said as one.
    std::signal(SIGPIPE, SIG_IGN);
    // argv[0] is skipped when present; an argc of 0 gives an empty list.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    TRequest request;
    if (const auto error = ReadRequest(args, request))
        return Fail(*error);
    if (request.Help || request.Version) {
        // PrintToolText's result becomes the exit status, so these asserts keep this program's 0
        // and 1 equal to the shared ExitListed and ExitFileOrOutput.
        static_assert(GenStreamWritten == ExitListed && GenStreamWriteFailed == ExitFileOrOutput,
                      "the help is printed as every program prints its help");
        const TToolHelp& help = GenStreamHelp();
        return PrintToolText(help.Program,
                             request.Help ? HelpText(help) : VersionText(help.Program),
                             STDOUT_FILENO, STDERR_FILENO);
    }
    // Any open, generation or close error is reported by Say; otherwise the run ends with status
    // 0.
    if (const auto error = Write(request))
        return Say(*error);
    return GenStreamWritten;
}
