#pragma once

// Reads back the JSON Lines the terminal tool writes: flat objects of string
// and integer members, one per line.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ravelin::test {

using TJsonValue = std::variant<std::int64_t, std::string>;
using TJsonObject = std::map<std::string, TJsonValue>;

// One object of string and integer members; nullopt when malformed.
std::optional<TJsonObject> ParseJsonObject(std::string_view text);

// Every line of text as an object; a line that is not one fails the test.
std::vector<TJsonObject> ParseJsonLines(const std::string& text);

} // namespace ravelin::test
