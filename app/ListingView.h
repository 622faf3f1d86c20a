#pragma once

#include "ListedRecords.h"
#include "display/DisplaySettings.h"

#include <QString>
#include <QTextEdit>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QEvent;
class QPlainTextEdit;

namespace ravelin {

class TListedRecords;

// RichEdit1 beside the text the runs give it: the records of the last run
// (each line's details, a record's line put under the caret), why the view
// is empty when it is, and the size of its fixed-pitch font. The listing
// keeps its designed black on white whatever the desktop's theme.
class TListingView {
public:
    // Its font is designedPixels high at no zoom.
    TListingView(QPlainTextEdit& edit, int designedPixels);
    ~TListingView();

    // What a run with these settings listed, once it has ended: the view
    // then shows its first line with the caret at its start and nothing
    // selected. series3: the Series 3 master the chunks lie behind;
    // chunksHeld: how many chunks the file holds, asked only for the empty
    // view's word.
    void Listed(std::unique_ptr<TListedRecords> listed, const TDisplaySettings& settings,
                std::optional<std::int64_t> series3,
                const std::function<std::optional<std::int64_t>()>& chunksHeld);
    // Whether the last run listed the record, and why a record it was asked
    // to show was hidden.
    bool IsListed(std::int64_t chunk, std::size_t record) const;
    std::optional<THiddenRecord> Hidden() const;
    // The tooltip of a listing line: its record's chunk, index, offsets,
    // timestamp and PTS; empty for a line that is no record's, and for every
    // line once the user has edited the listing.
    QString LineDetails(int line) const;
    QString EmptyViewHint() const;
    // The record's line in view with the caret on it and marked, where the
    // last run listed it.
    void ShowRecord(std::int64_t chunk, std::size_t record);
    // The find's matches in sight, marked beside the record's mark.
    void ShowFound(const QList<QTextEdit::ExtraSelection>& found);
    // An event of the edit's viewport: a line's details as its tooltip, and
    // Ctrl+wheel zooming; false for any other.
    bool TakeViewportEvent(QEvent& event);
    // The font size in steps from the designed one.
    void Zoom(int steps);
    int ZoomSteps() const noexcept { return zoomSteps_; }

private:
    void PlaceCaretOnLine(int line);

    QPlainTextEdit& edit_;
    int designedPixels_;
    std::unique_ptr<TListedRecords> listed_;  // of the last run
    std::optional<std::int64_t> labelsChunk_; // the chunk the labels show
    int listedRevision_ = -1;                 // the document's, when listed_ was made
    int zoomSteps_ = 0;
    QList<QTextEdit::ExtraSelection> mark_;  // the record put under the caret
    QList<QTextEdit::ExtraSelection> found_; // the find's
};

} // namespace ravelin
