// End-to-end tests of ravelin-dump: the built binary is run on streams built
// here, and its standard output, standard error and exit code are compared
// with listings written out by hand.

#include "cli/JsonString.h"
#include "cli/OutputBuffer.h"
#include "cli/ToolExit.h"
#include "cli/listing/JsonLines.h"
#include "cli/listing/TerminalTextView.h"
#include "display/DisplayRun.h"
#include "display/MemoryTextView.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/JsonReader.h"
#include "tests/support/Recorders.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace ravelin::test {
namespace {

TResult RunTool(const TRun& run)
{
    return RunTool(RAVELIN_DUMP, run);
}

TResult RunTool(std::vector<std::string> args, TStdout output = TStdout::Pipe)
{
    return RunTool(TRun{std::move(args), output, {}});
}

// ---------------------------------------------------------------------------
// A small stream, and its listing written out by hand

// Chunk 0, tagged 1A 3F: a vid-P record with a 16-byte payload, an aud-P
// record with a 3-byte payload (its window runs past it), an "other" record
// of type 0x05 that does not move the cursor. The table ends at 52, where the
// payloads start: 80..8F, then A1 A2 A3, then F0..F3 as filler.
std::vector<std::uint8_t> FirstChunk()
{
    return TChunkBuilder()
        .Tag(0x1A, 0x3F)
        .Record(16, 6, VideoType, {0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD})
        .Record(3, 3, AudioType)
        .Record(0x123, 0, 0x05, {0x01, 0x02, 0x03, 0x04})
        .Payload({0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C,
                  0x8D, 0x8E, 0x8F})
        .Payload({0xA1, 0xA2, 0xA3, 0xF0, 0xF1, 0xF2, 0xF3})
        .Bytes();
}

// Chunk 1, of which the file holds only the first 1000 bytes: one audio
// record (subtype 2) with a 32-byte payload 10..2F at offset 20.
std::vector<std::uint8_t> SecondChunkPart()
{
    std::vector<std::uint8_t> payload;
    for (std::uint8_t b = 0x10; b < 0x30; ++b)
        payload.push_back(b);
    auto bytes = TChunkBuilder().Record(0x20, 2, AudioType).Payload(payload).Bytes();
    bytes.resize(1000);
    return bytes;
}

const TTempFile& TwoChunkFile()
{
    static const TTempFile file(Concat({FirstChunk(), SecondChunkPart()}));
    return file;
}

// The lines of the stream above.
const std::string VidP = "00 01 06 E0  11 22 33 44  00 00 00 00  AA BB CC DD  size=00010 (vid-P) | "
                         "00 00 00  80 81 82 83  84 85 86 87  88 89 8A 8B  8C 8D 8E 8F ";
const std::string AudP = "00 00 33 C0  00 00 00 00  00 00 00 00  00 00 00 00  size=00003 (aud-P) | "
                         "8D 8E 8F  A1 A2 A3 F0  F1 F2 F3 00  00 00 00 00  00 00 00 00 ";
const std::string Other =
    "00 12 30 05  01 02 03 04  00 00 00 00  00 00 00 00             (0x05)  | "
    "                                                             ";
const std::string Audio =
    "00 02 02 C0  00 00 00 00  00 00 00 00  00 00 00 00  size=00020 (audio) | "
    "00 00 00  10 11 12 13  14 15 16 17  18 19 1A 1B  1C 1D 1E 1F ";

std::string Lines(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (std::string_view line : lines) {
        text.append(line);
        text += '\n';
    }
    return text;
}

TEST(CliListing, TextOutputForEachSetting)
{
    ASSERT_EQ(VidP.size(), RecordLineWidth);
    ASSERT_EQ(AudP.size(), RecordLineWidth);
    ASSERT_EQ(Other.size(), RecordLineWidth);
    ASSERT_EQ(Audio.size(), RecordLineWidth);
    const std::string file = TwoChunkFile().Name();
    struct TCase {
        std::vector<std::string> Args;
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        {{file}, Lines({VidP, AudP, Other, " "})},
        // Asks for three chunks of a file that holds two, the second partial.
        {{"--count", "3", file}, Lines({VidP, AudP, Other, " ", Audio, " "})},
        {{"-n", "2", "--labels", file},
         Lines({"Records: 3(dec)", "First 4 bytes: 03 00 1A 3F", VidP, AudP, Other, " ",
                "Records: 1(dec)", "First 4 bytes: 01 00 00 00", Audio, " "})},
        {{"-n2", "--no-audio", "--no-breaks", file}, Lines({VidP, Other})},
        {{"-n", "$2", "--no-video", "--no-other", file}, Lines({AudP, " ", Audio, " "})},
        {{"--count=2", "--size=<16", file}, Lines({AudP, " ", " "})},
        {{"-n", "2", "-s", ">0x20", file}, Lines({Other, " ", " "})},
        {{"-o", "1", "-n", "5", file}, Lines({Audio, " "})},
        {{"-o", "-5", file}, Lines({VidP, AudP, Other, " "})},
        {{"-n", "0", "--labels", file}, ""},
        {{"--no-breaks", "--", file}, Lines({VidP, AudP, Other})},
        // Long options may be shortened to any unambiguous beginning.
        {{"--cou", "1", file}, Lines({VidP, AudP, Other, " "})},
        {{"--cou=2", "--no-b", file}, Lines({VidP, AudP, Other, Audio})},
    };
    for (const TCase& c : cases) {
        std::string description;
        for (const std::string& arg : c.Args)
            description += arg + " ";
        SCOPED_TRACE(description);
        const TResult result = RunTool(c.Args);
        EXPECT_EQ(result.Out, c.Expected);
        EXPECT_EQ(result.Err, "");
        EXPECT_EQ(result.ExitCode, 0);
    }
}

// The aud-P line in colour: green size, blue kind, red bytes before the
// payload, and red from the first window byte past the 3-byte payload to the
// end of the line. Spaces between runs stay black. In 24-bit codes, or in
// the basic colours that are the listing's: green 32, blue 94, red 91.
std::string ColouredAudP(bool trueColour = true)
{
    const std::string green = trueColour ? "\x1b[38;2;0;128;0m" : "\x1b[32m";
    const std::string blue = trueColour ? "\x1b[38;2;0;0;255m" : "\x1b[94m";
    const std::string red = trueColour ? "\x1b[38;2;255;0;0m" : "\x1b[91m";
    const std::string reset = "\x1b[0m";
    return "00 00 33 C0  00 00 00 00  00 00 00 00  00 00 00 00  " + green + "size=00003" + reset +
           " " + blue + "(aud-P)" + reset + " | " + red + "8D 8E 8F" + reset + "  A1 A2 A3 " + red +
           "F0  F1 F2 F3 00  00 00 00 00  00 00 00 00 " + reset + "\n";
}

TEST(CliColour, WhenCodesAreWritten)
{
    const std::vector<std::string> args = {"--no-breaks", "--no-video", "--no-other",
                                           TwoChunkFile().Name()};
    const auto with = [&](const std::string& when) {
        auto all = args;
        all.insert(all.begin(), "--color=" + when);
        return all;
    };
    const std::string plain = AudP + "\n";
    const std::string coloured = ColouredAudP();
    const std::string basic = ColouredAudP(false);
    const TEnv noColourUnset{"NO_COLOR", std::nullopt};
    const TEnv xterm{"TERM", "xterm-256color"};
    const TEnv trueColour{"COLORTERM", "truecolor"};
    struct TCase {
        std::string Name;
        TRun Run;
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        {"always on a pipe", {with("always"), TStdout::Pipe, {trueColour}}, coloured},
        {"never on a terminal",
         {with("never"), TStdout::Terminal, {noColourUnset, xterm, trueColour}},
         plain},
        {"auto on a pipe",
         {with("auto"), TStdout::Pipe, {noColourUnset, xterm, trueColour}},
         plain},
        {"default on a terminal",
         {args, TStdout::Terminal, {noColourUnset, xterm, trueColour}},
         coloured},
        {"auto on a terminal",
         {with("auto"), TStdout::Terminal, {noColourUnset, xterm, trueColour}},
         coloured},
        {"auto, no TERM",
         {with("auto"), TStdout::Terminal, {noColourUnset, {"TERM", {}}, trueColour}},
         coloured},
        {"auto, NO_COLOR empty",
         {with("auto"), TStdout::Terminal, {{"NO_COLOR", ""}, xterm, trueColour}},
         coloured},
        {"auto, NO_COLOR=1",
         {with("auto"), TStdout::Terminal, {{"NO_COLOR", "1"}, xterm, trueColour}},
         plain},
        {"auto, TERM=dumb",
         {with("auto"), TStdout::Terminal, {noColourUnset, {"TERM", "dumb"}, trueColour}},
         plain},
        {"always, NO_COLOR=1",
         {with("always"), TStdout::Pipe, {{"NO_COLOR", "1"}, trueColour}},
         coloured},
        // 24-bit codes only where COLORTERM says the terminal takes them.
        {"COLORTERM=24bit",
         {with("auto"), TStdout::Terminal, {noColourUnset, xterm, {"COLORTERM", "24bit"}}},
         coloured},
        {"no COLORTERM, the Linux console",
         {with("auto"), TStdout::Terminal, {noColourUnset, {"TERM", "linux"}, {"COLORTERM", {}}}},
         basic},
        {"COLORTERM empty", {with("always"), TStdout::Pipe, {{"COLORTERM", ""}}}, basic},
        {"COLORTERM=yes", {with("always"), TStdout::Pipe, {{"COLORTERM", "yes"}}}, basic},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult result = RunTool(c.Run);
        EXPECT_EQ(result.Out, c.Expected);
        EXPECT_EQ(result.ExitCode, 0);
    }
}

TEST(CliColour, TheNearestBasicColour)
{
    // The listing's colours are basic colours themselves; others take the
    // nearest, a tie going to the lower code.
    const std::vector<std::pair<TColour, int>> cases = {
        {Colours::Red, 91},    {Colours::Maroon, 31}, {Colours::Green, 32}, {Colours::Blue, 94},
        {Colours::Purple, 35}, {Colours::Black, 30},  {{250, 10, 10}, 91},  {{100, 100, 100}, 90},
        {{200, 200, 200}, 37}, {{255, 128, 0}, 33},   {{0, 200, 255}, 96},  {{255, 255, 250}, 97},
    };
    for (const auto& [colour, code] : cases) {
        SCOPED_TRACE(testing::Message()
                     << int{colour.R} << "," << int{colour.G} << "," << int{colour.B});
        EXPECT_EQ(NearestBasicColour(colour), code);
    }
}

TEST(CliJson, ObjectsForChunksAndRecords)
{
    const TResult result = RunTool({"--json", "--count", "3", TwoChunkFile().Name()});
    ASSERT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Out.find('\x1b'), std::string::npos);

