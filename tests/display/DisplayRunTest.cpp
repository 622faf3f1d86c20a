#include "display/DisplayRun.h"

#include "base/Exceptions.h"
#include "display/MemoryTextView.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/ExampleChunk.h"
#include "tests/support/FailingSocket.h"
#include "tests/support/Listing.h"
#include "tests/support/Recorders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace ravelin {
namespace {

using test::Concat;
using test::CountingUp;
using test::DescribeView;
using test::ExampleRecordsChunk;
using test::TChunkBuilder;
using test::TFileFailure;
using test::TRecordedLabel;
using test::TRecordedMessages;
using test::TTempFile;

class TShownRecords : public TDisplayObserver {
public:
    void RecordShown(const TRecordShown& record) override
    {
        Indexes.push_back(static_cast<int>(record.Index));
    }
    std::vector<int> Indexes;
};

// Records of every kind around the size boundaries the filters care about:
//   index  0      1      2      3      4      5      6
//   type   video  audio  0x01   video  audio  video  0x03
//   size   0      7      16     15     16     17     7
std::vector<std::uint8_t> SizesChunk()
{
    return TChunkBuilder()
        .Record(0, 3, 0xE0)
        .Record(7, 4, 0xC0)
        .Record(16, 0, 0x01)
        .Record(15, 7, 0xE0)
        .Record(16, 3, 0xC0)
        .Record(17, 0xB, 0xE0)
        .Record(7, 0, 0x03)
        .Payload(test::PatternBytes(55, 1))
        .Bytes();
}

struct TRun {
    TMemoryTextView View;
    TRecordedLabel RecordLabel{"Records: 0"};
    TRecordedLabel FirstBytesLabel{"First 4 bytes:"};
    TRecordedMessages Messages;
    TShownRecords Shown;
    TDisplayRun Run;
    std::optional<std::int32_t> ChunksShown; // what the run returned, when it did
    std::optional<std::string> Error;

    explicit TRun(std::int64_t capacity = 0) : View(capacity) {}

