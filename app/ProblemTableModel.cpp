/*
 * A flat table of problems, a row each, replaced whole by SetProblems. It answers only the display
 * and tooltip roles, and every column of a row shows the same tooltip.
 */
#include "ProblemTableModel.h"

#include "LocalText.h"

#include <array>
#include <string>

namespace ravelin {
namespace {

enum TColumn { ChunkColumn, OffsetColumn, RecordColumn, NameColumn, DetailColumn, ColumnCount };

} // namespace

void TProblemTableModel::SetProblems(std::vector<TProblem> problems)
{
    // A reset, as the whole list changes: views drop their indexes and ask every row again.
    beginResetModel();
    problems_ = std::move(problems);
    endResetModel();
}

int TProblemTableModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent gets none.
    return parent.isValid() ? 0 : static_cast<int>(problems_.size());
}

int TProblemTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TProblemTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const TProblem& problem = ProblemAt(index.row());
    const TProblemEntry& entry = Problem(problem.Kind);
    if (role == Qt::ToolTipRole)
        return QStringLiteral("%1: %2\n\nWhat it means: %3")
            .arg(QLatin1String(entry.Name), LocalText(problem.Detail),
                 QLatin1String(entry.Meaning.data(), static_cast<qsizetype>(entry.Meaning.size())));
    switch (index.column()) {
    case ChunkColumn: return QVariant::fromValue(problem.Chunk);
    case OffsetColumn: return QVariant::fromValue(problem.FileOffset);
    // Only a problem placed on a record has a record index to show; for the others the cell stays
    // empty.
    case RecordColumn:
        return entry.Place == TProblemPlace::Record ? QVariant::fromValue(problem.Index)
                                                    : QVariant();
    case NameColumn: return QLatin1String(entry.Name);
    case DetailColumn: return LocalText(problem.Detail);
    default: return {};
    }
}

QVariant TProblemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const std::array<const char*, ColumnCount> names{"chunk", "file offset", "record",
                                                            "problem", "detail"};
    // The names follow the order of TColumn; a section outside 0 to 4 makes at() throw
    // std::out_of_range.
    return QString::fromLatin1(names.at(static_cast<std::size_t>(section)));
}

} // namespace ravelin