    using O = TJsonObject;
    const std::vector<TJsonObject> expected = {
        O{{"type", "chunk"},
          {"chunk", 0},
          {"file_offset", 0},
          {"records", 3},
          {"recorder_records", 3},
          {"first_bytes", "03 00 1A 3F"},
          {"delivered", 131072}},
        O{{"type", "record"},
          {"chunk", 0},
          {"index", 0},
          {"record_type", 0xE0},
          {"subtype", 6},
          {"size", 16},
          {"kind", "vid-P"},
          {"header", "00 01 06 E0 11 22 33 44 00 00 00 00 AA BB CC DD"},
          {"header_offset", 4},
          {"timestamp_ns", std::int64_t{0xAABBCCDD}},
          {"payload_offset", 52},
          {"payload_start", "80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F"},
          {"line", VidP}},
        O{{"type", "record"},
          {"chunk", 0},
          {"index", 1},
          {"record_type", 0xC0},
          {"subtype", 3},
          {"size", 3},
          {"kind", "aud-P"},
          {"header", "00 00 33 C0 00 00 00 00 00 00 00 00 00 00 00 00"},
          {"header_offset", 20},
          {"timestamp_ns", 0},
          {"payload_offset", 68},
          {"payload_start", "A1 A2 A3 F0 F1 F2 F3 00 00 00 00 00 00 00 00 00"},
          {"line", AudP}},
        // Other records have no located payload.
        O{{"type", "record"},
          {"chunk", 0},
          {"index", 2},
          {"record_type", 5},
          {"subtype", 0},
          {"size", 0x123},
          {"kind", "0x05"},
          {"header", "00 12 30 05 01 02 03 04 00 00 00 00 00 00 00 00"},
          {"header_offset", 36},
          {"timestamp_ns", 0},
          {"line", Other}},
        O{{"type", "chunk"},
          {"chunk", 1},
          {"file_offset", 131072},
          {"records", 1},
          {"recorder_records", 1},
          {"first_bytes", "01 00 00 00"},
          {"delivered", 1000}},
        O{{"type", "record"},
          {"chunk", 1},
          {"index", 0},
          {"record_type", 0xC0},
          {"subtype", 2},
          {"size", 32},
          {"kind", "audio"},
          {"header", "00 02 02 C0 00 00 00 00 00 00 00 00 00 00 00 00"},
          {"header_offset", 131076},
          {"timestamp_ns", 0},
          {"payload_offset", 131092},
          {"payload_start", "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F"},
          {"line", Audio}},
    };
    EXPECT_EQ(ParseJsonLines(result.Out), expected);