    TRun& Go(const TDisplaySettings& settings, const TRunOptions& options = {})
    {
        ChunksShown.reset();
        Error.reset();
        try {
            ChunksShown = Run.RunDisplay(
                settings, {View, RecordLabel, FirstBytesLabel, Messages, &Shown}, options);
        } catch (const Exception& error) {
            Error = error.Message();
        }
        return *this;
    }
};

TDisplaySettings Settings(const TTempFile& file, std::string count = "1", std::string size = "*")
{
    TDisplaySettings settings;
    settings.FileName = file.Name();
    settings.CountText = std::move(count);
    settings.SizeExpression = std::move(size);
    return settings;
}

TEST(DisplayRun, ListsTheExampleChunkWithItsColoursAndSeparator)
{
    const TTempFile file(ExampleRecordsChunk());
    TRun run;
    run.Go(Settings(file));

    EXPECT_FALSE(run.Error);
    EXPECT_EQ(DescribeView(run.View), test::ExampleRecordsListing);
    EXPECT_EQ(run.RecordLabel.Caption, "Records: 2(dec)");
    EXPECT_EQ(run.FirstBytesLabel.Caption, "First 4 bytes: 02 00 11 22");
    EXPECT_EQ(run.View.FontNameAt(0), "Fixedsys");
    // The selection is left on the last span applied: "size=" of the last line.
    EXPECT_EQ(run.View.SelectionStart(), 136 + 52);
    EXPECT_EQ(run.View.SelectionLength(), 10);
    EXPECT_EQ(run.ChunksShown, 1);
}

TEST(DisplayRun, SizeExpressionsSelectRecords)
{
    const TTempFile file(SizesChunk());
    struct TCase {
        const char* Expression;
        std::vector<int> Shown;
    };
    const TCase cases[] = {
        {"*", {0, 1, 2, 3, 4, 5, 6}},
        {"<16", {0, 1, 3, 6}},
        {">0", {1, 2, 3, 4, 5, 6}},
        {"0", {0}},
        {"$10", {2, 4}},
        {"0x10", {2, 4}},
        {" 7", {1, 6}},
        {"<-1", {0, 1, 2, 3, 4, 5, 6}}, // -1 compares as 4294967295
        {">-1", {}},
        {"<00000000016", {0}},        // only "0000000001" is converted
        {"<0000000001\xC3\xBC", {0}}, // ten characters, the eleventh is two bytes
        {"< 5", {0}},
        {">16", {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expression);
        TRun run;
        run.Go(Settings(file, "1", c.Expression));
        EXPECT_FALSE(run.Error) << *run.Error;
        EXPECT_EQ(run.Shown.Indexes, c.Shown);
        EXPECT_EQ(run.View.Lines().size(), c.Shown.size() + 1);
    }
}

// A malformed expression is found at the first record of the first chunk
// that has records; the labels already show that chunk, and the size filter
// runs even when every type is switched off.
TEST(DisplayRun, MalformedSizeExpressionStopsAtTheFirstRecord)
{
    const TTempFile file(Concat({TChunkBuilder().Tag(0xAB, 0).Bytes(), SizesChunk()}));
    struct TCase {
        const char* Expression;
        const char* Message;
    };
    const TCase cases[] = {
        {"<", "'' is not a valid integer value"},
        {">", "'' is not a valid integer value"},
        {"", "'' is not a valid integer value"},
        {"abc", "'abc' is not a valid integer value"},
        {"12 ", "'12 ' is not a valid integer value"},
        {"* ", "'* ' is not a valid integer value"},
        {"<12x", "'12x' is not a valid integer value"},
        // Ten characters, not ten bytes: the message keeps whole characters.
        {"<123456789\xC3\xBC", "'123456789\xC3\xBC' is not a valid integer value"},
        {">123456789\xE2\x82\xACx", "'123456789\xE2\x82\xAC' is not a valid integer value"},
        {"<12345678\xFFxy", "'12345678\xFFx' is not a valid integer value"},
    };
    for (bool typesOn : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.Expression << (typesOn ? " types on" : " types off"));
            TDisplaySettings settings = Settings(file, "2", c.Expression);
            settings.ShowAudio = settings.ShowVideo = settings.ShowOther = typesOn;
            TRun run;
            run.Go(settings);
            EXPECT_EQ(run.Error, c.Message);
            EXPECT_EQ(run.View.Text(), " \r\n"); // chunk 0 had no records
            EXPECT_EQ(run.RecordLabel.Caption, "Records: 7(dec)");
            EXPECT_EQ(run.FirstBytesLabel.Caption, "First 4 bytes: 07 00 00 00");
            // The error came in the second pass.
            EXPECT_EQ(run.Run.ChunkCounter(), 1);
        }
    }
}

// The counter belongs to the run object: each run starts it at 0, and it
// keeps what the last run left until the next one.
TEST(DisplayRun, ChunkCounterKeepsItsValueBetweenRuns)
{
    const TTempFile file(Concat({ExampleRecordsChunk(), SizesChunk(), SizesChunk()}));
    TRun run;
    run.Go(Settings(file, "3"));
    EXPECT_EQ(run.ChunksShown, 3);
    EXPECT_EQ(run.Run.ChunkCounter(), 3);

    run.Go(Settings(file, "2", "<")); // ends at the first record of the first chunk
    EXPECT_EQ(run.Error, "'' is not a valid integer value");
    EXPECT_EQ(run.Run.ChunkCounter(), 0);
    run.Go(Settings(file, "2"));
    EXPECT_EQ(run.ChunksShown, 2);
    EXPECT_EQ(run.Run.ChunkCounter(), 2);
}

