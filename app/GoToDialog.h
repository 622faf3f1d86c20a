#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>

class QLineEdit;
class QRadioButton;
class QLabel;

namespace ravelin {

// Ctrl+G: a chunk number, or a byte offset in the file, in decimal or in
// hex after $, x or 0x; buttons fill in the first media chunk and the last.
class TGoToDialog final : public QDialog {
public:
    TGoToDialog(QWidget* parent, std::optional<std::int64_t> firstMedia,
                std::optional<std::int64_t> lastChunk);

    // What was asked, once accepted; none for text that is no number.
    std::optional<std::int64_t> Value() const;
    bool ByteOffset() const;

private:
    QLineEdit* value_;
    QRadioButton* chunk_;
    QRadioButton* offset_;
};

// A whole number of up to 63 bits as the dialog takes it: decimal, or hex
// after $, x, X, 0x or 0X; spaces around it are allowed.
std::optional<std::int64_t> ParseGoToNumber(const QString& text);

} // namespace ravelin
