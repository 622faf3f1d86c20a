/*
 * Reads and vets what is typed into the Go to dialog. ParseGoToNumber reads decimal or prefixed
 * hex. GoToRefusal turns a failed parse, or a chunk past lastChunk, into a message.
 * TGoToDialog::accept shows that message and closes the dialog only when it is empty. The two
 * quick buttons fill in the field and go through the same check.
 */
#include "GoToDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ravelin {

std::optional<std::int64_t> ParseGoToNumber(const QString& text)
{
    QString digits = text.trimmed();
    int base = 10;
    // The prefix match ignores case, so 0X and X work too. Only one prefix is removed, so "$0x10"
    // fails to parse.
    for (const QString& prefix : {QStringLiteral("0x"), QStringLiteral("$"), QStringLiteral("x")})
        if (digits.startsWith(prefix, Qt::CaseInsensitive)) {
            digits = digits.mid(prefix.size());
            base = 16;
            break;
        }
    bool ok = false;
    // With a prefix the rest is read in base 16: "$1F" gives 31 and "x10" gives 16.
    const qlonglong value = digits.toLongLong(&ok, base);
    // toLongLong accepts a sign, so a sign is refused here after parsing: "+5" and "-0" are not
    // taken.
    if (!ok || value < 0 || digits.startsWith(QLatin1Char('+')) ||
        digits.startsWith(QLatin1Char('-')))
        return std::nullopt;
    return value;
}

QString GoToRefusal(const QString& text, bool byteOffset, std::optional<std::int64_t> lastChunk)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Type a number: decimal, or hex after $, x or 0x.");
    const auto value = ParseGoToNumber(text);
    if (!value)
        return trimmed.startsWith(QLatin1Char('-'))
                   ? QStringLiteral("'%1' is below 0: chunks and bytes count from 0.").arg(trimmed)
                   : QStringLiteral("'%1' is not a number: decimal, or hex after $, x or 0x.")
                         .arg(trimmed);
    // Only chunk numbers are checked against the end, and only when the last chunk is known. With
    // last chunk 41, "42" is refused and "41" is taken. Byte offsets are never checked here.
    if (!byteOffset && lastChunk && *value > *lastChunk)
        return QStringLiteral("Chunk %1 is past the end: the last chunk is %2.")
            .arg(*value)
            .arg(*lastChunk);
    return {};
}

TGoToDialog::TGoToDialog(QWidget* parent, std::optional<std::int64_t> firstMedia,
                         std::optional<std::int64_t> lastChunk)
    : QDialog(parent), value_(new QLineEdit(this)),
      chunk_(new QRadioButton(QStringLiteral("Chunk number, counted from 0"), this)),
      offset_(new QRadioButton(QStringLiteral("Byte offset in the file"), this)),
      said_(new QLabel(this)), lastChunk_(lastChunk)
{
    setObjectName(QStringLiteral("GoToDialog"));
    setWindowTitle(QStringLiteral("Go to chunk"));
    chunk_->setChecked(true);
    value_->setToolTip(QStringLiteral("Decimal, or hex after $, x or 0x"));

    auto* quick = new QHBoxLayout;
    // An unknown chunk makes a disabled button labelled "unknown", so the click handler reads
    // *chunk only when it holds a value.
    const auto offer = [&](const QString& caption, std::optional<std::int64_t> chunk) {
        auto* button = new QPushButton(
            chunk ? caption.arg(*chunk) : caption.arg(QStringLiteral("unknown")), this);
        button->setEnabled(chunk.has_value());
        // Without autoDefault, Enter in the field goes to OK rather than to a quick button that
        // has had focus.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, chunk] {
            value_->setText(QString::number(*chunk));
            // Chunk is selected so the value is checked and read as a chunk number even if Byte
            // offset was chosen.
            chunk_->setChecked(true);
            // This goes through the override below, so a quick pick meets the same check as OK.
            accept();
        });
        quick->addWidget(button);
    };
    offer(QStringLiteral("First media chunk (%1)"), firstMedia);
    offer(QStringLiteral("Last chunk (%1)"), lastChunk);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(value_);
    layout->addWidget(chunk_);
    layout->addWidget(offset_);
    layout->addLayout(quick);
    said_->setObjectName(QStringLiteral("GoToSaid"));
    said_->setWordWrap(true);
    layout->addWidget(said_);
    layout->addWidget(buttons);
}

void TGoToDialog::accept()
{
    const QString refusal = GoToRefusal(value_->text(), ByteOffset(), lastChunk_);
    said_->setText(refusal);
    // On a refusal the dialog stays open with the reason shown, which Said reads back.
    if (refusal.isEmpty())
        QDialog::accept();
}

QString TGoToDialog::Said() const
{
    return said_->text();
}

std::optional<std::int64_t> TGoToDialog::Value() const
{
    // The text is parsed again on each call, so the value is none for text that is not a number
    // whether or not it was accepted.
    return ParseGoToNumber(value_->text());
}

bool TGoToDialog::ByteOffset() const
{
    return offset_->isChecked();
}

} // namespace ravelin
