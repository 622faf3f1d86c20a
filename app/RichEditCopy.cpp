/*
 * Snapshots an edit's selection as clipboard data: the raw text, the font size, and spans that
 * each cover some characters in one style, a style being a colour and a CSS family list.
 * OfSelection walks the selected blocks and fragments and cuts them where the model's runs begin
 * and end. It asks a TStyler for each piece's style index and hands the piece to Append, which
 * merges neighbours. TStyler writes into this object's styles_, so every span's Style indexes that
 * list, and the plain text and HTML are built from these only when a type is asked for.
 */
#include "RichEditCopy.h"

#include "RichEditFormats.h"
#include "RichEditLines.h"

#include <QChar>
#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QLatin1Char>
#include <QLatin1String>
#include <QMetaType>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextFragment>
#include <QVariant>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ravelin {

using namespace richedit;

namespace {

const QString PlainType = QStringLiteral("text/plain");
const QString HtmlType = QStringLiteral("text/html");

// A line break's span takes the style of the text around it.
constexpr std::uint32_t AnyStyle = UINT32_MAX;

// The document's separators, as plain text has them.
QChar Plain(QChar c)
{
    switch (c.unicode()) {
    case QChar::ParagraphSeparator:
    case QChar::LineSeparator:
    case 0xFDD0: // a frame's start and end
    case 0xFDD1: return QLatin1Char('\n');
    case QChar::Nbsp: return QLatin1Char(' ');
    default: return c;
    }
}

// Copies text in as few appends as it can: plainFrom marks where the unwritten stretch begins, and
// a character is written apart only when escaping or Plain changes it. For "a<b" that is "a",
// "&lt;", then "b" after the loop.
void AppendEscaped(QString& html, QStringView text)
{
    qsizetype plainFrom = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = Plain(text[at]);
        const char* escaped = c == QLatin1Char('<')   ? "&lt;"
                              : c == QLatin1Char('>') ? "&gt;"
                              : c == QLatin1Char('&') ? "&amp;"
                                                      : nullptr;
        if (escaped == nullptr && c == text[at])
            continue;
        html.append(text.mid(plainFrom, at - plainFrom));
        if (escaped != nullptr)
            html.append(QLatin1String(escaped));
        else
            html.append(c);
        plainFrom = at + 1;
    }
    html.append(text.mid(plainFrom));
}

// Quotes each family after stripping quotes and backslashes, which could otherwise end the quoted
// name early, and joins them with commas: Courier New and mono give 'Courier New','mono'.
QString CssFamilies(const QStringList& families)
{
    QStringList quoted;
    for (QString family : families)
        quoted.append(QLatin1Char('\'') +
                      family.remove(QLatin1Char('\'')).remove(QLatin1Char('\\')) +
                      QLatin1Char('\''));
    return quoted.join(QLatin1Char(','));
}

} // namespace

// The style each pair of a fragment's own format and a range format shows
// in; a listing has few pairs, met over and over.
class TCopiedText::TStyler {
public:
    // The fallbacks are what the edit paints with: its palette's text colour and the family
    // QFontInfo resolves its font to. styles_ refers to the copied object's own list.
    TStyler(const QPlainTextEdit& edit, const TRichEditLines* model, std::vector<TStyle>& styles)
        : model_(model), styles_(styles), colour_(edit.palette().color(QPalette::Text)),
          family_(QFontInfo(edit.font()).family())
    {
    }

    // Looks the pair up in known_ first. A new pair merges the range format over the fragment's,
    // so the range's colour or typeface wins where it sets one; range 0 leaves the fragment's
    // format alone.
    std::uint32_t Of(const QTextFragment& fragment, std::uint32_t range)
    {
        const int own = fragment.charFormatIndex();
        for (const TKnown& known : known_)
            if (known.Own == own && known.Range == range)
                return known.Style;
        QTextCharFormat format = fragment.charFormat();
        if (range != 0)
            format.merge(model_->RangeCharFormat(range));
        const std::uint32_t style = Shown(format);
        known_.push_back({own, range, style});
        return style;
    }

