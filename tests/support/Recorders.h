#pragma once

#include "interfaces/MessageSink.h"
#include "interfaces/TextView.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin::test {

// A file a run could not open or read, and the system's reason.
struct TFileFailure {
    enum class TKind { Open, Read };
    TKind Kind = TKind::Open;
    std::string FileName;
    std::string Reason;

    friend bool operator==(const TFileFailure&, const TFileFailure&) = default;
    friend std::ostream& operator<<(std::ostream& out, const TFileFailure& failure)
    {
        return out << (failure.Kind == TKind::Open ? "open" : "read") << " \"" << failure.FileName
                   << "\": " << failure.Reason;
    }
};

// Stands in for the run's message box: keeps every message shown.
class TRecordedMessages final : public TMessageSink {
public:
    void ShowOpenFailure(std::string_view fileName, std::string_view reason) override
    {
        Shown.push_back({TFileFailure::TKind::Open, std::string(fileName), std::string(reason)});
    }
    void ShowReadFailure(std::string_view fileName, std::string_view reason) override
    {
        Shown.push_back({TFileFailure::TKind::Read, std::string(fileName), std::string(reason)});
    }
    std::vector<TFileFailure> Shown;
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
