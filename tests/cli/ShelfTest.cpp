// ravelin-dump over a shelf of recordings: several FILEs and directories,
// walked on several jobs, with the output in the files' order.

#include "generator/StreamGenerator.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/JsonReader.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelin::test {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<std::uint8_t>;

TResult Dump(std::vector<std::string> args, const TRun& base = {})
{
    TRun run = base;
    run.Args = std::move(args);
    return RunTool(RAVELIN_DUMP, run);
}

TBytes Generated(std::uint64_t seed, int chunks, std::size_t partial = 0)
{
    TStreamOptions options;
    options.Seed = seed;
    options.MediaChunks = chunks;
    options.TrailingPartialBytes = partial;
    return GenerateStream(options);
}

void Write(const fs::path& path, const TBytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own, removed with everything in it.
class TShelf {
public:
    TShelf() : holder_(TBytes{}, "unused"), root_(holder_.Path().parent_path() / "shelf")
    {
        fs::create_directories(root_);
    }
    std::string Add(const std::string& name, const TBytes& bytes) const
    {
        Write(root_ / name, bytes);
        return (root_ / name).string();
    }
    std::string Root() const { return root_.string(); }
    std::string Path(const std::string& name) const { return (root_ / name).string(); }

private:
    TTempFile holder_;
    fs::path root_;
};

// Removes what lies under a folder open as fd, and closes it: a tree whose
// paths are too long to name at once is taken apart from the inside.
void RemoveBelow(int fd)
{
    DIR* dir = ::fdopendir(fd);
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const int child = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (child >= 0) {
            RemoveBelow(child);
            ::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(::dirfd(dir), name.c_str(), 0);
        }
    }
    ::closedir(dir);
}

