// Every JSON object ravelin-dump writes, of every stream form and every
// walk, read back by a reader that is not the writer's (nlohmann-json): each
// says its type, and names are had back byte for byte, UTF-8 or not.

#include "generator/StreamGenerator.h"
#include "generator/TmfArchive.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/JsonReader.h"
#include "tests/support/RunTool.h"
#include "tests/support/TarEdit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ravelin::test {
namespace {

using TNames = std::set<std::string>;

TResult Dump(std::vector<std::string> args)
{
    return RunTool(RAVELIN_DUMP, TRun{std::move(args), TStdout::Pipe, {}});
}

// Standard base64 (RFC 4648), read here on its own; "!" where the text is
// not base64, which no name holds.
std::string FromBase64(const std::string& text)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0)
        return "!";
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        unsigned group = 0;
        int padding = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            const auto at = alphabet.find(c);
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                ++padding;
                group <<= 6;
                continue;
            }
            if (at == std::string::npos || padding > 0)
                return "!";
            group = group << 6 | static_cast<unsigned>(at);
        }
        bytes += static_cast<char>(group >> 16 & 0xFF);
        if (padding < 2)
            bytes += static_cast<char>(group >> 8 & 0xFF);
        if (padding < 1)
            bytes += static_cast<char>(group & 0xFF);
    }
    return bytes;
}

// A name as written: a string, or {"bytes": base64} and nothing else.
std::string NameOf(const TJsonValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    const auto* object = std::get_if<TJsonObject>(&value);
    EXPECT_TRUE(object && object->size() == 1 && object->contains("bytes")) << value;
    if (!object || !object->contains("bytes"))
        return "!";
    const auto* base64 = std::get_if<std::string>(&object->at("bytes"));
    EXPECT_TRUE(base64) << value;
    return base64 ? FromBase64(*base64) : "!";
}

std::string TypeOf(const TJsonObject& object)
{
    const auto type = object.find("type");
    if (type == object.end() || !std::holds_alternative<std::string>(type->second))
        return "(none)";
    return std::get<std::string>(type->second);
}

struct TWalk {
    std::vector<std::string> Args; // the file goes last
    TNames Types;                  // every object's type is one of these
};

TEST(JsonLines, EveryObjectOfEveryFormSaysItsTypeAndFile)
{
    TStreamOptions options;
    options.Seed = 3;
    options.MediaChunks = 2;
    options.TrailingPartialBytes = 9000;
    TStreamOptions series3 = options;
    series3.Series3 = true;
    const TTempFile ty(GenerateStream(options));
    const TTempFile tyPlus(GenerateStream(options), "part.ty+");
    const TTempFile layout(GenerateStream(series3));
    const TTempFile tmf(GenerateTmfArchive(options, TTmfOptions{200000}), "recording.tmf");

    const std::vector<TWalk> walks = {
        {{"--all", "--json"}, {"chunk", "record"}},
        {{"--check", "--json"}, {"problem", "layout", "verdict"}},
        {{"--summary", "--json"}, {"summary"}},
        {{"--check", "--summary", "--json"}, {"problem", "layout", "verdict", "summary"}},
    };
    for (const TTempFile* file : {&ty, &tyPlus, &layout, &tmf}) {
        for (const TWalk& walk : walks) {
            for (const bool withName : {false, true}) {
                std::vector<std::string> args = walk.Args;
                if (withName)
                    args.push_back("-H");
                args.push_back(file->Name());
                SCOPED_TRACE(testing::PrintToString(args));
                const TResult result = Dump(args);
                EXPECT_TRUE(result.ExitCode == 0 || result.ExitCode == 3 || result.ExitCode == 4)
                    << result.Err;
                const std::vector<TJsonObject> objects = ParseJsonLines(result.Out);
                ASSERT_FALSE(objects.empty());
                // The type comes first, where a reader of the line meets it.
                for (std::size_t at = 0; at < result.Out.size(); at = result.Out.find('\n', at) + 1)
                    EXPECT_EQ(result.Out.compare(at, 9, "{\"type\":\""), 0)
                        << result.Out.substr(at, 40);
                for (const TJsonObject& object : objects) {
                    EXPECT_TRUE(walk.Types.contains(TypeOf(object))) << TJsonValue(object);
                    if (withName)
                        EXPECT_EQ(NameOf(object.at("file")), file->Name());
                    else
                        EXPECT_FALSE(object.contains("file")) << TJsonValue(object);
                }
            }
        }
    }
}

