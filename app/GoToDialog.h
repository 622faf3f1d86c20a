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
    // Why the text is not taken, shown in the dialog; empty when it is.
    QString Said() const;

    // OK takes only a number, and says why it does not take the text.
    void accept() override;

private:
    QLineEdit* value_;
    QRadioButton* chunk_;
    QRadioButton* offset_;
    QLabel* said_;
    std::optional<std::int64_t> lastChunk_;
};

// Why the dialog does not take the text, or empty when it does: a chunk
// past the last one the file holds is refused too.
QString GoToRefusal(const QString& text, bool byteOffset, std::optional<std::int64_t> lastChunk);

// A whole number of up to 63 bits as the dialog takes it: decimal, or hex
// after $, x, X, 0x or 0X; spaces around it are allowed.
std::optional<std::int64_t> ParseGoToNumber(const QString& text);

} // namespace ravelin
