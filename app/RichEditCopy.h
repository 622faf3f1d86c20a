#pragma once

#include <QColor>
#include <QMetaType>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

class QPlainTextEdit;

namespace ravelin {

// What RichEdit1 copies, drags and offers as the primary selection: the
// selected text and the colours and typefaces the view shows over it, taken
// when the selection is made and held apart from the view, which may change
// or go before anyone pastes. The plain text and the HTML are written only
// when a receiver asks: under X every selection is offered, and few are
// pasted.
class TCopiedText final : public QMimeData {
public:
    // The edit's selection, with what the edit's TRichEditLines shows over it.
    static TCopiedText* OfSelection(const QPlainTextEdit& edit);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    QString PlainText() const;
    // One class per style in a <style> block; the style of the most text is
    // the listing's own, the others are spans.
    QString Html() const;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    struct TStyle {
        QColor Colour;
        QString Families; // as CSS writes them
        friend bool operator==(const TStyle&, const TStyle&) = default;
    };
    // The next Length characters of the text, in one style.
    struct TSpan {
        std::int32_t Length;
        std::uint32_t Style;
    };
    class TStyler;

    TCopiedText() = default;
    void Append(std::int32_t length, std::uint32_t style);

    QString text_; // as the document holds it: U+2029 between blocks
    QString fontSize_;
    std::vector<TStyle> styles_;
    std::vector<TSpan> spans_;
};

} // namespace ravelin
