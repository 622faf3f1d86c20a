#include "JsonReader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>

namespace ravelin::test {
namespace {

// Nesting deeper than this is not ours.
constexpr int MaxDepth = 16;

class TJsonReader {
public:
    explicit TJsonReader(std::string_view text) : text_(text) {}

    std::optional<TJsonObject> WholeObject()
    {
        auto object = Object(0);
        if (!object || at_ != text_.size())
            return std::nullopt;
        return object;
    }

private:
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool Take(char c)
    {
        if (Peek() != c)
            return false;
        ++at_;
        return true;
    }
    bool TakeWord(std::string_view word)
    {
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    std::optional<TJsonValue> Value(int depth)
    {
        if (depth > MaxDepth)
            return std::nullopt;
        switch (Peek()) {
        case '"':
            if (auto text = String())
                return TJsonValue(std::move(*text));
            return std::nullopt;
        case '{':
            if (auto object = Object(depth + 1))
                return TJsonValue(std::move(*object));
            return std::nullopt;
        case '[':
            if (auto array = Array(depth + 1))
                return TJsonValue(std::move(*array));
            return std::nullopt;
        case 't': return TakeWord("true") ? std::optional<TJsonValue>(true) : std::nullopt;
        case 'f': return TakeWord("false") ? std::optional<TJsonValue>(false) : std::nullopt;
        case 'n': return TakeWord("null") ? std::optional<TJsonValue>(nullptr) : std::nullopt;
        default: return Number();
        }
    }

    std::optional<TJsonObject> Object(int depth)
    {
        TJsonObject object;
        if (!Take('{'))
            return std::nullopt;
        if (Take('}'))
            return object;
        do {
            auto name = String();
            if (!name || !Take(':'))
                return std::nullopt;
            auto value = Value(depth);
            if (!value || object.count(*name))
                return std::nullopt;
            object.emplace(std::move(*name), std::move(*value));
        } while (Take(','));
        if (!Take('}'))
            return std::nullopt;
        return object;
    }

    std::optional<TJsonArray> Array(int depth)
    {
        TJsonArray array;
        if (!Take('['))
            return std::nullopt;
        if (Take(']'))
            return array;
        do {
            auto value = Value(depth);
            if (!value)
                return std::nullopt;
            array.push_back(std::move(*value));
        } while (Take(','));
        if (!Take(']'))
            return std::nullopt;
        return array;
    }

    std::optional<std::string> String()
    {
        if (!Take('"'))
            return std::nullopt;
        std::string value;
        while (at_ < text_.size() && text_[at_] != '"') {
            const char c = text_[at_++];
            if (static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;
            if (c != '\\') {
                value += c;
                continue;
            }
            const char escaped = Peek();
            ++at_;
            if (escaped == '"' || escaped == '\\' || escaped == '/') {
                value += escaped;
            } else if (escaped == 'u' && at_ + 4 <= text_.size()) {
                value +=
                    static_cast<char>(std::stoi(std::string(text_.substr(at_, 4)), nullptr, 16));
                at_ += 4;
            } else {
                return std::nullopt;
            }
        }
        if (!Take('"'))
            return std::nullopt;
        return value;
    }

    std::optional<TJsonValue> Number()
    {
        const std::size_t start = at_;
        const bool negative = Take('-');
        const auto digits = [&] {
            const std::size_t from = at_;
            while (Peek() >= '0' && Peek() <= '9')
                ++at_;
            return at_ > from;
        };
        if (!digits())
            return std::nullopt;
        bool fraction = false;
        if (Take('.')) {
            fraction = true;
            if (!digits())
                return std::nullopt;
        }
        if (Take('e') || Take('E')) {
            fraction = true;
            if (!Take('+'))
                Take('-');
            if (!digits())
                return std::nullopt;
        }
        const std::string text(text_.substr(start, at_ - start));
        if (fraction)
            return TJsonValue(std::strtod(text.c_str(), nullptr));
        std::int64_t value = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc())
            return TJsonValue(value);
        std::uint64_t large = 0;
        if (!negative &&
            std::from_chars(text.data(), text.data() + text.size(), large).ec == std::errc())
            return TJsonValue(large);
        return std::nullopt;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

const TJsonValue& TJsonValue::operator[](const std::string& name) const
{
    static const TJsonValue missing;
    const auto* object = std::get_if<TJsonObject>(this);
    if (!object || !object->count(name)) {
        ADD_FAILURE() << "no member \"" << name << "\" in " << *this;
        return missing;
    }
    return object->at(name);
}

bool TJsonValue::Has(const std::string& name) const
{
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
    if (const auto* value = std::get_if<std::int64_t>(this))
        return *value;
    ADD_FAILURE() << "not an integer: " << *this;
    return 0;
}

std::ostream& operator<<(std::ostream& out, const TJsonValue& value)
{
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
    return TJsonReader(text).WholeObject();
}

std::vector<TJsonObject> ParseJsonLines(const std::string& text)
{
    std::vector<TJsonObject> objects;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated line: " << text.substr(start);
            break;
        }
        const auto object = ParseJsonObject(std::string_view(text).substr(start, end - start));
        if (!object)
            ADD_FAILURE() << "not a JSON object: " << text.substr(start, end - start);
        else
            objects.push_back(*object);
        start = end + 1;
    }
    return objects;
}

} // namespace ravelin::test
