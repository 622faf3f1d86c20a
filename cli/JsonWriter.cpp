/*
 * Writes JSON straight into a TOutputBuffer, keeping in filled_ a stack with one entry per open
 * object or array so that each member after the first gets its comma. A Begin pushes an entry and
 * its End pops it, and every value method first goes through Key, which writes the comma and the
 * quoted name. Calls must nest: one End for each Begin, inner ones first.
 */
#include "JsonWriter.h"

#include "cli/JsonString.h"

#include <array>
#include <charconv>

namespace ravelin {

// With filled_ empty, a value at the top, no comma is ever written. In an open object the first
// member only marks it filled and the second writes the comma, giving {"a":1,"b":2}. An empty key
// writes no name, as a value in an array needs.
void TJsonWriter::Key(std::string_view key)
{
    if (!filled_.empty()) {
        if (filled_.back())
            out_.Append(',');
        filled_.back() = true;
    }
    if (!key.empty()) {
        AppendJsonString(out_, key);
        out_.Append(':');
    }
}

TJsonWriter& TJsonWriter::BeginObject(std::string_view key)
{
    Key(key);
    out_.Append('{');
    filled_.push_back(false);
    return *this;
}

TJsonWriter& TJsonWriter::EndObject()
{
    out_.Append('}');
    filled_.pop_back();
    return *this;
}

TJsonWriter& TJsonWriter::BeginArray(std::string_view key)
{
    Key(key);
    out_.Append('[');
    filled_.push_back(false);
    return *this;
}

TJsonWriter& TJsonWriter::EndArray()
{
    out_.Append(']');
    filled_.pop_back();
    return *this;
}

TJsonWriter& TJsonWriter::Integer(std::string_view key, std::int64_t value)
{
    Key(key);
    AppendNumber(out_, value);
    return *this;
}

TJsonWriter& TJsonWriter::Unsigned(std::string_view key, std::uint64_t value)
{
    Key(key);
    AppendNumber(out_, value);
    return *this;
}

TJsonWriter& TJsonWriter::String(std::string_view key, std::string_view text)
{
    Key(key);
    AppendJsonString(out_, text);
    return *this;
}

TJsonWriter& TJsonWriter::Name(std::string_view key, std::string_view name)
{
    Key(key);
    AppendJsonName(out_, name);
    return *this;
}

TJsonWriter& TJsonWriter::Boolean(std::string_view key, bool value)
{
    Key(key);
    out_.Append(value ? std::string_view("true") : std::string_view("false"));
    return *this;
}

// to_chars with the fixed format and precision 3 rounds to three decimals: 12.3456 gives "12.346"
// and 2 gives "2.000".
TJsonWriter& TJsonWriter::Fixed3(std::string_view key, double value)
{
    Key(key);
    std::array<char, 64> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                   std::chars_format::fixed, 3)
                         .ptr;
    out_.Append({digits.data(), static_cast<std::size_t>(end - digits.data())});
    return *this;
}

} // namespace ravelin
