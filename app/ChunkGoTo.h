#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace ravelin {

// Going to a chunk (Ctrl+G): the go-to window asks for a chunk number or a
// byte offset in the file, offering the file's first media chunk and its
// last chunk where they are known.
class TChunkGoTo {
public:
    // What was asked.
    struct TGoTo {
        std::int64_t Value = 0;
        bool ByteOffset = false;
    };
    // Asks in the window's place (tests).
    using TAsker = std::function<std::optional<TGoTo>(std::optional<std::int64_t> firstMedia,
                                                      std::optional<std::int64_t> lastChunk)>;

    // The window shows over the owner.
    explicit TChunkGoTo(QWidget& owner) : owner_(owner) {}

    void SetAsker(TAsker asker) { asker_ = std::move(asker); }
    // The chunk of the file asked for; none when nothing was, or the offset
    // lies in no chunk of it.
    std::optional<std::int64_t> AskChunk(const std::string& fileName) const;

private:
    QWidget& owner_;
    TAsker asker_;
};

} // namespace ravelin
