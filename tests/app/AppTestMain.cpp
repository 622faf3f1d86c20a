#include <QApplication>
#include <QByteArray>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The window tests need no display: Qt's offscreen platform unless the
    // caller chose another, with a screen that holds the window at its
    // designed place (the platform's own is 800 x 600).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM",
                QByteArrayLiteral("offscreen:configfile=" RAVELIN_OFFSCREEN_SCREEN));
    // What the windows remember goes to a test folder, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