    // The members come in the documented order.
    EXPECT_EQ(
        result.Out.substr(0, result.Out.find('\n')),
        R"({"type":"chunk","chunk":0,"file_offset":0,"records":3,"recorder_records":3,"first_bytes":"03 00 1A 3F",)"
        R"("delivered":131072})");
}

TEST(CliJson, WindowPastTheFileShowsDashes)
{
    // A partial chunk whose only payload starts 8 bytes before the end of
    // what the file delivered.
    auto bytes = TChunkBuilder().Record(0x40, 3, AudioType).Payload(PatternBytes(8, 7)).Bytes();
    bytes.resize(28);
    const TTempFile file(bytes);
    const TResult result = RunTool({"--json", file.Name()});
    ASSERT_EQ(result.ExitCode, 0);
    const auto objects = ParseJsonLines(result.Out);
    ASSERT_EQ(objects.size(), 2U);
    EXPECT_EQ(objects[1].at("payload_start"),
              TJsonValue("07 26 45 64 83 A2 C1 E0 -- -- -- -- -- -- -- --"));
    EXPECT_EQ(objects[0].at("delivered"), TJsonValue(28));
}

TEST(CliJson, StringEscaping)
{
    // Special characters before, on and after the eight-byte steps the
    // escaping takes. What a JSON reader reads back is the text, but for a
    // byte that is not part of a well-formed UTF-8 character, which reads
    // back as the Latin-1 character of that code.
    struct TCase {
        std::string Text;
        std::string Written;
        std::optional<std::string> ReadBack = std::nullopt; // when not the text
    };
    const std::vector<TCase> cases = {
        {"", R"("")"},
        {"plain text, 8+ long", R"("plain text, 8+ long")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"1234567\"", R"("1234567\"")"},
        {"12345678\\", R"("12345678\\")"},
        {"123456789012345\x01", R"("123456789012345\u0001")"},
        {std::string("nul\0in the middle", 17), R"("nul\u0000in the middle")"},
        {"tab\tnew\nline\r", R"("tab\u0009new\u000Aline\u000D")"},
        {"del\x7F high\x80\xE9\xFF", R"("del\u007F high\u0080\u00E9\u00FF")",
         "del\x7F high\xC2\x80\xC3\xA9\xC3\xBF"},
        {"~ } { ] [ ! # 0x20-0x7E", R"("~ } { ] [ ! # 0x20-0x7E")"},
        // UTF-8 as it is, across a step too; a character cut short is not UTF-8.
        {"Caf\xC3\xA9 \xE2\x82\xAC.ty", "\"Caf\xC3\xA9 \xE2\x82\xAC.ty\""},
        {"1234567\xF0\x9F\x93\xBC", "\"1234567\xF0\x9F\x93\xBC\""},
        {"cut \xE2\x82", R"("cut \u00E2\u0082")", "cut \xC3\xA2\xC2\x82"},
    };
    for (const auto& [text, expected, readBack] : cases) {
        auto [readEnd, writeEnd] = Pipe();
        {
            TOutputBuffer out(writeEnd.Get());
            AppendJsonString(out, text);
            ASSERT_TRUE(out.Flush());
        }
        writeEnd.Close();
        std::string written;
        std::array<char, 4096> buffer{};
        for (ssize_t got; (got = ::read(readEnd.Get(), buffer.data(), buffer.size())) > 0;)
            written.append(buffer.data(), static_cast<std::size_t>(got));
        EXPECT_EQ(written, expected);
        const auto object = ParseJsonObject("{\"s\":" + written + "}");
        ASSERT_TRUE(object.has_value()) << written;
        EXPECT_EQ(object->at("s"), TJsonValue(readBack.value_or(text)));
    }
}

// ---------------------------------------------------------------------------
// Errors and exit codes

TEST(CliErrors, MessagesAndExitCodes)
{
    const std::string file = TwoChunkFile().Name();
    const std::string usage = "Usage: ravelin-dump [OPTION]... FILE\n"
                              "Try 'ravelin-dump --help' for more information.\n";
    const std::string labels = Lines({"Records: 3(dec)", "First 4 bytes: 03 00 1A 3F"});
    struct TCase {
        std::vector<std::string> Args;
        int ExitCode;
        std::string Out;
        std::string Err;
    };
    const std::vector<TCase> cases = {
        // Each names the option whose value it was.
        {{"-n", "abc", file},
         2,
         "",
         "ravelin-dump: 'abc' is not a valid integer value for '--count'\n"},
        {{"-o", "1x", file},
         2,
         "",
         "ravelin-dump: '1x' is not a valid integer value for '--offset'\n"},
        // The size is converted at the first record: the labels came first.
        {{"--labels", "-s", "<12x", file},
         2,
         labels,
         "ravelin-dump: '12x' is not a valid integer value for '--size'\n"},
        {{"--labels", "--color=always", "-s", "<", file},
         2,
         labels,
         "ravelin-dump: '' is not a valid integer value for '--size'\n"},
        {{"--json", "-s", "* ", file},
         2,
         R"({"type":"chunk","chunk":0,"file_offset":0,"records":3,"recorder_records":3,"first_bytes":"03 00 1A 3F",)"
         R"("delivered":131072})"
         "\n",
         "ravelin-dump: '* ' is not a valid integer value for '--size'\n"},
        {{"/nonexistent/stream.ty"},
         1,
         "",
         "ravelin-dump: Failed to open input file /nonexistent/stream.ty: No such file or "
         "directory\n"},
        {{"--labels", "/"}, 1, "", "ravelin-dump: Failed to open input file /: Is a directory\n"},
        {{"--bogus", file}, 2, "", "ravelin-dump: unknown option '--bogus'\n" + usage},
        {{"-x", file}, 2, "", "ravelin-dump: unknown option '-x'\n" + usage},
        {{"--labels=yes", file}, 2, "", "ravelin-dump: option '--labels' takes no value\n" + usage},
        {{"--no", file},
         2,
         "",
         "ravelin-dump: option '--no' is ambiguous; possibilities: '--no-audio' '--no-video' "
         "'--no-other' '--no-breaks' '--no-progress'\n" +
             usage},
        {{file, "-n"}, 2, "", "ravelin-dump: option '-n' needs a value\n" + usage},
        {{"--color", "sometimes", file},
         2,
         "",
         "ravelin-dump: invalid value 'sometimes' for '--color': auto, always or never\n" + usage},
        {{}, 2, "", "ravelin-dump: no FILE given\n" + usage},
        {{file, file},
         2,
         "",
         "ravelin-dump: unexpected argument '" + file +
             "': one FILE only, but for --check and --summary\n" + usage},
        // A listing that starts behind the last chunk shows nothing, and says so.
        {{"-o", "2", "--labels", file},
         0,
         "",
         "ravelin-dump: chunk 2 is past the end: the file holds 2 chunks.\n"},
        {{"-o", "$100", "--json", file},
         0,
         "",
         "ravelin-dump: chunk 256 is past the end: the file holds 2 chunks.\n"},
    };
    for (const TCase& c : cases) {
        std::string description;
        for (const std::string& arg : c.Args)
            description += "[" + arg + "] ";
        SCOPED_TRACE(description);
        const TResult result = RunTool(c.Args);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_EQ(result.Out, c.Out);
        EXPECT_EQ(result.Err, c.Err);
    }
}

TEST(CliErrors, HelpDocumentsTheExitCodes)
{
    for (const std::string option : {"--help", "-h"}) {
        const TResult result = RunTool({option, "--bogus-after-help"});
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(result.Err, "");
        EXPECT_EQ(result.Out.rfind("Usage: ravelin-dump [OPTION]... FILE\n", 0), 0U);
        for (const char* line : {"Exit status:", "  0  ", "  1  ", "  2  "})
            EXPECT_NE(result.Out.find(line), std::string::npos) << line;
    }
}

TEST(CliErrors, PeriodRuleOfTheErrorDisplay)
{
    // A period follows unless the message is empty or ends in a character
    // up to '.' (0x2E); the code is taken as unsigned, so é (0xE9) gets one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"'abc' is not a valid integer value",
         "ravelin-dump: 'abc' is not a valid integer value.\n"},
        {"done.", "ravelin-dump: done.\n"},
        {"why?", "ravelin-dump: why?.\n"},
        {"stop!", "ravelin-dump: stop!\n"},
        {"a-", "ravelin-dump: a-\n"},
        {"a/", "ravelin-dump: a/.\n"},
        // A byte that is not UTF-8 is shown escaped, the period rule still
        // reading it as itself.
        {"caf\xE9", "ravelin-dump: caf\\xe9.\n"},
        {"", "ravelin-dump: \n"},
    };
    for (const auto& [message, line] : cases)
        EXPECT_EQ(ErrorLine(message), line) << message;
}

