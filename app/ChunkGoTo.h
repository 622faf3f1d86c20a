#pragma once

#include "analysis/ByteLocation.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace ravelin {

// Going to a chunk (Ctrl+G): the go-to window asks for a chunk number or a
// byte offset in the file, offering the file's first media chunk and its
// last chunk where they are known. A byte offset goes to the chunk that
// holds the byte, and says what the byte is there. The file is read aside
// (ReadAsideFor), never on the window's thread.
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
    // Where to go: a chunk, and for a byte offset the byte's place in it;
    // or, with no chunk, why there is none.
    struct TPlace {
        std::optional<std::int64_t> Chunk;
        std::optional<TFileByte> Byte;
        std::int64_t FileOffset = 0;
        QString Said;
    };

    // The window shows over the owner.
    explicit TChunkGoTo(QWidget& owner) : owner_(owner) {}

    void SetAsker(TAsker asker) { asker_ = std::move(asker); }
    // Where the user asked to go; none when nothing was asked.
    std::optional<TPlace> Ask(const std::string& fileName, bool recorderCount) const;

private:
    QWidget& owner_;
    TAsker asker_;
};

// What a byte's place says beside the listing: "Byte 131100 of the file is
// byte 28 of chunk 1, in record 1's header."
QString DescribeByte(const TFileByte& byte, std::int64_t fileOffset);

} // namespace ravelin