TEST(DisplayRun, CountBelowOneOrMalformedReadsNothing)
{
    const TTempFile file(ExampleRecordsChunk());
    for (const char* count : {"0", "-3", "abc"}) {
        SCOPED_TRACE(count);
        TRun run;
        run.View.AddLine("left from before");
        TDisplaySettings settings = Settings(file, count);
        settings.FileName += ".missing"; // a read would show a message
        run.Go(settings);
        const bool malformed = std::string(count) == "abc";
        EXPECT_EQ(run.Error, malformed
                                 ? std::optional<std::string>("'abc' is not a valid integer value")
                                 : std::nullopt);
        EXPECT_EQ(run.View.TextLength(), 0);
        EXPECT_TRUE(run.Messages.Shown.empty());
        EXPECT_EQ(run.RecordLabel.Caption, "Records: 0");
        EXPECT_EQ(run.FirstBytesLabel.Caption, "First 4 bytes:");
        EXPECT_EQ(run.ChunksShown, malformed ? std::nullopt : std::optional<std::int32_t>(0));
        EXPECT_EQ(run.Run.ChunkCounter(), 0);
    }
}

TEST(DisplayRun, OffsetAndCountPickTheChunks)
{
    std::vector<std::vector<std::uint8_t>> chunks;
    for (std::uint8_t k = 0; k < 9; ++k)
        chunks.push_back(TChunkBuilder().Tag(0xC0 + k, k).Record(4, 0, 0x05).Bytes());
    std::vector<std::uint8_t> bytes;
    for (const auto& chunk : chunks)
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    const TTempFile file(bytes);

    TDisplaySettings settings = Settings(file, "3");
    settings.OffsetText = "5";
    TRun run;
    run.Go(settings);
    EXPECT_FALSE(run.Error);
    EXPECT_EQ(run.FirstBytesLabel.History,
              (std::vector<std::string>{"First 4 bytes: 01 00 C5 05", "First 4 bytes: 01 00 C6 06",
                                        "First 4 bytes: 01 00 C7 07"}));
    EXPECT_EQ(run.View.Lines().size(), 6u);
    EXPECT_EQ(run.ChunksShown, 3);
}

TEST(DisplayRun, TypeSwitchesAndSeparatorLines)
{
    const TTempFile file(Concat({SizesChunk(), SizesChunk()}));
    struct TCase {
        bool Audio, Video, Other, Breaks;
        std::vector<int> Shown; // over both chunks
        std::size_t Lines;
    };
    const TCase cases[] = {
        {true, false, false, true, {1, 4, 1, 4}, 6},
        {false, true, false, true, {0, 3, 5, 0, 3, 5}, 8},
        {false, false, true, false, {2, 6, 2, 6}, 4},
        {false, false, false, true, {}, 2}, // one single-space line per chunk
        {false, false, false, false, {}, 0},
    };
    for (const auto& c : cases) {
        TDisplaySettings settings = Settings(file, "2");
        settings.ShowAudio = c.Audio;
        settings.ShowVideo = c.Video;
        settings.ShowOther = c.Other;
        settings.LineBreaks = c.Breaks;
        TRun run;
        run.Go(settings);
        EXPECT_EQ(run.Shown.Indexes, c.Shown);
        const auto lines = run.View.Lines();
        EXPECT_EQ(lines.size(), c.Lines);
        if (c.Breaks) {
            EXPECT_EQ(lines.back(), " ");
        }
    }
}

// The payload cursor moves past every audio and video record, shown or
// hidden, and past no other record: their payloads are not located.
TEST(DisplayRun, PayloadCursorMovesPastMediaRecordsOnly)
{
    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> Chunk;
        bool ShowAudio, ShowOther;
        const char* Size;
        std::size_t Lines;
        std::size_t Line; // the line whose window is checked
        const char* Window;
    };
    const TCase cases[] = {
        {"other records between videos",
         TChunkBuilder()
             .Record(4, 0, 0xE0)
             .Record(0xFFFFF, 0, 0x01)
             .Record(0x100, 0, 0x05)
             .Record(16, 0, 0xE0)
             .Payload(CountingUp(0x30, 0x4F))
             .Bytes(),
         true, false, "*", 3, 1,
         // The second video payload starts 4 bytes into the payload area (0x34).
         "31 32 33  34 35 36 37  38 39 3A 3B  3C 3D 3E 3F  40 41 42 43 "},
        {"hidden audio and video before a video",
         TChunkBuilder()
             .Record(4, 3, 0xC0)
             .Record(2, 0, 0xE0)
             .Record(16, 0, 0xE0)
             .Payload(CountingUp(0x30, 0x4F))
             .Bytes(),
         false, true, ">2", 2, 0, // the size filter hides the size-2 video record
         "33 34 35  36 37 38 39  3A 3B 3C 3D  3E 3F 40 41  42 43 44 45 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTempFile file(c.Chunk);
        TDisplaySettings settings = Settings(file, "1", c.Size);
        settings.ShowAudio = c.ShowAudio;
        settings.ShowOther = c.ShowOther;
        TRun run;
        run.Go(settings);
        const auto lines = run.View.Lines();
        ASSERT_EQ(lines.size(), c.Lines);
        EXPECT_EQ(lines[c.Line].substr(73), c.Window);
    }
}