// ---------------------------------------------------------------------------
// A reader that goes away

// Eight chunks of 2000 "other" records each: about 2 MB of listing, more
// than the output buffer and the pipe hold together.
const TTempFile& LargeFile()
{
    static const TTempFile file = [] {
        TChunkBuilder builder;
        for (int i = 0; i < 2000; ++i)
            builder.Record(static_cast<std::uint32_t>(i), 0, 0x03);
        const auto chunk = builder.Bytes();
        return TTempFile(Concat({chunk, chunk, chunk, chunk, chunk, chunk, chunk, chunk}));
    }();
    return file;
}

TEST(CliOutput, ClosedPipeEndsQuietly)
{
    for (const TStdout output : {TStdout::ClosedPipe, TStdout::FirstLine}) {
        for (const std::string format : {"--color=never", "--color=always", "--json"}) {
            SCOPED_TRACE(format + (output == TStdout::ClosedPipe ? " closed" : " first line"));
            const TResult result = RunTool({"-n", "8", format, LargeFile().Name()}, output);
            EXPECT_EQ(result.ExitCode, 1);
            EXPECT_EQ(result.Err, "");
        }
    }
    // A small listing, written only at the end, meets the closed pipe there.
    const TResult small = RunTool({TwoChunkFile().Name()}, TStdout::ClosedPipe);
    EXPECT_EQ(small.ExitCode, 1);
    EXPECT_EQ(small.Err, "");
}

