#pragma once

// Reads back the JSON the terminal tool writes: JSON Lines of objects whose
// members are strings, integers, numbers with a fraction, true, false, null,
// arrays and objects. nlohmann-json does the reading, so the tool's writer
// is checked against a reader that is not its own.

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ravelin::test {

struct TJsonValue;
using TJsonArray = std::vector<TJsonValue>;
using TJsonObject = std::map<std::string, TJsonValue>;

// An integer is an int64_t, or a uint64_t when it is above INT64_MAX; a
// number with a fraction or an exponent is a double.
using TJsonVariant = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double,
                                  std::string, TJsonArray, TJsonObject>;

struct TJsonValue : TJsonVariant {
    using TJsonVariant::TJsonVariant;

    // The member of an object; fails the test when there is none.
    const TJsonValue& operator[](const std::string& name) const;
    bool Has(const std::string& name) const;
    const TJsonArray& Array() const;
    // An integer that fits int64_t.
    std::int64_t Integer() const;
};

std::ostream& operator<<(std::ostream& out, const TJsonValue& value);

// One object; nullopt when malformed.
std::optional<TJsonObject> ParseJsonObject(std::string_view text);

// Every line of text as an object; a line that is not one fails the test.
std::vector<TJsonObject> ParseJsonLines(const std::string& text);

} // namespace ravelin::test