TEST(DisplayRun, EndsAtTheEndOfTheFile)
{
    const auto first = ExampleRecordsChunk();
    const auto second = SizesChunk();
    {
        // Two whole chunks and a count of 5: two chunks are listed.
        const TTempFile file(Concat({first, second}));
        TRun run;
        run.Go(Settings(file, "5"));
        EXPECT_FALSE(run.Error);
        EXPECT_EQ(run.RecordLabel.History,
                  (std::vector<std::string>{"Records: 2(dec)", "Records: 7(dec)"}));
        EXPECT_EQ(run.View.Lines().size(), 2u + 1 + 7 + 1);
        EXPECT_EQ(run.ChunksShown, 2);
    }
    {
        // A tail of 3 bytes is no chunk: the labels keep the last real one.
        const TTempFile file(Concat({first, std::vector<std::uint8_t>{9, 0, 0}}));
        TRun run;
        run.Go(Settings(file, "2147483647"));
        EXPECT_EQ(run.RecordLabel.History, (std::vector<std::string>{"Records: 2(dec)"}));
    }
}

// In a partial last chunk a record is listed only while its header lies in
// the delivered bytes, and window positions past them show "--" rather than
// the previous chunk's bytes still in the buffer.
TEST(DisplayRun, PartialLastChunkShowsOnlyDeliveredBytes)
{
    const auto whole = TChunkBuilder()
                           .Count(3)
                           .Record(8, 3, 0xC0)
                           .Record(8, 3, 0xC0)
                           .Record(8, 3, 0xC0)
                           .Payload(test::PatternBytes(24, 9))
                           .Bytes();
    const std::vector<std::uint8_t> partial(whole.begin(), whole.begin() + (4 + 16 * 2 + 10));
    const TTempFile file(Concat({test::PatternBytes(ChunkSize, 77), partial}));
    TDisplaySettings settings = Settings(file);
    settings.OffsetText = "1";
    TRun run;
    run.Go(settings);

    const auto lines = run.View.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(run.RecordLabel.Caption, "Records: 3(dec)");
    // The cursor is 52, past the 46 delivered bytes: a window of dashes.
    EXPECT_EQ(lines[0].substr(73, 8), "-- -- --");
    EXPECT_EQ(lines[0].substr(134 - 3), "-- ");
}

TEST(DisplayRun, ChunkWithTooManyRecordsListsNone)
{
    // The master chunk of a recording opens F5 46: 18,165 records cannot fit.
    std::vector<std::uint8_t> master(ChunkSize, 0);
    master[0] = 0xF5, master[1] = 0x46, master[2] = 0x7A, master[3] = 0xBD;
    const TTempFile file(Concat({master, ExampleRecordsChunk()}));
    TRun run;
    run.Go(Settings(file, "2", "abc")); // never converted for the master chunk
    EXPECT_EQ(run.RecordLabel.History.front(), "Records: 18165(dec)");
    EXPECT_EQ(run.FirstBytesLabel.History.front(), "First 4 bytes: F5 46 7A BD");
    EXPECT_EQ(run.Error, "'abc' is not a valid integer value"); // from the second chunk
    EXPECT_EQ(run.View.Text(), " \r\n");
}

