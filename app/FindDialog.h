#pragma once

#include <QDialog>
#include <QRegularExpression>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace ravelin {

// What to look for in the listing: text as typed, or hex bytes ("25 00 1a",
// "25001A"), which match the listing's bytes across the wider gap between
// its groups of four. None for hex text that is no whole bytes.
std::optional<QRegularExpression> FindPattern(const QString& text, bool hex);

// Ctrl+F: a window beside the main one, kept open while the user steps
// through the finds (F3, Shift+F3, or its buttons).
class TFindDialog final : public QDialog {
    Q_OBJECT

public:
    explicit TFindDialog(QWidget* parent);

    QString Text() const;
    bool Hex() const;
    void Say(const QString& text);
    QString Said() const;
    void Start();

Q_SIGNALS:
    void FindAsked(const QString& text, bool hex, bool backward);

private:
    QLineEdit* text_;
    QCheckBox* hex_;
    QLabel* said_;
};

} // namespace ravelin