TEST(CliOutput, LargeListingIsComplete)
{
    const TResult result = RunTool({"-n", "8", "--labels", LargeFile().Name()});
    ASSERT_EQ(result.ExitCode, 0);
    EXPECT_EQ(std::count(result.Out.begin(), result.Out.end(), '\n'), 8 * (2 + 2000 + 1));
    EXPECT_EQ(result.Out.size(), 8 * (18 + 1 + 26 + 1 + 2000 * 135 + 2));
}

// ---------------------------------------------------------------------------
// The same listing as the in-memory view

// Where each chunk's lines start in the view, with its two captions.
class TChunkStarts final : public TDisplayObserver {
public:
    TChunkStarts(const TMemoryTextView& view, const TRecordedLabel& records,
                 const TRecordedLabel& firstBytes)
        : view_(view), records_(records), firstBytes_(firstBytes)
    {
    }
    void ChunkShown(const TChunkShown&) override
    {
        Starts.push_back(
            {view_.TextLength(), records_.Caption + "\n" + firstBytes_.Caption + "\n"});
    }
    std::vector<std::pair<std::int64_t, std::string>> Starts;

private:
    const TMemoryTextView& view_;
    const TRecordedLabel& records_;
    const TRecordedLabel& firstBytes_;
};

struct TReference {
    std::string Plain;    // the view's text, CR LF as LF
    std::string Labelled; // the same with each chunk's captions before its lines
    std::string Coloured; // the same as Plain with each colour run in its codes
};

