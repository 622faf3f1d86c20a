/*
 * Builds the Recording window's headline from a verdict, or from a snapshot while the walk goes
 * on, with numbers grouped in English style and nouns singular only for exactly one.
 */
#include "RecordingHeadline.h"

#include "LocalText.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

namespace ravelin {
namespace {

QString Number(std::int64_t value)
{
    // The English locale groups digits whatever the system's locale is: 1623 becomes "1,623".
    return QLocale(QLocale::English).toString(value);
}

QString Counted(std::int64_t count, const char* one, const char* many)
{
    return Number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

template <typename TCounts> QString ProblemsText(const TCounts& counts)
{
    const std::int64_t total = std::accumulate(counts.begin(), counts.end(), std::int64_t{0});
    // The total sums every kind's count, and kinds counts those above zero: counts 3, 0 and 5 give
    // "8 problems of 2 kinds".
    const auto kinds = std::count_if(counts.begin(), counts.end(), [](auto n) { return n > 0; });
    if (total == 0)
        return QStringLiteral("no problem");
    return Counted(total, "problem", "problems") + QStringLiteral(" of ") +
           Counted(kinds, "kind", "kinds");
}

} // namespace

QString VerdictHeadline(const TVerdict& verdict)
{
    const QString problems = ProblemsText(verdict.Problems);
    const QString chunks = Counted(verdict.Chunks, "chunk", "chunks");
    switch (verdict.Kind) {
    case TVerdictKind::Sound: return QStringLiteral("Sound: no problem in %1").arg(chunks);
    case TVerdictKind::TablesSound:
        return QStringLiteral("Sound in its record tables: no problem in %1").arg(chunks);
    case TVerdictKind::Damaged:
        return (verdict.TablesOnly ? QStringLiteral("Damaged in its record tables: %1 in %2")
                                   : QStringLiteral("Damaged: %1 in %2"))
            .arg(problems, chunks);
    case TVerdictKind::NotJudged:
        return QStringLiteral("Not judged: the Series 3 layout from chunk %1, whose chunks hold "
                              "transport-stream fragments (%2 before it)")
            .arg(Number(verdict.Series3Master ? verdict.Series3Master->Number : 0), problems);
    case TVerdictKind::Stopped:
        return QStringLiteral("Stopped at chunk %1: %2 in the part read")
            .arg(Number(verdict.FirstChunk + verdict.Chunks), problems);
    default: {
        // The rest say why nothing, or not all, could be judged.
        QString text = LocalText(VerdictText(verdict));
        // The verdict's text is capitalised to open the headline; an empty one stays empty.
        if (!text.isEmpty())
            text[0] = text[0].toUpper();
        return text;
    }
    }
}

QString WalkingHeadline(const TOverviewSnapshot& snapshot)
{
    return QStringLiteral("Reading: %1 so far in %2")
        .arg(ProblemsText(snapshot.ProblemCounts), Counted(snapshot.Chunks, "chunk", "chunks"));
}

} // namespace ravelin
