// The README says what the code does: its usage block is ravelin-dump's
// help, its problem, verdict, record-type and file-ending tables are the
// code's tables, and its JSON field table names exactly the members the
// writers put out. A change to either side alone fails here.

#include "analysis/Problems.h"
#include "analysis/Verdict.h"
#include "base/HexText.h"
#include "generator/StreamGenerator.h"
#include "generator/TmfArchive.h"
#include "packaging/Markdown.h"
#include "stream/RecordTypes.h"
#include "stream/RecordingFiles.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/JsonReader.h"
#include "tests/support/RunTool.h"
#include "tests/support/StopMidWalk.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace ravelin::test {
namespace {

using TRow = TMarkdownRow;
using TNames = std::set<std::string>;

std::string Readme()
{
    std::ifstream in(RAVELIN_README);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << RAVELIN_README;
    return text.str();
}

// The rows of the Markdown table whose heading line is `heading`, each cut
// into its cells, read as the manual page's tables are read.
std::vector<TRow> Table(const std::string& readme, const std::string& heading)
{
    const auto rows = MarkdownTable(readme, heading);
    EXPECT_TRUE(rows.has_value()) << heading;
    return rows.value_or(std::vector<TRow>{});
}

TResult Dump(std::vector<std::string> args)
{
    return RunTool(RAVELIN_DUMP, TRun{std::move(args), TStdout::Pipe, {}});
}

TEST(Readme, TheUsageBlockIsTheHelp)
{
    const std::string readme = Readme();
    const auto start = readme.find("```\nUsage: ravelin-dump ");
    ASSERT_NE(start, std::string::npos);
    const auto end = readme.find("\n```\n", start);
    ASSERT_NE(end, std::string::npos);
    const TResult help = Dump({"--help"});
    ASSERT_EQ(help.ExitCode, 0);
    EXPECT_EQ(readme.substr(start + 4, end + 1 - (start + 4)), help.Out);
}

TEST(Readme, TheProblemTableIsTheCodes)
{
    std::vector<TRow> expected;
    expected.reserve(ProblemTable.size());
    for (const TProblemEntry& problem : ProblemTable)
        expected.push_back({"`" + std::string(problem.Name) + "`",
                            problem.Place == TProblemPlace::Chunk ? "chunk" : "record",
                            std::string(problem.FoundWhen), std::string(problem.Meaning)});
    EXPECT_EQ(Table(Readme(), "| problem | where | found when | what it means for a recording |"),
              expected);
}

TEST(Readme, TheVerdictTableIsTheCodes)
{
    std::vector<TRow> expected;
    expected.reserve(VerdictTable.size());
    for (const TVerdictEntry& verdict : VerdictTable)
        expected.push_back({"`" + std::string(verdict.Name) + "`",
                            verdict.ExitStatus == ExitBySignal ? "128 + the signal: 130, 143"
                                                               : std::to_string(verdict.ExitStatus),
                            std::string(verdict.When)});
    EXPECT_EQ(Table(Readme(), "| verdict | exit status | when |"), expected);
}

TEST(Readme, TheFileEndingsAreTheCodes)
{
    std::vector<TRow> expected;
    expected.reserve(RecordingEndings.size());
    for (const TRecordingEnding& ending : RecordingEndings)
        expected.push_back({"`" + std::string(ending.Ending) + "`", std::string(ending.Holds)});
    EXPECT_EQ(Table(Readme(), "| ending | what it holds |"), expected);
}

// The GNU parallel example finds what a directory argument takes: every
// ending of the table, in any case.
TEST(Readme, TheParallelExampleFindsEveryEnding)
{
    const std::string readme = Readme();
    const auto start = readme.find("find /archive ");
    ASSERT_NE(start, std::string::npos);
    const std::string command = readme.substr(start, readme.find('|', start) - start);
    TNames found;
    for (auto at = command.find("-iname '*"); at != std::string::npos;
         at = command.find("-iname '*", at + 1))
        found.insert(command.substr(at + 9, command.find('\'', at + 9) - (at + 9)));
    TNames endings;
    for (const TRecordingEnding& ending : RecordingEndings)
        endings.insert(std::string(ending.Ending));
    EXPECT_EQ(found, endings) << command;
    EXPECT_EQ(command.find(" -name "), std::string::npos) << command;
}

TEST(Readme, TheRecordTypeTableIsTheCodes)
{
    std::vector<TRow> expected;
    for (const TRecordType& type : RecordTypes) {
        const std::string typeText = HexLiteral(type.Type);
        expected.push_back({typeText, "", std::string(type.Name),
                            type.AudioOrVideo ? "after the record table" : "not located"});
        for (const TRecordSubtype& subtype : RecordSubtypes)
            if (subtype.Type == type.Type)
                expected.push_back({typeText, "0x" + std::string(1, HexDigits[subtype.Subtype]),
                                    std::string(subtype.Meaning),
                                    subtype.PesHeader ? "a PES header"
                                    : subtype.NoPts   ? "never a PES header"
                                                      : ""});
    }
    EXPECT_EQ(Table(Readme(), "| type | subtype | what the record carries | payload |"), expected);
}

// What the JSON field table documents, by object: its fields, and for a field
// whose value is an object or a list of objects written {"a","b"}, their
// members.
struct TDocumented {
    TNames Fields;
    std::map<std::string, TNames> Members;
    TNames Type; // what its `type` row says the member holds
};

// The names between backquotes in a cell: "`type`, `subtype`".
TNames Quoted(const std::string& cell)
{
    TNames names;
    for (auto open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
        const auto close = cell.find('`', open + 1);
        names.insert(cell.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return names;
}

// The member names of the first {"a","b",...} in a cell.
TNames MemberNames(const std::string& cell)
{
    TNames names;
    const auto open = cell.find("{\"");
    if (open == std::string::npos)
        return names;
    const std::string inside = cell.substr(open + 1, cell.find('}', open) - open - 1);
    for (auto quote = inside.find('"'); quote != std::string::npos;
         quote = inside.find('"', quote)) {
        const auto close = inside.find('"', quote + 1);
        names.insert(inside.substr(quote + 1, close - quote - 1));
        quote = close + 1;
    }
    return names;
}

std::map<std::string, TDocumented> DocumentedJson()
{
    std::map<std::string, TDocumented> objects;
    std::string object;
    for (const TRow& row : Table(Readme(), "| object | field | value |")) {
        if (row.size() != 3) {
            ADD_FAILURE() << "a row of " << row.size() << " cells";
            continue;
        }
        // "chunk (`--json`, one per chunk read)": the object's first word.
        if (!row[0].empty())
            object = row[0].substr(0, row[0].find(' '));
        for (const std::string& field : Quoted(row[1])) {
            objects[object].Fields.insert(field);
            if (field == "type")
                objects[object].Type = Quoted(row[2]);
            if (const TNames members = MemberNames(row[2]); !members.empty())
                objects[object].Members[field] = members;
        }
    }
    return objects;
}

// What the writers put out, gathered the same way over many objects.
struct TEmitted {
    TNames Fields;
    std::map<std::string, TNames> Members;

    void Add(const TJsonObject& object)
    {
        for (const auto& [name, value] : object) {
            Fields.insert(name);
            if (const auto* inner = std::get_if<TJsonObject>(&value))
                for (const auto& [member, ignored] : *inner)
                    Members[name].insert(member);
            if (const auto* list = std::get_if<TJsonArray>(&value))
                for (const TJsonValue& element : *list)
                    if (const auto* inner = std::get_if<TJsonObject>(&element))
                        for (const auto& [member, ignored] : *inner)
                            Members[name].insert(member);
        }
    }
};

std::vector<TJsonObject> JsonOf(const std::vector<std::string>& args, int exitCode)
{
    const TResult result = Dump(args);
    EXPECT_EQ(result.ExitCode, exitCode) << result.Err;
    return ParseJsonLines(result.Out);
}

TEST(Readme, TheJsonTableNamesEveryMemberTheWritersPutOut)
{
    // A stream with PES headers, captions and a cut last chunk gives every
    // member there is: a PTS, the payload of media records, a problem and a
    // duration.
    TStreamOptions options;
    options.Seed = 7;
    options.MediaChunks = 2;
    options.TrailingPartialBytes = 5000;
    const TTempFile stream(GenerateStream(options));

    // Each object is sorted by its type, which must be one the README names.
    std::map<std::string, TEmitted> byType;
    const auto add = [&](const TJsonObject& object) {
        const auto type = object.find("type");
        ASSERT_NE(type, object.end()) << TJsonValue(object);
        ASSERT_TRUE(std::holds_alternative<std::string>(type->second)) << TJsonValue(object);
        byType[std::get<std::string>(type->second)].Add(object);
    };
    for (const auto& args : {std::vector<std::string>{"--all", "--json", stream.Name()},
                             {"--json", "-H", "-n", "2", stream.Name()}})
        for (const TJsonObject& object : JsonOf(args, 0))
            add(object);

    // Chunk problems and record problems, from the streams made to break a
    // reader, and every file's verdict.
    const auto checked = add;
    for (const TAdversarialKind kind : AdversarialKinds) {
        const TTempFile damaged(GenerateAdversarialStream(kind, 1));
        const TResult result = Dump({"--check", "--json", damaged.Name()});
        for (const TJsonObject& object : ParseJsonLines(result.Out))
            checked(object);
    }
    // A shelf names each object's file; one that does not open says why.
    const TTempFile cut(GenerateAdversarialStream(TAdversarialKind::CutInTable, 1));
    for (const TJsonObject& object :
         JsonOf({"--check", "--json", cut.Name(), stream.Name(), "/nonexistent/stream.ty"}, 1))
        checked(object);

    // A Series 3 stream is named in its own object, alone or on a shelf.
    TStreamOptions series3 = options;
    series3.Series3 = true;
    const TTempFile layoutStream(GenerateStream(series3));
    for (const auto& args : {std::vector<std::string>{"--check", "--json", layoutStream.Name()},
                             {"--check", "--json", "-H", layoutStream.Name()}})
        for (const TJsonObject& object : JsonOf(args, 4))
            add(object);

    // A stream that fails to be read (reading /proc/self/mem at 0 fails)
    // adds the summary's read_error.
    for (const auto& [file, exitCode] : {std::pair{stream.Name(), 0}, {"/proc/self/mem", 1}}) {
        const auto summaries = JsonOf({"--summary", "--json", file}, exitCode);
        ASSERT_EQ(summaries.size(), 1u);
        add(summaries[0]);
    }
    for (const TJsonObject& object :
         JsonOf({"--summary", "--json", stream.Name(), "/nonexistent/stream.ty"}, 1))
        add(object);
    // A quick walk says what it read.
    for (const TJsonObject& object : JsonOf({"--summary", "--quick", "--json", stream.Name()}, 0))
        add(object);
    // A walk that a stop ended says so.
    {
        const std::string fifo = (stream.Path().parent_path() / "live.ty").string();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const TResult stopped =
            RunStoppedOnHeldFifo(RAVELIN_DUMP, fifo, GenerateStream(options),
                                 TRun{{"--summary", "--json", fifo}, TStdout::Pipe, {}}, SIGINT);
        EXPECT_EQ(stopped.ExitCode, 130);
        for (const TJsonObject& object : ParseJsonLines(stopped.Out))
            add(object);
    }
    // A .tmf archive lists its members.
    const TTempFile archive({}, "recording.tmf");
    {
        std::ofstream out(archive.Path(), std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(WriteTmfArchive(options, TTmfOptions{300000}, out));
    }
    for (const TJsonObject& object : JsonOf({"--summary", "--json", archive.Name()}, 0))
        add(object);

    // The types written are the objects the table names, and each object's
    // "type" is its name there.
    const std::map<std::string, TDocumented> documented = DocumentedJson();
    TNames documentedTypes;
    for (const auto& [name, doc] : documented)
        documentedTypes.insert(name);
    TNames emittedTypes;
    for (const auto& [name, emitted] : byType)
        emittedTypes.insert(name);
    EXPECT_EQ(emittedTypes, documentedTypes);
    for (const auto& [name, emitted] : byType) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(documented.contains(name));
        const TDocumented& doc = documented.at(name);
        EXPECT_EQ(doc.Type, TNames{name});
        EXPECT_EQ(emitted.Fields, doc.Fields);
        for (const auto& [field, members] : emitted.Members) {
            SCOPED_TRACE(field);
            // The problems object is named by the problem table.
            if (field == "problems") {
                for (const std::string& member : members)
                    EXPECT_TRUE(std::any_of(
                        ProblemTable.begin(), ProblemTable.end(),
                        [&](const TProblemEntry& problem) { return problem.Name == member; }))
                        << member;
                continue;
            }
            ASSERT_TRUE(doc.Members.contains(field));
            EXPECT_EQ(members, doc.Members.at(field));
        }
    }
}

} // namespace
} // namespace ravelin::test
