/*
 * Builds the shared helpers of the whole-stream tests. Dump runs the tool with its output
 * captured, Generated makes repeatable streams, and At formats the places --check names. Damages
 * corrupts one chunk for each kind of problem and returns the exact line --check should print for
 * it. It reads chunk tables through TableOf, so each damage hits a real record of the generated
 * stream rather than a fixed offset. ParseCheckJson and VerdictProblems split --check --json
 * output into the problem objects and the trailing verdict, whose per-kind counts the tests
 * compare with the problems.
 */
#include "tests/cli/WholeStream.h"

#include "generator/StreamGenerator.h"
#include "stream/Chunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <variant>

namespace ravelin::test {
namespace {

// One record header of a chunk's table, as TableOf decodes it. Index is its place in the table,
// and Cursor is where its payload starts inside the chunk.
struct TTableRecord {
    std::size_t Index;
    std::uint8_t Type;
    std::uint8_t Subtype;
    std::uint32_t Size;
    std::size_t Cursor; // chunk offset of the payload (audio and video)
};

// The record table of chunk k, read as the chunk layout describes it.
std::vector<TTableRecord> TableOf(const TBytes& stream, std::size_t k)
{
    const std::uint8_t* chunk = stream.data() + k * ChunkSize;
    // The record count is two bytes with the low byte first: 0x44 then 0x20 read as 0x2044 = 8260,
    // the value table-too-large writes.
    const std::size_t count = chunk[0] | std::size_t{chunk[1]} << 8;
    std::vector<TTableRecord> records;
    // Payloads follow the table, which starts at byte 4 with 16 bytes per header; with 10 records
    // the first payload is at 4 + 160 = 164.
    std::size_t cursor = 4 + 16 * count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* header = chunk + 4 + 16 * i;
        // The size takes 20 bits: all of bytes 0 and 1 and the high nibble of byte 2, whose low
        // nibble is the subtype. FF FF F3 gives size 0xFFFFF = 1048575 and subtype 3.
        const std::uint32_t size = std::uint32_t{header[0]} << 12 | std::uint32_t{header[1]} << 4 |
                                   std::uint32_t{header[2]} >> 4;
        records.push_back(
            {i, header[3], static_cast<std::uint8_t>(header[2] & 0x0F), size, cursor});
        // Only records of type 0xC0 or 0xE0 move the cursor, so the sizes of other records take no
        // room among the payloads as read here.
        if (header[3] == 0xC0 || header[3] == 0xE0)
            cursor += size;
    }
    return records;
}

} // namespace

TResult Dump(std::vector<std::string> args, TStdout output)
{
    return RunTool(RAVELIN_DUMP, TRun{std::move(args), output, {}});
}

TBytes Generated(int mediaChunks, std::size_t partial, bool early)
{
    TStreamOptions options;
    // A fixed seed makes every call with the same arguments give the same bytes, so expected lines
    // can name exact chunks and records.
    options.Seed = 2026;
    options.MediaChunks = mediaChunks;
    options.TrailingPartialBytes = partial;
    options.EarlySeries = early;
    return GenerateStream(options);
}

std::string Joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args)
        text += arg + " ";
    return text;
}

std::string At(std::size_t chunk)
{
    // The file offset is the chunk index times ChunkSize: chunk 2 gives 262144.
    return "chunk " + std::to_string(chunk) + " (file offset " + std::to_string(chunk * ChunkSize) +
           ")";
}

std::string At(std::size_t chunk, std::size_t record)
{
    return At(chunk) + " record " + std::to_string(record);
}