// A recording deeper than a path can name at once (PATH_MAX) is found and
// walked, each folder opened from the one above it.
TEST(Shelf, APathLongerThanTheSystemTakesIsWalked)
{
    const TShelf shelf;
    const std::string folder(120, 'd');
    std::string path = shelf.Root();
    int at = ::open(shelf.Root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(at, 0);
    for (int depth = 0; depth < 40; ++depth) {
        ASSERT_EQ(::mkdirat(at, folder.c_str(), 0700), 0);
        const int next = ::openat(at, folder.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(at);
        ASSERT_GE(next, 0);
        at = next;
        path += "/" + folder;
    }
    ASSERT_GT(path.size(), std::size_t{PATH_MAX});
    const TBytes stream = Generated(5, 2);
    const int file = ::openat(at, "deep.ty", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
    ::close(file);
    ::close(at);

    const TResult check = Dump({"--check", shelf.Root()});
    EXPECT_EQ(check.ExitCode, 0) << check.Err.substr(0, 300);
    EXPECT_EQ(check.Out, path + "/deep.ty: sound\n");
    EXPECT_EQ(check.Err, "");
    RemoveBelow(::open(shelf.Root().c_str(), O_RDONLY | O_DIRECTORY));
}

// A folder the user cannot read is named with the system's reason, as
// grep -r names one, its entry judged as a file that does not open, and the
// walk goes on; the exit status says so. Run as a user who is not root,
// who could read it anyway.
TEST(Shelf, AFolderThatCannotBeReadIsNamed)
{
    if (const auto why = WhyNotUnprivileged())
        GTEST_SKIP() << *why;
    const TTempFile holder({}, "unused");
    holder.ShareFolder();
    const fs::path root = holder.Path().parent_path() / "shelf";
    Write(root / "a.ty", Generated(1, 2));
    Write(root / "locked" / "cut.ty", Generated(2, 2, 1000));
    using fs::perms;
    fs::permissions(root, perms::owner_all | perms::group_read | perms::group_exec |
                              perms::others_read | perms::others_exec);
    fs::permissions(root / "a.ty", perms::owner_read | perms::group_read | perms::others_read);
    fs::permissions(root / "locked", perms::none);

    const TResult check = RunTool(
        RAVELIN_DUMP, TRun{.Args = {"--check", root.string()}, .User = TUser::Unprivileged});
    fs::permissions(root / "locked", perms::owner_all);
    EXPECT_EQ(check.ExitCode, 1);
    EXPECT_EQ(check.Out, (root / "a.ty").string() + ": sound\n" + (root / "locked").string() +
                             ": could not be opened: Permission denied\n");
    EXPECT_EQ(check.Err, "ravelin-dump: " + (root / "locked").string() + ": Permission denied\n");
}

// Eight recordings of every kind, some sound, some damaged, one that is not
// there: whatever the jobs, the output is the same bytes as one job's.
TEST(Shelf, ManyJobsPutOutWhatOneJobDoes)
{
    const TShelf shelf;
    TBytes damaged = Generated(3, 4);
    std::fill_n(damaged.begin() + std::ptrdiff_t{2} * 131'072, 131'072, 0); // a zero chunk
    std::vector<std::string> files = {
        shelf.Add("a.ty", Generated(1, 6)),
        shelf.Add("b/cut.ty", Generated(2, 3, 40'000)),
        shelf.Add("b/zero.ty", damaged),
        shelf.Add("c.ty", GenerateAdversarialStream(TAdversarialKind::EveryType, 1)),
        shelf.Add("d.ty", GenerateAdversarialStream(TAdversarialKind::OversizeTable, 1)),
        shelf.Add("e.ty", Generated(4, 2)),
        shelf.Add("f.ty", GenerateAdversarialStream(TAdversarialKind::RunawaySizes, 1)),
        shelf.Path("missing.ty"),
    };
    for (const auto& mode : {std::vector<std::string>{"--check"},
                             {"--summary"},
                             {"--check", "--summary"},
                             {"--check", "--json"},
                             {"--summary", "--json"},
                             {"--check", "--summary", "--json"}}) {
        std::vector<std::string> args = mode;
        args.insert(args.end(), files.begin(), files.end());
        const TResult one = Dump([&] {
            auto with = args;
            with.insert(with.begin(), {"--jobs", "1"});
            return with;
        }());
        SCOPED_TRACE(mode.front() + (mode.size() > 1 ? " " + mode[1] : ""));
        EXPECT_EQ(one.ExitCode, 1) << one.Err;
        EXPECT_FALSE(one.Out.empty());
        for (const char* jobs : {"2", "3", "8"}) {
            SCOPED_TRACE(jobs);
            auto with = args;
            with.insert(with.begin(), {"--jobs", jobs});
            const TResult many = Dump(with);
            EXPECT_EQ(many.ExitCode, one.ExitCode);
            EXPECT_TRUE(many.Out == one.Out) << "the output differs";
            EXPECT_EQ(many.Err, one.Err);
        }
    }
}

// What a shelf's report looks like: each line names its file, each file ends
// with its verdict, the summary is a table with a total, and every JSON
// object carries its file.
TEST(Shelf, EachLineAndObjectNamesItsFile)
{
    const TShelf shelf;
    const std::string sound = shelf.Add("sound.ty", Generated(1, 2));
    const std::string cut = shelf.Add("cut.ty", Generated(1, 2, 5000));
    const std::string missing = shelf.Path("missing.ty");
    const std::string empty = shelf.Path("empty");
    fs::create_directory(empty);
    const std::string problem =
        "chunk 3 (file offset 393216): file-cut: the stream ends after 5000 of the chunk's 131072 "
        "bytes\n";
    const std::string stderrText = "ravelin-dump: Failed to open input file " + missing +
                                   ": No such file or directory\nravelin-dump: " + empty +
                                   ": no recordings (.ty, .ty+, .tmf) under it\n";

    const TResult check = Dump({"--check", sound, cut, missing, empty});
    EXPECT_EQ(check.ExitCode, 1);
    EXPECT_EQ(check.Out, sound + ": sound\n" + cut + ": " + problem + cut + ": 1 problem\n" +
                             missing + ": could not be opened: No such file or directory\n" +
                             empty + ": no recordings (.ty, .ty+, .tmf) under it\n");
    EXPECT_EQ(check.Err, stderrText);

    // As JSON, each file ends with its verdict's object.
    const TResult json = Dump({"--check", "--json", sound, cut, missing});
    EXPECT_EQ(json.ExitCode, 1);
    const auto checked = ParseJsonLines(json.Out);
    ASSERT_EQ(checked.size(), 4u);
    EXPECT_EQ(std::get<std::string>(checked[1].at("file")), cut);
    EXPECT_EQ(std::get<std::string>(checked[1].at("problem")), "file-cut");
    const struct {
        std::size_t Object;
        std::string File, Verdict;
        std::int64_t Chunks, FileCuts;
    } verdicts[] = {
        {0, sound, "sound", 3, 0}, {2, cut, "damaged", 4, 1}, {3, missing, "not-opened", 0, 0}};
    for (const auto& v : verdicts) {
        const TJsonObject& object = checked[v.Object];
        SCOPED_TRACE(v.Verdict);
        EXPECT_EQ(std::get<std::string>(object.at("file")), v.File);
        EXPECT_EQ(std::get<std::string>(object.at("verdict")), v.Verdict);
        EXPECT_EQ(std::get<std::int64_t>(object.at("chunks")), v.Chunks);
        const auto& byKind = std::get<TJsonObject>(object.at("problems"));
        EXPECT_EQ(byKind.size(), v.FileCuts);
        if (v.FileCuts > 0) {
            EXPECT_EQ(std::get<std::int64_t>(byKind.at("file-cut")), v.FileCuts);
        }
        EXPECT_EQ(object.contains("reason"), v.Verdict == "not-opened");
    }
    EXPECT_EQ(std::get<std::string>(checked[3].at("reason")), "No such file or directory");

    const TResult table = Dump({"--summary", sound, cut, missing});
    EXPECT_EQ(table.ExitCode, 1);
    EXPECT_EQ(table.Out, "   chunks      duration     records  problems  file\n"
                         "        3   0:00:00.500         178         0  " +
                             sound +
                             "\n"
                             "        4   0:00:00.500         265         1  " +
                             cut +
                             "\n"
                             "        -             -           -         -  " +
                             missing +
                             ": could not be opened: No such file or directory\n"
                             "        7   0:00:01.001         443         1  total (3 files)\n");

    const TResult objects = Dump({"--summary", "--json", sound, missing});
    EXPECT_EQ(objects.ExitCode, 1);
    const auto summaries = ParseJsonLines(objects.Out);
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(std::get<std::string>(summaries[0].at("file")), sound);
    EXPECT_EQ(summaries[0].at("chunks").Integer(), 3);
    EXPECT_EQ(std::get<std::string>(summaries[1].at("file")), missing);
    EXPECT_EQ(std::get<std::string>(summaries[1].at("open_error")), "No such file or directory");
}

// Every FILE has its summary object, as it has its verdict object: one that
// did not open says why, alone as on a shelf.
TEST(Shelf, EveryFileHasItsSummaryObject)
{
    const TShelf shelf;
    const std::string missing = shelf.Path("missing.ty");
    const std::string why = R"("open_error":"No such file or directory"})";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--summary", "--json", missing}, R"({"type":"summary",)" + why + "\n"},
        {{"--summary", "--json", "-H", missing},
         R"({"type":"summary","file":")" + missing + "\"," + why + "\n"},
        {{"--check", "--summary", "--json", missing},
         R"({"type":"verdict","verdict":"not-opened","chunks":0,"problems":{},)"
         R"("reason":"No such file or directory"})"
         "\n"
         R"({"type":"summary",)" +
             why + "\n"},
    };
    for (const auto& [args, out] : cases) {
        std::string named;
        for (const std::string& arg : args)
            named += arg + " ";
        SCOPED_TRACE(named);
        const TResult result = Dump(args);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Out, out);
        EXPECT_EQ(result.Err, "ravelin-dump: Failed to open input file " + missing +
                                  ": No such file or directory\n");
    }
}

// A directory stands for the regular files under it named .ty, .ty+ or .tmf,
// in any case, found in every folder below and taken in name order; links to
// folders are not followed, so a loop ends nowhere.
TEST(Shelf, ADirectoryStandsForTheRecordingsUnderIt)
{
    const TShelf shelf;
    const TBytes stream = Generated(5, 1);
    for (const char* name :
         {"z.ty", "a/b.TY", "a/a.ty+", "m.tmf", "a/notes.txt", "tyty", "b.ty.bak"})
        shelf.Add(name, stream);
    fs::create_directory(shelf.Path("folder.ty"));
    fs::create_directory_symlink(shelf.Root(), shelf.Path("a/loop"));
    ASSERT_EQ(::mkfifo(shelf.Path("fifo.ty").c_str(), 0600), 0);

    const TResult check = Dump({"--check", shelf.Root()});
    EXPECT_EQ(check.ExitCode, 0) << check.Err;
    std::string expected;
    for (const char* name : {"a/a.ty+", "a/b.TY", "m.tmf", "z.ty"})
        expected += shelf.Path(name) + ": sound\n";
    EXPECT_EQ(check.Out, expected);
    EXPECT_EQ(check.Err, "");
}

// The exit status of a shelf: 3 when a file has problems, 4 when one has the
// Series 3 layout, 1 when one could not be opened or read (the others are
// still walked); 1 wins over 4, and 4 over 3.
TEST(Shelf, TheExitStatusSaysTheWorst)
{
    const TShelf shelf;
    const std::string sound = shelf.Add("sound.ty", Generated(1, 1));
    const std::string cut = shelf.Add("cut.ty", Generated(1, 1, 100));
    const std::string missing = shelf.Path("missing.ty");
    TStreamOptions options;
    options.MediaChunks = 1;
    options.Series3 = true;
    const std::string series3 = shelf.Add("series3.ty", GenerateStream(options));
    struct TCase {
        std::vector<std::string> Args;
        int Exit;
    };
    for (const TCase& c : std::vector<TCase>{{{"--check", sound, sound}, 0},
                                             {{"--check", sound, cut}, 3},
                                             {{"--check", missing, sound}, 1},
                                             {{"--check", cut, missing}, 1},
                                             {{"--check", cut, "/proc/self/mem"}, 1},
                                             {{"--check", cut, series3}, 4},
                                             {{"--check", series3, missing}, 1},
                                             {{"--summary", sound, series3}, 4},
                                             {{"--summary", cut, sound}, 0}}) {
        SCOPED_TRACE(c.Args[1] + " " + c.Args[2]);
        const TResult result = Dump(c.Args);
        EXPECT_EQ(result.ExitCode, c.Exit);
        // The file after a failing one is walked all the same.
        EXPECT_NE(result.Out.find(c.Args[2]), std::string::npos);
    }
    // The listing takes one FILE still.
    EXPECT_EQ(Dump({sound, cut}).ExitCode, 2);
}

// Inputs a shelf meets: the same file twice, a FIFO among files, output that
// cannot be written, and a file that shrinks while it is walked.
TEST(Shelf, AwkwardMembers)
{
    const TShelf shelf;
    const TBytes stream = Generated(6, 2);
    const std::string file = shelf.Add("file.ty", stream);
    {
        const TResult twice = Dump({"--check", file, file});
        EXPECT_EQ(twice.ExitCode, 0);
        EXPECT_EQ(twice.Out, file + ": sound\n" + file + ": sound\n");
    }
    {
        const std::string fifo = shelf.Path("live.ty");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::thread writer([&] { Write(fifo, stream); });
        const TResult withFifo = Dump({"--check", "--jobs", "2", file, fifo, file});
        writer.join();
        EXPECT_EQ(withFifo.ExitCode, 0) << withFifo.Err;
        EXPECT_EQ(withFifo.Out, file + ": sound\n" + fifo + ": sound\n" + file + ": sound\n");
    }
    {
        TBytes damaged = stream;
        std::fill_n(damaged.begin() + 131'072, 131'072, 0);
        const std::string zero = shelf.Add("zero.ty", damaged);
        TRun full;
        full.Output = TStdout::DevFull;
        const TResult result = Dump({"--check", zero, zero}, full);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Err, "ravelin-dump: write error: No space left on device\n");
    }
    {
        // 64 GiB of zero chunks, each a problem; emptied once output comes,
        // the walk ends at the file's new end, saying it shrank as a failed
        // read is said, and the next file is walked.
        const std::string large = shelf.Add("large.ty", {});
        if (::truncate(large.c_str(), off_t{1} << 36) != 0)
            GTEST_SKIP() << "this file system cannot hold a 64 GiB sparse file";
        TRun shrink;
        shrink.AfterFirstOutput = [&] { ASSERT_EQ(::truncate(large.c_str(), 0), 0); };
        const TResult result = Dump({"--check", large, file}, shrink);
        EXPECT_EQ(result.ExitCode, 1) << result.Err;
        EXPECT_EQ(result.Err, "ravelin-dump: read error: " + large +
                                  ": the file shrank from 68719476736 to 0 bytes while it was "
                                  "read\n");
        EXPECT_EQ(result.Out.find("chunk 524287 "), std::string::npos);
        // It says it shrank, rather than that it ended.
        EXPECT_NE(result.Out.find(": file-shrank: the file shrank from 68719476736 to 0 bytes "),
                  std::string::npos);
        EXPECT_TRUE(result.Out.ends_with(file + ": sound\n"));
    }
}

// Ctrl-C in the middle of eight jobs ends them all at once: whole lines, and
// 130.
TEST(Shelf, CtrlCEndsEveryJob)
{
    const TShelf shelf;
    std::vector<std::string> args{"--check", "--jobs", "8"};
    for (int i = 0; i < 8; ++i) {
        const std::string name = shelf.Add("large" + std::to_string(i) + ".ty", {});
        if (::truncate(name.c_str(), off_t{1} << 36) != 0)
            GTEST_SKIP() << "this file system cannot hold a 64 GiB sparse file";
        args.push_back(name);
    }
    TRun run;
    run.SignalAfterFirstOutput = SIGINT;
    const TResult result = Dump(args, run);
    EXPECT_EQ(result.ExitCode, 130) << result.Err;
    ASSERT_FALSE(result.Out.empty());
    EXPECT_EQ(result.Out.back(), '\n');
    EXPECT_EQ(result.Err, "");
}

// The status line comes only on a terminal that can clear a line, unless
// it is refused, and is gone at the end.
TEST(Shelf, TheStatusLineShowsOnATerminalOnly)
{
    const TShelf shelf;
    const TBytes stream = Generated(7, 8);
    const std::string file = shelf.Add("file.ty", stream);
    const std::string fifo = shelf.Path("live.ty");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A recording that comes a chunk at a time, so that the work lasts past
    // the half second before the line first shows.
    const auto slowly = [&] {
        std::ofstream out(fifo, std::ios::binary);
        for (std::size_t at = 0; at < stream.size(); at += 131'072) {
            out.write(reinterpret_cast<const char*>(stream.data() + at), 131'072);
            out.flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    const std::vector<std::string> args{"--summary", "--jobs", "1", file, fifo};
    struct TCase {
        const char* Name;
        std::vector<std::string> Extra;
        std::vector<TEnv> Env;
        bool ErrTerminal;
        bool Shown;
    };
    const TEnv xterm{"TERM", "xterm"};
    const std::vector<TCase> cases = {
        {"a terminal", {}, {xterm}, true, true},
        {"no TERM", {}, {{"TERM", {}}}, true, true},
        {"a pipe", {}, {xterm}, false, false},
        {"a dumb terminal", {}, {{"TERM", "dumb"}}, true, false},
        {"--no-progress", {"--no-progress"}, {xterm}, true, false},
        {"--quiet", {"--quiet"}, {xterm}, true, false},
        {"-q", {"-q"}, {xterm}, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::thread writer(slowly);
        TRun run;
        run.ErrTerminal = c.ErrTerminal;
        run.Env = c.Env;
        auto with = args;
        with.insert(with.end(), c.Extra.begin(), c.Extra.end());
        const TResult result = Dump(with, run);
        writer.join();
        EXPECT_EQ(result.ExitCode, 0);
        // Only -q leaves out the summary.
        const bool quiet = !c.Extra.empty() && (c.Extra[0] == "-q" || c.Extra[0] == "--quiet");
        EXPECT_EQ(result.Out.empty(), quiet) << result.Out;
        if (!c.Shown) {
            EXPECT_EQ(result.Err, "");
            continue;
        }
        EXPECT_NE(result.Err.find("\rravelin-dump: 1 of 2 files, "), std::string::npos)
            << result.Err;
        EXPECT_TRUE(result.Err.ends_with("\r\x1b[K")) << result.Err;
    }
}

} // namespace
} // namespace ravelin::test
