// The colour legend names every colour the listing and the map show.

#include "Form1.h"

#include "DamagedRecording.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

TEST_F(OverviewTest, TheLegendNamesEveryColour)
{
    form_.ShowColourLegend();
    const QString legend = Control<QLabel>("LegendText").text();
    for (const char* shown :
         {"(aud-P)", "(audio)", "(vid-P)", "(vid-H)", "(video)", "size=", "media chunk",
          "master chunk", "zero chunk", "cut chunk", "damaged chunk"})
        EXPECT_TRUE(legend.contains(QLatin1String(shown))) << shown;
}

} // namespace
} // namespace ravelin::test
