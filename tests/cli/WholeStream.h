#pragma once

// What the whole-stream tests of ravelin-dump share: the tool, the
// generator's streams, and the damages --check and --summary are tried on.

#include "tests/support/JsonReader.h"
#include "tests/support/RunTool.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ravelin::test {

using TBytes = std::vector<std::uint8_t>;

TResult Dump(std::vector<std::string> args, TStdout output = TStdout::Pipe);

// A sound stream of the generator (seed 2026): a master chunk and this many
// media chunks, then a chunk cut after `partial` bytes; early as the first
// recorders wrote their video.
TBytes Generated(int mediaChunks, std::size_t partial = 0, bool early = false);

// The arguments on one line, to say which case failed.
std::string Joined(const std::vector<std::string>& args);

// Where --check places a problem: "chunk 3 (file offset 393216)", with
// " record 2" after it for a record's.
std::string At(std::size_t chunk);
std::string At(std::size_t chunk, std::size_t record);

// --check --json's objects of one file: its problems, then its verdict,
// which comes last and alone has "verdict".
struct TCheckedJson {
    std::vector<TJsonObject> Problems;
    TJsonObject Verdict;
};
TCheckedJson ParseCheckJson(const std::string& out);
// The verdict's problem counts, by kind name.
std::map<std::string, std::int64_t> VerdictProblems(const TJsonObject& verdict);

struct TDamage {
    std::string Kind;
    // Damages the stream and returns the line --check reports for it.
    std::function<std::string(TBytes&)> Apply;
};

// One damage of each kind, each in a chunk of its own of a 9-chunk stream:
// a master chunk and 8 media chunks.
std::vector<TDamage> Damages();

} // namespace ravelin::test
