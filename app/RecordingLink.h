#pragma once

#include <QPointer>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace ravelin {

class TRecordingWindow;

// The main window's Recording window (Ctrl+I), made when first asked for.
// What it chooses lies in its own file: when the file field names another,
// the field is set back to the Recording window's file before the display,
// and the Recording window says so.
class TRecordingLink {
public:
    struct TActions {
        std::function<QString()> FileName; // the file field's text
        std::function<void(const QString&)> SetFileName;
        std::function<void(std::int64_t chunk, std::optional<std::size_t> record)> DisplayChunk;
        std::function<void(std::int64_t first, std::int64_t count)> DisplayChunks;
        // The walk found chunks that count their records in byte 0 alone.
        std::function<void(const QString& fileName)> EightBitCounts;
    };

    TRecordingLink(QWidget& owner, TActions actions) : owner_(owner), actions_(std::move(actions))
    {
    }

    // Shows it, walking the file in the file field.
    TRecordingWindow& Show();

private:
    void DisplayIn(const QString& fileName);

    QWidget& owner_;
    TActions actions_;
    QPointer<TRecordingWindow> window_;
};

} // namespace ravelin
