#pragma once

#include "interfaces/MessageSink.h"

#include <string_view>

namespace ravelin {

class TRichEditBinding;

// The run's box shows in the middle of a run: the view is brought up to date
// first, so the window behind the box shows what the run did so far.
class TPublishingMessages final : public TMessageSink {
public:
    TPublishingMessages(TMessageSink& boxes, TRichEditBinding& view) : boxes_(boxes), view_(view) {}

    void ShowOpenFailure(std::string_view fileName, std::string_view reason) override;
    void ShowReadFailure(std::string_view fileName, std::string_view reason) override;

private:
    TMessageSink& boxes_;
    TRichEditBinding& view_;
};

} // namespace ravelin
