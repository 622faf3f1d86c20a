#pragma once

#include "Form1.h"

#include "BoxRecorder.h"
#include "tests/support/ChunkBuilder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ravelin {
class TRecordingWindow;
}

namespace ravelin::test {

// A damaged recording of six chunks: 0 the master chunk, 1 media, 2 zero,
// 3 an overwritten table (count 65535), 4 an unknown type at record 1, and
// a cut end in chunk 5. Record 1 of chunk 1 is video with PTS 90000.
std::vector<std::uint8_t> DamagedRecording();

// The window over a file of DamagedRecording(), shown and active, with what
// its tests reach through the controls' names.
class OverviewTest : public ::testing::Test {
protected:
    void SetUp() override;

    template <typename TWidget> TWidget& Control(const char* name)
    {
        auto* control = form_.findChild<TWidget*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }
    QLineEdit& Offset() { return Control<QLineEdit>("OffsetEdit"); }
    QLineEdit& Count() { return Control<QLineEdit>("ChunksEdit"); }
    QPlainTextEdit& Listing() { return Control<QPlainTextEdit>("RichEdit1"); }
    QString RecordLabel() { return Control<QLabel>("RecordLabel").text(); }
    int CaretLine() { return Listing().textCursor().blockNumber(); }

    void Press(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The Recording window, once its walk has ended.
    TRecordingWindow& WalkedOverview();

    TBoxRecorder boxes_;
    TForm1 form_{boxes_};
    std::optional<TTempFile> stream_;
};

} // namespace ravelin::test
