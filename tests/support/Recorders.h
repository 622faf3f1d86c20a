#pragma once

#include "display/TextView.h"
#include "stream/ChunkReader.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin::test {

struct TShownMessage {
    std::string Text;
    std::string Caption;

    friend bool operator==(const TShownMessage&, const TShownMessage&) = default;
    friend std::ostream& operator<<(std::ostream& out, const TShownMessage& message)
    {
        return out << '"' << message.Text << "\" captioned \"" << message.Caption << '"';
    }
};

// Stands in for the reader's message box: keeps every message shown.
class TRecordedMessages final : public TMessageSink {
public:
    void ShowMessage(std::string_view text, std::string_view caption) override
    {
        Shown.push_back({std::string(text), std::string(caption)});
    }
    std::vector<TShownMessage> Shown;
};

// A summary label: its caption now and every caption it was given.
class TRecordedLabel final : public TLabelView {
public:
    explicit TRecordedLabel(std::string caption = {}) : Caption(std::move(caption)) {}
    void SetCaption(std::string_view caption) override
    {
        Caption = caption;
        History.emplace_back(caption);
    }
    std::string Caption;
    std::vector<std::string> History;
};

} // namespace ravelin::test
