/*
 * Builds the six-chunk damaged recording and the fixture steps around it: SetUp writes the bytes
 * to a temporary file, points the form at it and shows it active, Press sends a key and lets what
 * follows run, and WalkedOverview returns the Recording window once its walk has ended.
 */
#include "DamagedRecording.h"

#include "RecordingWindow.h"
#include "stream/Chunk.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <array>

namespace ravelin::test {
namespace {

// A PES header with PTS 90000 (one second), as a video record's payload.
const std::vector<std::uint8_t> VideoPesHeader{0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x80,
                                               0x80, 0x05, 0x21, 0x00, 0x05, 0xBF, 0x21};

} // namespace

std::vector<std::uint8_t> DamagedRecording()
{
    // The master chunk is its signature, four version bytes, then 0x5A filler to the chunk's end.
    std::vector<std::uint8_t> master(ChunkSize, 0x5A);
    std::copy(MasterChunkSignature.begin(), MasterChunkSignature.end(), master.begin());
    const std::array<std::uint8_t, 4> version{0, 0, 0, 2}; // the record-table layout
    std::copy(version.begin(), version.end(), master.begin() + 4);
    const std::vector<std::uint8_t> media =
        TChunkBuilder().Record(0, 0, 0x01).Record(14, 6, 0xE0).Payload(VideoPesHeader).Bytes();
    const std::vector<std::uint8_t> zero(ChunkSize, 0);
    // A record count of 0xFFFF is what makes chunk 3 the overwritten table.
    const std::vector<std::uint8_t> overwritten =
        TChunkBuilder().Count(0xFFFF).Tag(0x00, 0x80).Bytes();
    const std::vector<std::uint8_t> unknown =
        TChunkBuilder().Record(0, 0, 0x01).Record(0, 0, 0x07).Bytes();
    // The media chunk cut to its first 1000 bytes, so the file ends inside chunk 5.
    std::vector<std::uint8_t> cut = media;
    cut.resize(1000);
    return Concat({master, media, zero, overwritten, unknown, cut});
}

void OverviewTest::SetUp()
{
    stream_.emplace(DamagedRecording());
    form_.SetStreamFile(QString::fromStdString(stream_->Name()));
    form_.show();
    QApplication::setActiveWindow(&form_);
    // Lets the show and activation settle before a test presses keys.
    QApplication::processEvents();
}

void OverviewTest::Press(QWidget& target, int key, Qt::KeyboardModifiers modifiers)
{
    // Only a key press is sent, with no release.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&target, &press);
    QApplication::processEvents();
}

TRecordingWindow& OverviewTest::WalkedOverview()
{
    TRecordingWindow& overview = form_.ShowRecording();
    overview.WaitForWalk();
    return overview;
}

} // namespace ravelin::test