std::string ColourCode(TColour colour)
{
    return "\x1b[38;2;" + std::to_string(colour.R) + ";" + std::to_string(colour.G) + ";" +
           std::to_string(colour.B) + "m";
}

TReference ReferenceListing(const TDisplaySettings& settings)
{
    TMemoryTextView view;
    TRecordedLabel records;
    TRecordedLabel firstBytes;
    TRecordedMessages messages;
    TChunkStarts starts(view, records, firstBytes);
    TDisplayRun().RunDisplay(settings, {view, records, firstBytes, messages, &starts});

    TReference reference;
    const std::string& text = view.Text();
    std::size_t nextChunk = 0;
    TColour current = Colours::Black;
    for (std::size_t at = 0; at < text.size(); ++at) {
        while (nextChunk < starts.Starts.size() &&
               static_cast<std::size_t>(starts.Starts[nextChunk].first) == at)
            reference.Labelled += starts.Starts[nextChunk++].second;
        const bool lineBreak = text[at] == '\r' || text[at] == '\n';
        const TColour colour =
            lineBreak ? Colours::Black : view.ColourAt(static_cast<std::int64_t>(at));
        if (colour != current) {
            if (current != Colours::Black)
                reference.Coloured += "\x1b[0m";
            if (colour != Colours::Black)
                reference.Coloured += ColourCode(colour);
            current = colour;
        }
        if (text[at] == '\r')
            continue;
        reference.Plain += text[at];
        reference.Labelled += text[at];
        reference.Coloured += text[at];
    }
    while (nextChunk < starts.Starts.size())
        reference.Labelled += starts.Starts[nextChunk++].second;
    return reference;
}

