#pragma once

#include "ListedRecords.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

class QAbstractButton;
class QLineEdit;

namespace ravelin {

class TListingNotice;

// What the bar beside the listing says after a run, and what it offers: a
// Series 3 chunk whose fragments read as a table, chunks that count their
// records in byte 0 alone (with the recorder's reading one click away), the
// recorder's reading while it is on, a chosen record that a filter hides
// (with the filter undone one click away).
class TListingNotes {
public:
    // The filters a hidden record's offer undoes.
    struct TFilters {
        QAbstractButton* Audio;
        QAbstractButton* Video;
        QAbstractButton* Unknown;
        QLineEdit* Size;
    };
    struct TActions {
        std::function<void(bool on)> RecorderCount; // read the counts so, and display again
        std::function<void(std::int64_t chunk, std::size_t record)> Display;
    };

    TListingNotes(TListingNotice& bar, TFilters filters, TActions actions);

    // After a run: series3, the Series 3 master the listed chunks lie behind;
    // eightBitFound, the Recording window found chunks of 8-bit counts in
    // this file.
    void Listed(const TListedRecords& listed, std::optional<std::int64_t> series3,
                bool eightBitFound);
    // The record chosen was not listed: why.
    void Hidden(std::int64_t chunk, std::size_t record, const THiddenRecord& hidden);
    void Say(const QString& text);

private:
    TListingNotice& bar_;
    TFilters filters_;
    TActions actions_;
};

} // namespace ravelin