    // Where the format has no colour or typeface, the edit shows its own.
    std::uint32_t Shown(const QTextCharFormat& format)
    {
        QStringList families = format.fontFamilies().toStringList();
        if (families.isEmpty() && format.hasProperty(QTextFormat::FontFamily))
            families.append(format.stringProperty(QTextFormat::FontFamily));
        if (families.isEmpty())
            families.append(family_);
        const TStyle style{format.hasProperty(QTextFormat::ForegroundBrush)
                               ? format.foreground().color()
                               : colour_,
                           CssFamilies(families)};
        // Different pairs often show the same, so styles are kept unique and Html writes one class
        // for each.
        const auto known = std::find(styles_.begin(), styles_.end(), style);
        if (known != styles_.end())
            return static_cast<std::uint32_t>(known - styles_.begin());
        styles_.push_back(style);
        return static_cast<std::uint32_t>(styles_.size() - 1);
    }

private:
    struct TKnown {
        int Own;
        std::uint32_t Range;
        std::uint32_t Style;
    };

    const TRichEditLines* model_;
    std::vector<TStyle>& styles_;
    QColor colour_;
    QString family_;
    std::vector<TKnown> known_;
};

// The threshold compares twice the selected length with the document's: in a 100-character
// document a 60-character selection takes the raw-text path, a 40-character one the cursor's.
TCopiedText* TCopiedText::OfSelection(const QPlainTextEdit& edit)
{
    auto* copied = new TCopiedText;
    const QTextDocument& document = *edit.document();
    const QTextCursor selection = edit.textCursor();
    const int from = selection.selectionStart();
    const int to = selection.selectionEnd();
    // The whole text comes out of the document three times faster than a
    // selection's, which pays once the selection is most of it.
    if (2 * (to - from) > document.characterCount())
        copied->text_ = document.toRawText().mid(from, to - from);
    else
        copied->text_ = selection.selectedText();
    const QFont& font = edit.font();
    // pixelSize() is positive only for a font sized in pixels; otherwise the point size is
    // written.
    copied->fontSize_ = font.pixelSize() > 0
                            ? QStringLiteral("font-size:%1px").arg(font.pixelSize())
                            : QStringLiteral("font-size:%1pt").arg(font.pointSizeF());

    // With no model that follows the document, lines stays empty, every block gets no runs and the
    // styles come from the fragments alone.
    const TRichEditLines* model = TRichEditLines::Find(edit);
    const std::span<const TLine> lines = model ? model->ShownLines() : std::span<const TLine>();
    TStyler styler(edit, model, copied->styles_);
    // Positions are counted along, as asking a block or a fragment for its
    // own walks the document's tree.
    QTextBlock block = document.findBlock(from);
    int start = block.position();
    for (auto number = static_cast<std::size_t>(block.blockNumber()); block.isValid() && start < to;
         start += block.length(), block = block.next(), ++number) {
        // first and last clip the selection to this block's columns: a block at 10 holding 5
        // characters, with a selection from 12 to 30, gives 2 and 5.
        const int length = block.length() - 1; // its break not counted
        const int first = std::max(from - start, 0);
        const int last = std::min(to - start, length);
        const std::span<const TRun> runs = number < lines.size()
                                               ? std::span<const TRun>(lines[number].Runs)
                                               : std::span<const TRun>();
        auto run = runs.begin();
        // The fragments' own formats, the runs over them.
        int fragmentStart = 0;
        for (auto it = block.begin(); !it.atEnd() && fragmentStart < last; ++it) {
            const QTextFragment fragment = it.fragment();
            const int end = std::min(fragmentStart + fragment.length(), last);
            // Runs are in order and apart, so run only moves forward. For a fragment over 0..8 and
            // one run over 3..5, the pieces are 0..3 unformatted, 3..5 in the run's format and
            // 5..8 unformatted.
            for (int at = std::max(fragmentStart, first); at < end;) {
                while (run != runs.end() && run->End() <= at)
                    ++run;
                const bool inRun = run != runs.end() && run->Start <= at;
                const int next =
                    run == runs.end() ? end : std::min(end, inRun ? run->End() : run->Start);
                copied->Append(next - at, styler.Of(fragment, inRun ? run->Format : 0));
                at = next;
            }
            fragmentStart += fragment.length();
        }
        // A break inside the selection is one character that takes the style of whatever span it
        // joins.
        if (start + length < to)
            copied->Append(1, AnyStyle);
    }
    // The last span stays AnyStyle only when the selection holds nothing but breaks; it then takes
    // the unformatted style, so every span indexes styles_.
    if (!copied->spans_.empty() && copied->spans_.back().Style == AnyStyle)
        copied->spans_.back().Style = styler.Shown(QTextCharFormat());
    return copied;
}

