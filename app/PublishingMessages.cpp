/*
 * Each failure first publishes the view, then hands the box on, so the window behind it shows the
 * run's work so far.
 */
#include "PublishingMessages.h"

#include "RichEditBinding.h"

namespace ravelin {

void TPublishingMessages::ShowOpenFailure(std::string_view fileName, std::string_view reason)
{
    view_.Publish();
    boxes_.ShowOpenFailure(fileName, reason);
}

void TPublishingMessages::ShowReadFailure(std::string_view fileName, std::string_view reason)
{
    view_.Publish();
    boxes_.ShowReadFailure(fileName, reason);
}

} // namespace ravelin
