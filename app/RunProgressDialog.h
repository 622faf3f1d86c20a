#pragma once

#include "interfaces/RunProgress.h"

#include <QElapsedTimer>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>

class QProgressDialog;
class QWidget;

namespace ravelin {

// What the progress dialog shows of a run: the chunk being read of the
// chunks the run will read (those asked, or fewer when the file holds fewer
// from the offset), or, when that is still the largest count (2147483647,
// the window's "all of it") on a stream of unknown length, the bytes read
// with no end known.
struct TProgressShown {
    std::string Label; // "Chunk 12 of 10000", "1048576 bytes read"
    int Value = 0;     // chunks done
    int Maximum = 0;   // 0: no end known (a busy bar)

    friend bool operator==(const TProgressShown&, const TProgressShown&) = default;
    friend std::ostream& operator<<(std::ostream& out, const TProgressShown& shown)
    {
        return out << '"' << shown.Label << "\" " << shown.Value << '/' << shown.Maximum;
    }
};

TProgressShown DescribeProgress(const TRunProgressFacts& facts);

// How long a run goes before the dialog shows.
inline constexpr std::chrono::milliseconds ProgressDelay{500};

// The window's hold on a long run. Once the run has lasted the delay, a
// modal progress dialog over the window shows how far it is, with a Cancel
// button; events are processed at most every 50 ms so that it paints and
// takes the click, while the window behind it takes no input. Cancel ends
// the run as an error does, but silently. The dialog goes with the object.
class TRunProgressDialog final : public TRunProgress {
public:
    explicit TRunProgressDialog(QWidget& window, std::chrono::milliseconds delay = ProgressDelay);
    TRunProgressDialog(const TRunProgressDialog&) = delete;
    TRunProgressDialog& operator=(const TRunProgressDialog&) = delete;
    ~TRunProgressDialog() override;

    bool KeepGoing(const TRunProgressFacts& facts) override;

private:
    void OpenDialog();

    QWidget& window_;
    std::chrono::milliseconds delay_;
    QElapsedTimer elapsed_;
    qint64 lastEvents_ = 0;
    std::unique_ptr<QProgressDialog> dialog_;
};

} // namespace ravelin
