// What only the in-memory view has; what every view does is in the
// text-view contract (TextViewContractTest.cpp).

#include "display/MemoryTextView.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace ravelin {
namespace {

TEST(MemoryTextView, LinesComeWithoutTheirBreaks)
{
    TMemoryTextView view;
    EXPECT_TRUE(view.Lines().empty());
    view.AddLine("abc");
    view.AddLine("");
    view.AddLine(" ");
    EXPECT_EQ(view.Lines(), (std::vector<std::string_view>{"abc", "", " "}));
    view.Clear();
    EXPECT_TRUE(view.Lines().empty());
}

} // namespace
} // namespace ravelin