TEST(JsonLines, NamesThatAreNotUtf8AreHadBackByteForByte)
{
    const TTempFile first(GenerateStream({}), "bad\xFF\xFEname.ty");
    const std::filesystem::path folder = first.Path().parent_path();
    // One invalid byte apart; and the same bytes read as Latin-1, in UTF-8,
    // which a writer that wrote bytes as \u00FF would have confused with
    // the first.
    const std::vector<std::string> names = {folder / "bad\xFF\xFEname.ty",
                                            folder / "bad\xFF\xFDname.ty",
                                            folder / "bad\xC3\xBF\xC3\xBEname.ty"};
    for (std::size_t i = 1; i < names.size(); ++i)
        std::filesystem::copy_file(first.Path(), names[i]);

    for (const auto& args : {std::vector<std::string>{"--check", "--json", folder.string()},
                             {"--summary", "--json", folder.string()},
                             {"--check", "--json", "-H", names[0], names[1], names[2]}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const TResult result = Dump(args);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        TNames files;
        std::set<std::string> written;
        for (const TJsonObject& object : ParseJsonLines(result.Out)) {
            files.insert(NameOf(object.at("file")));
            written.insert(testing::PrintToString(object.at("file")));
        }
        EXPECT_EQ(files, TNames(names.begin(), names.end()));
        EXPECT_EQ(written.size(), names.size());
    }

    // The listing names its file with -H in the same form.
    const TResult listing = Dump({"--json", "-H", "-n", "2", names[1]});
    ASSERT_EQ(listing.ExitCode, 0) << listing.Err;
    const std::vector<TJsonObject> objects = ParseJsonLines(listing.Out);
    ASSERT_GT(objects.size(), 2u);
    for (const TJsonObject& object : objects) {
        ASSERT_TRUE(object.at("file").Has("bytes"));
        EXPECT_EQ(NameOf(object.at("file")), names[1]);
    }
    // The text listing is the window's, which has no place for a name.
    const TResult text = Dump({"-H", names[1]});
    EXPECT_EQ(text.ExitCode, 2);
    EXPECT_EQ(text.Out, "");
}

TEST(JsonLines, AMemberNameThatIsNotUtf8IsHadBackByteForByte)
{
    TStreamOptions options;
    options.MediaChunks = 2;
    std::vector<std::uint8_t> archive = GenerateTmfArchive(options, TTmfOptions{});
    // The .ty part behind showing.xml (whose 196 bytes take one block after
    // their header), a Latin-1 name as an old archiver writes it.
    const std::string name = "part\xE9"
                             "00.ty";
    RenameMember(archive, 1024, name);
    const TTempFile file(archive, "recording.tmf");
    const TResult result = Dump({"--summary", "--json", file.Name()});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::vector<TJsonObject> objects = ParseJsonLines(result.Out);
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_TRUE(objects[0].contains("members")) << TJsonValue(objects[0]);
    const TJsonArray& members = objects[0].at("members").Array();
    ASSERT_EQ(members.size(), 2u);
    // A name that is UTF-8 stays a string.
    EXPECT_EQ(members[0]["name"], TJsonValue("showing.xml"));
    EXPECT_TRUE(members[1]["name"].Has("bytes")) << members[1];
    EXPECT_EQ(NameOf(members[1]["name"]), name);
}

} // namespace
} // namespace ravelin::test