// Merges into the last span when the styles match or either is AnyStyle, a real style replacing
// AnyStyle: {3, s1} and then a break gives {4, s1}, and a span that begins with a break takes the
// style of the text after it.
void TCopiedText::Append(std::int32_t length, std::uint32_t style)
{
    if (length <= 0)
        return;
    if (!spans_.empty()) {
        TSpan& previous = spans_.back();
        if (previous.Style == style || style == AnyStyle || previous.Style == AnyStyle) {
            previous.Length += length;
            if (style != AnyStyle)
                previous.Style = style;
            return;
        }
    }
    spans_.push_back({length, style});
}

QStringList TCopiedText::formats() const
{
    return {PlainType, HtmlType};
}

bool TCopiedText::hasFormat(const QString& mimeType) const
{
    return mimeType == PlainType || mimeType == HtmlType;
}

QVariant TCopiedText::retrieveData(const QString& mimeType, QMetaType) const
{
    if (mimeType == PlainType)
        return PlainText();
    if (mimeType == HtmlType)
        return Html();
    return {};
}

QString TCopiedText::PlainText() const
{
    QString text = text_;
    for (QChar& c : text)
        c = Plain(c);
    return text;
}

// Counts characters per style; max_element returns the first of equal counts, so ties go to the
// lowest index, and that style becomes the class of pre.
QString TCopiedText::Html() const
{
    std::vector<qsizetype> lengths(styles_.size());
    for (const TSpan& span : spans_)
        lengths[span.Style] += span.Length;
    const auto own = static_cast<std::uint32_t>(std::max_element(lengths.begin(), lengths.end()) -
                                                lengths.begin());

    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>\n"
                                  "pre{margin:0;") +
                   fontSize_ + QStringLiteral("}\n");
    std::vector<QString> opening;
    for (std::size_t style = 0; style < styles_.size(); ++style) {
        const QString name = QLatin1Char('c') + QString::number(style);
        html += QLatin1Char('.') + name + QStringLiteral("{color:") + styles_[style].Colour.name() +
                QStringLiteral(";font-family:") + styles_[style].Families + QStringLiteral("}\n");
        opening.push_back(QStringLiteral("<span class=\"") + name + QStringLiteral("\">"));
    }
    const QLatin1String closing("</span>");
    // Each span adds at most one opening and one closing tag, and the last opening tag carries the
    // longest number, so tags bounds them.
    const qsizetype tags = opening.empty() ? 0 : opening.back().size() + closing.size();
    html.reserve(html.size() + text_.size() + 64 + static_cast<qsizetype>(spans_.size()) * tags);
    // A break right after <pre> or right before </pre> is dropped on reading.
    html += QStringLiteral("</style></head><body><pre class=\"c") + QString::number(own) +
            QStringLiteral("\">\n");
    const QStringView text(text_);
    qsizetype at = 0;
    for (const TSpan& span : spans_) {
        const QStringView part = text.mid(at, span.Length);
        at += span.Length;
        // Spans in pre's own style go bare and take its class.
        if (span.Style == own) {
            AppendEscaped(html, part);
            continue;
        }
        html += opening[span.Style];
        AppendEscaped(html, part);
        html += closing;
    }
    // Text ending in a break needs one more, or reading drops it.
    if (!text.isEmpty() && Plain(text.back()) == QLatin1Char('\n'))
        html += QLatin1Char('\n');
    html += QStringLiteral("</pre></body></html>");
    return html;
}

} // namespace ravelin
