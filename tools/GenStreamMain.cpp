// ravelin-genstream: writes a generated test stream to a file.

#include "tools/StreamGenerator.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// The exit status for a bad command line; WriteFailed is used when the output cannot be opened or
// written.
constexpr int BadOptions = 2;
constexpr int WriteFailed = 1;

void PrintUsage(std::FILE* to)
{
    std::fputs("Usage: ravelin-genstream [options] --output FILE\n"
               "\n"
               "Writes a deterministic test stream of 131072-byte chunks.\n"
               "\n"
               "  -o, --output FILE     the file to write (required)\n"
               "  --seed N              random seed, decimal or 0x-hexadecimal (default 1)\n"
               "  --chunks N            whole media chunks (default 3)\n"
               "  --no-master           no master chunk at the start of each 512 MiB part\n"
               "  --partial N           end with one more chunk cut after N bytes (0-131071)\n"
               "  --audio mpeg|ac3      MPEG Layer II with PES-header records, or AC-3\n"
               "  --early-series        pictures open with a PES-header record (subtype 6)\n"
               "  --adversarial KIND    write an adversarial stream instead (takes only --seed):\n"
               "                        ",
               to);
    // Appends the adversarial kind names after the indent that the text above ends with; `first`
    // suppresses the leading ", ".
    bool first = true;
    for (const auto kind : ravelin::AdversarialKinds) {
        const auto name = ravelin::AdversarialKindName(kind);
        // %.*s with an explicit length, because a string_view need not end in a NUL.
        std::fprintf(to, "%s%.*s", first ? "" : ", ", static_cast<int>(name.size()), name.data());
        first = false;
    }
    std::fputs("\n  -h, --help            show this text\n", to);
}

int Fail(const std::string& message)
{
    // Always returns BadOptions, so callers can write `return Fail(...)`.
    std::fprintf(stderr, "ravelin-genstream: %s\n(see ravelin-genstream --help)\n",
                 message.c_str());
    return BadOptions;
}

template <typename TValue> std::optional<TValue> ParseNumber(std::string_view text)
{
    int base = 10;
    // The prefix counts only if more text follows: "0x1F" parses "1F" in base 16 to 31, while a
    // bare "0x" stays in base 10 and fails on the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    TValue value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Rejects out-of-range values, a minus sign on an unsigned type, and trailing text, so "12a"
    // fails. A negative --chunks parses and is refused by the caller.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    ravelin::TStreamOptions options;
    std::optional<ravelin::TAdversarialKind> adversarial;
    std::string output;
    // Set by every option that shapes the realistic stream, so that --adversarial can refuse them;
    // --seed and --output leave it unset.
    bool realisticOption = false;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument by advancing i, so an option's value is never read as another
        // option.
        const auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string_view(argv[++i]);
        };
        // Help stops at once and ignores everything else on the command line, including errors in
        // later arguments.
        if (arg == "-h" || arg == "--help") {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--no-master") {
            options.MasterChunk = false;
            realisticOption = true;
            continue;
        }
        if (arg == "--early-series") {
            options.EarlySeries = true;
            realisticOption = true;
            continue;
        }
        // The two flags have already continued, so every name that reaches here needs a value.
        if (arg != "-o" && arg != "--output" && arg != "--seed" && arg != "--chunks" &&
            arg != "--partial" && arg != "--audio" && arg != "--adversarial")
            return Fail("unknown option '" + std::string(arg) + "'");
        const auto text = value();
        if (!text)
            return Fail("option '" + std::string(arg) + "' needs a value");

        if (arg == "-o" || arg == "--output") {
            // Each value option overwrites its field, so if an option is repeated, the last
            // occurrence wins.
            output = *text;
        } else if (arg == "--seed") {
            const auto seed = ParseNumber<std::uint64_t>(*text);
            if (!seed)
                return Fail("'" + std::string(*text) + "' is not a seed");
            options.Seed = *seed;
        } else if (arg == "--chunks") {
            const auto chunks = ParseNumber<int>(*text);
            if (!chunks || *chunks < 0)
                return Fail("'" + std::string(*text) + "' is not a chunk count");
            options.MediaChunks = *chunks;
            realisticOption = true;
        } else if (arg == "--partial") {
            const auto bytes = ParseNumber<std::size_t>(*text);
            // The limit keeps the trailing cut chunk shorter than a whole chunk.
            if (!bytes || *bytes >= ravelin::ChunkSize)
                return Fail("'" + std::string(*text) + "' is not a byte count below 131072");
            options.TrailingPartialBytes = *bytes;
            realisticOption = true;
        } else if (arg == "--audio") {
            if (*text == "mpeg")
                options.Audio = ravelin::TAudioKind::Mpeg;
            else if (*text == "ac3")
                options.Audio = ravelin::TAudioKind::Ac3;
            else
                return Fail("'" + std::string(*text) + "' is not an audio kind (mpeg, ac3)");
            realisticOption = true;
        } else {
            // Only --adversarial reaches this branch, given the name filter above.
            adversarial = ravelin::ParseAdversarialKind(*text);
            if (!adversarial)
                return Fail("'" + std::string(*text) + "' is not an adversarial kind");
        }
    }
    // Both checks run after the loop, so the options may come in any order.
    if (output.empty())
        return Fail("no output file given (--output FILE)");
    if (adversarial && realisticOption)
        return Fail("--adversarial takes no options but --seed and --output");

    // An existing file is truncated, even if writing later fails.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    bool written = static_cast<bool>(out);
    if (written) {
        if (adversarial) {
            const auto bytes = ravelin::GenerateAdversarialStream(*adversarial, options.Seed);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            written = static_cast<bool>(out);
        } else {
            written = ravelin::WriteStream(options, out);
        }
        // Closing flushes the buffered bytes; a failure then sets failbit, which the next line
        // catches.
        out.close();
        written = written && !out.fail();
    }
    // Covers a failed open as well as a failed write; both exit with WriteFailed.
    if (!written) {
        std::fprintf(stderr, "ravelin-genstream: cannot write '%s'\n", output.c_str());
        return WriteFailed;
    }
    return 0;
}
