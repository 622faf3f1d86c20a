#pragma once

#include "cli/OutputBuffer.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ravelin {

// Writes JSON objects and arrays straight into the output, member by member,
// with the commas between them. The problem lines and the summary use it;
// the listing's JSON Lines keep their own, faster path (JsonLines.h).
class TJsonWriter {
public:
    explicit TJsonWriter(TOutputBuffer& out) : out_(out) {}

    // key: the member's name inside an object; empty for a value at the top
    // or in an array.
    TJsonWriter& BeginObject(std::string_view key = {});
    TJsonWriter& EndObject();
    TJsonWriter& BeginArray(std::string_view key);
    TJsonWriter& EndArray();

    TJsonWriter& Integer(std::string_view key, std::int64_t value);
    TJsonWriter& Unsigned(std::string_view key, std::uint64_t value);
    TJsonWriter& String(std::string_view key, std::string_view text);
    // A file or member name, which may not be text (AppendJsonName).
    TJsonWriter& Name(std::string_view key, std::string_view name);
    TJsonWriter& Boolean(std::string_view key, bool value);
    // A number with three decimals: 12.345.
    TJsonWriter& Fixed3(std::string_view key, double value);

private:
    void Key(std::string_view key);

    TOutputBuffer& out_;
    // One entry per open object or array: whether it has a member yet.
    std::vector<bool> filled_;
};

} // namespace ravelin
