/*
 * FindPattern turns what the user typed into a case-insensitive expression: plain text is escaped
 * and matched literally, hex text becomes byte pairs that may stand one or two spaces apart.
 * TFindDialog holds the text, the Hex box and a line for the outcome. Its two buttons and the F3
 * and Shift+F3 keys all emit FindAsked with the current text, the Hex state and a direction.
 * Whoever receives the signal does the search and reports back through Say.
 */
#include "FindDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace ravelin {

std::optional<QRegularExpression> FindPattern(const QString& text, bool hex)
{
    if (!hex) {
        // Empty text gives no pattern.
        if (text.isEmpty())
            return std::nullopt;
        return QRegularExpression(QRegularExpression::escape(text),
                                  QRegularExpression::CaseInsensitiveOption);
    }
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    // Spaces are dropped first, so "25 00 1A" and "25001A" read alike; an odd count of digits,
    // such as "25 0", gives no pattern.
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return std::nullopt;
    // Each pair must read as hex or there is no pattern; "25001A" becomes 25, 00 and 1A joined by
    // " {1,2}", and the case-insensitive option lets it match "1a" too.
    QStringList bytes;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const QString byte = digits.mid(i, 2);
        bool ok = false;
        byte.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        bytes << byte;
    }
    // Bytes stand one space apart, two between groups of four.
    return QRegularExpression(bytes.join(QStringLiteral(" {1,2}")),
                              QRegularExpression::CaseInsensitiveOption);
}

TFindDialog::TFindDialog(QWidget* parent)
    : QDialog(parent), text_(new QLineEdit(this)),
      hex_(new QCheckBox(QStringLiteral("&Hex bytes"), this)), said_(new QLabel(this))
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Find in the listing"));
    text_->setToolTip(QStringLiteral("Text of the listing, or with Hex bytes checked bytes "
                                     "such as 25 00 1A (spaces optional)"));
    auto* next = new QPushButton(QStringLiteral("Find next (F3)"), this);
    auto* previous = new QPushButton(QStringLiteral("Find previous (Shift+F3)"), this);
    // The default button, so Enter in the field finds the next match.
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [this] { Q_EMIT FindAsked(Text(), Hex(), false); });
    connect(previous, &QPushButton::clicked, this,
            [this] { Q_EMIT FindAsked(Text(), Hex(), true); });

    // F3 and Shift+F3 step through the finds here as in the main window.
    for (const bool backward : {false, true}) {
        auto* key = new QShortcut(
            backward ? QKeySequence(Qt::SHIFT | Qt::Key_F3) : QKeySequence(Qt::Key_F3), this);
        connect(key, &QShortcut::activated, this,
                [this, backward] { Q_EMIT FindAsked(Text(), Hex(), backward); });
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(hex_);
    buttons->addStretch();
    buttons->addWidget(previous);
    buttons->addWidget(next);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(buttons);
    layout->addWidget(said_);
}

QString TFindDialog::Text() const
{
    return text_->text();
}

bool TFindDialog::Hex() const
{
    return hex_->isChecked();
}

void TFindDialog::Say(const QString& text)
{
    said_->setText(text);
}

QString TFindDialog::Said() const
{
    return said_->text();
}

void TFindDialog::Start()
{
    show();
    // Raised and activated so a second Ctrl+F brings the open window forward; the text is selected
    // so typing replaces it.
    raise();
    activateWindow();
    text_->setFocus();
    text_->selectAll();
}

} // namespace ravelin
