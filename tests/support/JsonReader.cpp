/*
 * Turns JSON text printed by the tool into TJsonValue trees and gives tests checked access to
 * them. TJsonBuilder receives nlohmann-json's SAX events and keeps a stack of the open arrays and
 * objects, each finished one being placed into its parent or, at the outermost level, into Result.
 * ParseJsonObject runs one parse and accepts only a top-level object, and ParseJsonLines applies
 * it to every newline-terminated line. The accessors on TJsonValue record a gtest failure instead
 * of throwing when a value has the wrong kind, then return a default so the test can go on.
 */
#include "JsonReader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <limits>
#include <utility>

namespace ravelin::test {
namespace {

// Nesting deeper than this is not ours.
constexpr std::size_t MaxDepth = 16;

// nlohmann-json reads the text, so that a line the tool writes wrongly
// cannot pass because its writer and its reader share a mistake; this
// handler only builds the values it reports, and refuses a name given twice
// in one object, which the library would take.
class TJsonBuilder final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<TJsonValue> Result;

    bool null() override { return Put(nullptr); }
    bool boolean(bool value) override { return Put(value); }
    bool number_integer(number_integer_t value) override
    {
        return Put(static_cast<std::int64_t>(value));
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        // Values that fit int64 are stored as int64, so Integer accepts them; only those above its
        // maximum, such as 9223372036854775808, stay uint64.
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return Put(static_cast<std::int64_t>(value));
        return Put(static_cast<std::uint64_t>(value));
    }
    bool number_float(number_float_t value, const string_t&) override { return Put(value); }
    bool string(string_t& value) override { return Put(std::move(value)); }
    // Returning false from any handler stops sax_parse, which then reports failure.
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return Open<TJsonObject>(); }
    bool key(string_t& name) override
    {
        // A repeated name in the same object stops the whole parse, so ParseJsonObject gives
        // nothing for {"a":1,"a":2}.
        if (std::get<TJsonObject>(open_.back()).contains(name))
            return false;
        // The name waits in the slot of the innermost object until the value after it arrives in
        // Put.
        keys_.back() = std::move(name);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open<TJsonArray>(); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    bool Put(TJsonValue value)
    {
        // With no container open, the value is the whole document.
        if (open_.empty()) {
            Result = std::move(value);
            return true;
        }
        if (auto* array = std::get_if<TJsonArray>(&open_.back()))
            array->push_back(std::move(value));
        else
            std::get<TJsonObject>(open_.back()).emplace(std::move(keys_.back()), std::move(value));
        return true;
    }
    template <typename TContainer> bool Open()
    {
        // A seventeenth nested level fails the parse, keeping the stack at most 16 deep.
        if (open_.size() >= MaxDepth)
            return false;
        open_.emplace_back(std::in_place_type<TContainer>);
        // keys_ grows with open_ so the two stay the same length; an array's slot stays empty.
        keys_.emplace_back();
        return true;
    }
    bool Close()
    {
        // The finished container is moved out and handed to Put, which adds it to its parent or
        // makes it the Result.
        TJsonValue done = std::move(open_.back());
        open_.pop_back();
        keys_.pop_back();
        return Put(std::move(done));
    }

    // The objects and arrays being read, and for each the name of the member
    // to come (an object's).
    std::vector<TJsonValue> open_;
    std::vector<std::string> keys_;
};

} // namespace

const TJsonValue& TJsonValue::operator[](const std::string& name) const
{
    // Missing members yield this shared default so a test can keep going after the failure is
    // recorded.
    static const TJsonValue missing;
    const auto* object = std::get_if<TJsonObject>(this);
    // Also reached when the value is not an object at all.
    if (!object || !object->count(name)) {
        ADD_FAILURE() << "no member \"" << name << "\" in " << *this;
        return missing;
    }
    return object->at(name);
}

bool TJsonValue::Has(const std::string& name) const
{
    // Unlike operator[], this answers without recording a failure, so it can check members a line
    // may lack.
    const auto* object = std::get_if<TJsonObject>(this);
    return object && object->count(name) > 0;
}

const TJsonArray& TJsonValue::Array() const
{
    static const TJsonArray empty;
    if (const auto* array = std::get_if<TJsonArray>(this))
        return *array;
    ADD_FAILURE() << "not an array: " << *this;
    return empty;
}

std::int64_t TJsonValue::Integer() const
{
    // Only the int64 alternative counts: a double such as 1.0, or a uint64 above int64's range,
    // records a failure and gives 0.
    if (const auto* value = std::get_if<std::int64_t>(this))
        return *value;
    ADD_FAILURE() << "not an integer: " << *this;
    return 0;
}

std::ostream& operator<<(std::ostream& out, const TJsonValue& value)
{
    // Writes compact JSON-like text for failure messages; numbers of each kind go through the
    // stream's own formatting in the last branch.
    std::visit(
        [&out](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out << "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out << (held ? "true" : "false");
            } else if constexpr (std::is_same_v<T, std::string>) {
                out << '"' << held << '"';
            } else if constexpr (std::is_same_v<T, TJsonArray>) {
                out << '[';
                for (std::size_t i = 0; i < held.size(); ++i)
                    out << (i ? "," : "") << held[i];
                out << ']';
            } else if constexpr (std::is_same_v<T, TJsonObject>) {
                out << '{';
                bool first = true;
                for (const auto& [name, member] : held) {
                    out << (first ? "" : ",") << '"' << name << "\":" << member;
                    first = false;
                }
                out << '}';
            } else {
                out << held;
            }
        },
        static_cast<const TJsonVariant&>(value));
    return out;
}

std::optional<TJsonObject> ParseJsonObject(std::string_view text)
{
    TJsonBuilder builder;
    // sax_parse is false on a syntax error or when a handler refused; Result stays empty only if
    // no value was read.
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder) || !builder.Result)
        return std::nullopt;
    // A valid document that is not an object, such as [1] or 5, also gives nullopt.
    if (auto* object = std::get_if<TJsonObject>(&*builder.Result))
        return std::move(*object);
    return std::nullopt;
}

std::vector<TJsonObject> ParseJsonLines(const std::string& text)
{
    std::vector<TJsonObject> objects;
    std::size_t start = 0;
    // Every line, the last one included, must end in '\n'; text without a final newline records a
    // failure and drops its rest.
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated line: " << text.substr(start);
            break;
        }
        const auto object = ParseJsonObject(std::string_view(text).substr(start, end - start));
        // An empty or non-object line is reported and skipped, and parsing goes on with the next
        // line, so the result can be shorter than the number of lines.
        if (!object)
            ADD_FAILURE() << "not a JSON object: " << text.substr(start, end - start);
        else
            objects.push_back(*object);
        start = end + 1;
    }
    return objects;
}

} // namespace ravelin::test