// A read that fails ends the run with its reason, after the chunks read
// whole; the chunk it cut is not shown.
TEST(DisplayRun, AFailedReadEndsTheRunAfterOneMessage)
{
    const auto chunk = ExampleRecordsChunk();
    std::vector<std::uint8_t> stream = test::Concat({chunk, chunk});
    stream.resize(ChunkSize + 1000);
    const test::TFailingSocket socket(stream);
    ASSERT_GE(socket.ReadEnd(), 0);
    TDisplaySettings settings;
    settings.FileName = "recording.ty";
    settings.CountText = "3";
    TRunOptions options;
    options.InputDescriptor = socket.ReadEnd();
    TRun run;
    run.Go(settings, options);

    EXPECT_FALSE(run.Error);
    EXPECT_EQ(run.Messages.Shown,
              (std::vector<TFileFailure>{
                  {TFileFailure::TKind::Read, "recording.ty", "Connection reset by peer"}}));
    EXPECT_EQ(run.ChunksShown, 1);
    EXPECT_EQ(run.RecordLabel.History.size(), 1u);
    EXPECT_EQ(run.Shown.Indexes, (std::vector<int>{0, 1}));
}

// A file cut while it is listed ends the run with a message, after the
// chunks it still held, rather than as a file that ended there.
TEST(DisplayRun, AFileCutWhileListedSaysItShrank)
{
    const auto chunk = ExampleRecordsChunk();
    const TTempFile file(test::Concat({chunk, chunk, chunk, chunk}));
    class TCutter final : public TDisplayObserver {
    public:
        explicit TCutter(const TTempFile& file) : file_(file) {}
        void ChunkShown(const TChunkShown& shown) override
        {
            if (shown.Place.Number == 0) {
                ASSERT_EQ(::truncate(file_.Name().c_str(), 2 * ChunkSize), 0);
            }
        }

    private:
        const TTempFile& file_;
    } cutter(file);
    TRun run;
    const std::int32_t shown =
        run.Run.RunDisplay(Settings(file, "4"),
                           {run.View, run.RecordLabel, run.FirstBytesLabel, run.Messages, &cutter});
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(run.Messages.Shown,
              (std::vector<TFileFailure>{{TFileFailure::TKind::Read, file.Name(),
                                          "the file shrank from 524288 to 262144 bytes while it "
                                          "was read"}}));
}

TEST(DisplayRun, UnopenableFileEndsTheRunAfterOneMessage)
{
    const TTempFile file(ExampleRecordsChunk());
    TDisplaySettings settings = Settings(file, "3");
    settings.FileName = file.Path().parent_path().string(); // a directory
    TRun run;
    run.Go(settings);
    EXPECT_FALSE(run.Error);
    EXPECT_EQ(run.Messages.Shown,
              (std::vector<TFileFailure>{
                  {TFileFailure::TKind::Open, settings.FileName, "Is a directory"}}));
    EXPECT_EQ(run.ChunksShown, 0);
    EXPECT_EQ(run.RecordLabel.Caption, "Records: 0");
    EXPECT_EQ(run.View.TextLength(), 0);
}

TEST(DisplayRun, MalformedOffsetStopsTheFirstRead)
{
    const TTempFile file(ExampleRecordsChunk());
    TDisplaySettings settings = Settings(file);
    settings.OffsetText = "";
    TRun run;
    run.Go(settings);
    EXPECT_EQ(run.Error, "'' is not a valid integer value");
    EXPECT_TRUE(run.RecordLabel.History.empty());
}

TEST(DisplayRun, RefusedLineEndsTheRunAndKeepsWhatWasShown)
{
    const TTempFile file(ExampleRecordsChunk());
    TRun run(2 * 136 + 2); // the two record lines, not the separator
    run.Go(Settings(file));
    EXPECT_EQ(run.Error, "RichEdit line insertion error");
    EXPECT_EQ(run.View.Lines().size(), 2u);
}

} // namespace
} // namespace ravelin
