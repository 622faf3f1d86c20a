/*
 * Checks the title the application gives its message boxes and which errors reach a box. A
 * TBoxRecorder collects each box's text, title and icon so they can be compared.
 */
#include "MessageBoxes.h"

#include "BoxRecorder.h"
#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ravelin::test {
namespace {

TEST(AppMessageBoxes, TitleComesFromTheProgramFileName)
{
    struct TCase {
        const char* ProgramFile;
        const char* Title;
    };
    // The title is the last path part up to its first dot, with the first letter raised and the
    // rest lowered. A name that starts with a dot gives an empty title, and so does an empty name.
    for (const TCase& c :
         {TCase{"/usr/bin/ravelin", "Ravelin"}, TCase{"ravelin", "Ravelin"},
          TCase{"C:/Tools/RAVELIN.EXE", "Ravelin"}, TCase{"/opt/v1.2/rAVELIN.bin.old", "Ravelin"},
          TCase{"./ravelin_app_tests", "Ravelin_app_tests"}, TCase{"/usr/bin/.hidden", ""},
          TCase{"", ""}})
        EXPECT_EQ(ApplicationTitle(c.ProgramFile), c.Title) << c.ProgramFile;
}

TEST(AppMessageBoxes, StandardErrorDisplayShowsAStopBoxButNothingForAbort)
{
    TBoxRecorder boxes;
    ShowStandardError(boxes, "Ravelin", EAbort("quietly"));
    EXPECT_TRUE(boxes.Shown.empty());

    // Apart from EAbort, both an EOutOfResources and a standard exception show their message with
    // a full stop added, the given title and the Stop icon.
    ShowStandardError(boxes, "Ravelin", EOutOfResources("RichEdit line insertion error"));
    ShowStandardError(boxes, "Ravelin", std::runtime_error("disk gone"));
    const std::vector<TShownBox> expected{
        {"RichEdit line insertion error.", "Ravelin", TBoxIcon::Stop},
        {"disk gone.", "Ravelin", TBoxIcon::Stop}};
    EXPECT_EQ(boxes.Shown, expected);
}

} // namespace
} // namespace ravelin::test