void ExpectSameAsMemoryView(const std::string& file, const std::string& count)
{
    TDisplaySettings settings;
    settings.FileName = file;
    settings.CountText = count;
    const TReference reference = ReferenceListing(settings);
    ASSERT_FALSE(reference.Plain.empty());

    const TResult plain = RunTool({"--count", count, file});
    EXPECT_EQ(plain.ExitCode, 0);
    EXPECT_TRUE(plain.Out == reference.Plain) << "plain listing differs";
    const TResult labelled = RunTool({"--labels", "--count", count, file});
    EXPECT_EQ(labelled.ExitCode, 0);
    EXPECT_TRUE(labelled.Out == reference.Labelled) << "labelled listing differs";
    const TResult coloured = RunTool(TRun{
        {"--color=always", "--count", count, file}, TStdout::Pipe, {{"COLORTERM", "truecolor"}}});
    EXPECT_EQ(coloured.ExitCode, 0);
    EXPECT_TRUE(coloured.Out == reference.Coloured) << "coloured listing differs";
}

TEST(CliSameAsView, HandBuiltStream)
{
    // Records of every kind and of sizes 0..17 around the short-payload span,
    // then a chunk whose table is cut by the end of the file.
    TChunkBuilder builder;
    const std::array<std::pair<std::uint8_t, std::uint8_t>, 7> kinds{{{AudioType, 3},
                                                                      {AudioType, 4},
                                                                      {VideoType, 6},
                                                                      {VideoType, 7},
                                                                      {VideoType, 0xB},
                                                                      {0x01, 0xE},
                                                                      {0x05, 0}}};
    std::size_t payload = 0;
    for (std::uint32_t size = 0; size < 18; ++size)
        for (const auto& [type, subtype] : kinds) {
            builder.Record(size, subtype, type, {0x12, 0x34, 0x56, 0x78});
            if (IsAudioOrVideo(type))
                payload += size;
        }
    builder.Payload(PatternBytes(payload, 3));
    auto cut = TChunkBuilder().Record(40, 4, AudioType).Record(40, 6, VideoType).Bytes();
    cut.resize(30);
    const TTempFile file(Concat({builder.Bytes(), cut}));
    ExpectSameAsMemoryView(file.Name(), "3");
}

TEST(CliSameAsView, GeneratedSample)
{
    ExpectSameAsMemoryView(RAVELIN_SAMPLE, "3");
    ExpectSameAsMemoryView(RAVELIN_SAMPLE, "1000");
}

} // namespace
} // namespace ravelin::test
