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
    for (const QString& prefix : {QStringLiteral("0x"), QStringLiteral("$"), QStringLiteral("x")})
        if (digits.startsWith(prefix, Qt::CaseInsensitive)) {
            digits = digits.mid(prefix.size());
            base = 16;
            break;
        }
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok, base);
    if (!ok || value < 0 || digits.startsWith(QLatin1Char('+')) ||
        digits.startsWith(QLatin1Char('-')))
        return std::nullopt;
    return value;
}

TGoToDialog::TGoToDialog(QWidget* parent, std::optional<std::int64_t> firstMedia,
                         std::optional<std::int64_t> lastChunk)
    : QDialog(parent), value_(new QLineEdit(this)),
      chunk_(new QRadioButton(QStringLiteral("Chunk number, counted from 0"), this)),
      offset_(new QRadioButton(QStringLiteral("Byte offset in the file"), this))
{
    setObjectName(QStringLiteral("GoToDialog"));
    setWindowTitle(QStringLiteral("Go to chunk"));
    chunk_->setChecked(true);
    value_->setToolTip(QStringLiteral("Decimal, or hex after $, x or 0x"));

    auto* quick = new QHBoxLayout;
    const auto offer = [&](const QString& caption, std::optional<std::int64_t> chunk) {
        auto* button = new QPushButton(
            chunk ? caption.arg(*chunk) : caption.arg(QStringLiteral("unknown")), this);
        button->setEnabled(chunk.has_value());
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, chunk] {
            value_->setText(QString::number(*chunk));
            chunk_->setChecked(true);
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
    layout->addWidget(buttons);
}

std::optional<std::int64_t> TGoToDialog::Value() const
{
    return ParseGoToNumber(value_->text());
}

bool TGoToDialog::ByteOffset() const
{
    return offset_->isChecked();
}

} // namespace ravelin