std::vector<TDamage> Damages()
{
    // Each damage touches a chunk no other one touches (1 to 6, then 8), so all can be applied to
    // one copy and their lines come out in this order. Tests also pick entries by position: index
    // 1 is zero-chunk and index 3 is master-chunk-misplaced.
    return {
        {"unknown-type",
         [](TBytes& s) {
             const auto table = TableOf(s, 1);
             // Takes the first type 0x01 record of chunk 1, which the generated stream is relied
             // on to hold, and rewrites its type byte, byte 3 of the header.
             const auto caption = std::find_if(
                 table.begin(), table.end(), [](const TTableRecord& r) { return r.Type == 0x01; });
             s[ChunkSize + 4 + 16 * caption->Index + 3] = 0x07;
             return At(1, caption->Index) +
                    ": unknown-type: type 0x07 is none of 0x01, 0x02, 0x03, 0x05, 0xC0, 0xE0";
         }},
        {"zero-chunk",
         [](TBytes& s) {
             std::fill_n(s.begin() + 2 * ChunkSize, ChunkSize, 0);
             return At(2) + ": zero-chunk: all 131072 bytes are zero";
         }},
        {"table-too-large",
         [](TBytes& s) {
             // Read low byte first, these two bytes make the count 8260, above the 8191 the
             // message names as a chunk's limit.
             s[3 * ChunkSize] = 0x44; // 8260
             s[3 * ChunkSize + 1] = 0x20;
             return At(3) +
                    ": table-too-large: record count 8260 is more than a chunk holds (8191)";
         }},
        {"master-chunk-misplaced",
         [](TBytes& s) {
             // Chunk 0, the master chunk, is copied over chunk 4. The expected line says master
             // chunks belong only at chunk indexes that are multiples of 4096.
             std::copy_n(s.begin(), ChunkSize, s.begin() + 4 * ChunkSize);
             return At(4) + ": master-chunk-misplaced: a master chunk (F5 46 7A BD) where no "
                            "part begins: 4 is not a multiple of 4096";
         }},
        {"payload-overrun",
         [](TBytes& s) {
             const auto table = TableOf(s, 5);
             // Searching from the end picks the last payload record, so no later payload in the
             // table moves when its size grows.
             const auto last =
                 std::find_if(table.rbegin(), table.rend(), [](const TTableRecord& r) {
                     return r.Type == 0xC0 || r.Type == 0xE0;
                 });
             std::uint8_t* header = s.data() + 5 * ChunkSize + 4 + 16 * last->Index;
             header[0] = 0xFF;
             header[1] = 0xFF;
             // The size becomes 0xFFFFF while the subtype nibble is kept. The overrun is cursor +
             // 1048575 - 131072, so a cursor of 131064 gives 1048567.
             header[2] = static_cast<std::uint8_t>(0xF0 | last->Subtype);
             return At(5, last->Index) + ": payload-overrun: the payload at chunk offset " +
                    std::to_string(last->Cursor) + ", 1048575 bytes, ends " +
                    std::to_string(last->Cursor + 0xFFFFF - ChunkSize) + " bytes past the chunk";
         }},
        {"pes-header-missing",
         [](TBytes& s) {
             const auto table = TableOf(s, 6);
             // Finds the first audio record of subtype 3 in chunk 6. The third byte of its
             // payload, the 01 of the start code 00 00 01, becomes 02.
             const auto pes = std::find_if(table.begin(), table.end(), [](const TTableRecord& r) {
                 return r.Type == 0xC0 && r.Subtype == 3;
             });
             s[6 * ChunkSize + pes->Cursor + 2] = 0x02;
             return At(6, pes->Index) +
                    ": pes-header-missing: audio subtype 0x03 payload begins 00 00 02 C0, not "
                    "00 00 01 and a stream id C0-DF";
         }},
        {"file-cut",
         [](TBytes& s) {
             // Keeps 1234 bytes of chunk 8, the last chunk of a 9-chunk stream, and drops the rest
             // of it.
             s.resize(8 * ChunkSize + 1234);
             return At(8) + ": file-cut: the stream ends after 1234 of the chunk's 131072 bytes";
         }},
    };
}

TCheckedJson ParseCheckJson(const std::string& out)
{
    TCheckedJson checked;
    checked.Problems = ParseJsonLines(out);
    // When the verdict is missing, the failure is recorded, every object stays in Problems and
    // Verdict is left empty.
    if (checked.Problems.empty() || !checked.Problems.back().contains("verdict")) {
        ADD_FAILURE() << "no verdict last in " << out;
        return checked;
    }
    // The verdict is moved out before pop_back removes its slot.
    checked.Verdict = std::move(checked.Problems.back());
    checked.Problems.pop_back();
    for (const TJsonObject& problem : checked.Problems)
        EXPECT_TRUE(problem.contains("problem")) << out;
    return checked;
}

std::map<std::string, std::int64_t> VerdictProblems(const TJsonObject& verdict)
{
    std::map<std::string, std::int64_t> counts;
    // The verdict's "problems" member must hold an object, or std::get throws; each of its values
    // becomes a count under its kind name.
    for (const auto& [kind, count] : std::get<TJsonObject>(verdict.at("problems")))
        counts[kind] = count.Integer();
    return counts;
}

} // namespace ravelin::test
