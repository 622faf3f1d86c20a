#include "JsonReader.h"

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

class TJsonReader {
public:
    explicit TJsonReader(std::string_view text) : text_(text) {}

    // One object of string and integer members; nullopt when malformed.
    std::optional<TJsonObject> Object()
    {
        TJsonObject object;
        if (!Take('{'))
            return std::nullopt;
        do {
            auto name = String();
            if (!name || !Take(':'))
                return std::nullopt;
            if (Peek() == '"') {
                auto value = String();
                if (!value)
                    return std::nullopt;
                object[*name] = *value;
            } else {
                auto value = Integer();
                if (!value)
                    return std::nullopt;
                object[*name] = *value;
            }
        } while (Take(','));
        if (!Take('}') || at_ != text_.size())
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
    std::optional<std::int64_t> Integer()
    {
        const std::size_t start = at_;
        Take('-');
        while (Peek() >= '0' && Peek() <= '9')
            ++at_;
        if (at_ == start)
            return std::nullopt;
        return std::stoll(std::string(text_.substr(start, at_ - start)));
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

std::optional<TJsonObject> ParseJsonObject(std::string_view text)
{
    return TJsonReader(text).Object();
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
            ADD_FAILURE() << "not a flat JSON object: " << text.substr(start, end - start);
        else
            objects.push_back(*object);
        start = end + 1;
    }
    return objects;
}

} // namespace ravelin::test
