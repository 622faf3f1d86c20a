/*
 * Keeps the problems in two levels: a kind row for each kind found, in the order the kinds first
 * came, and under it that kind's occurrences in the order they were added. groupOf_ maps a kind to
 * its row, and held_ counts the occurrences kept. Add inserts rows and announces changed counts,
 * so a view and the filter over it follow the walk as it goes. The filter sorts by SortRole and,
 * when a kind is chosen, lets through that kind's row alone.
 */
#include "ProblemTreeModel.h"

#include "LocalText.h"

#include <QLocale>

#include <string>

namespace ravelin {
namespace {

// A kind row has no parent; an occurrence's internal id is its kind row + 1.
constexpr quintptr KindRowId = 0;

QString Name(const TProblemEntry& entry)
{
    return QLatin1String(entry.Name.data(), static_cast<qsizetype>(entry.Name.size()));
}

QString Meaning(const TProblemEntry& entry)
{
    return QLatin1String(entry.Meaning.data(), static_cast<qsizetype>(entry.Meaning.size()));
}

} // namespace

void TProblemTreeModel::Clear()
{
    beginResetModel();
    groups_.clear();
    // Every kind loses its row number, so the next Add makes new rows from 0.
    groupOf_ = {};
    held_ = 0;
    endResetModel();
}

void TProblemTreeModel::Add(std::vector<TProblem> problems,
                            const std::array<std::int64_t, ProblemTable.size()>& counts)
{
    // Each kind's new problems go in as one insertion under its row.
    std::array<std::vector<TProblem>, ProblemTable.size()> byKind;
    for (TProblem& problem : problems)
        byKind[static_cast<std::size_t>(problem.Kind)].push_back(std::move(problem));
    for (std::size_t kind = 0; kind < ProblemTable.size(); ++kind) {
        std::vector<TProblem>& added = byKind[kind];
        // A kind with a count but no problem kept still gets a row, which then has no children.
        if (added.empty() && counts[kind] == 0)
            continue;
        if (!groupOf_[kind]) {
            // New kind rows go at the end, so the rows of kinds already in place never move and
            // groupOf_ stays true.
            const int row = static_cast<int>(groups_.size());
            beginInsertRows({}, row, row);
            groupOf_[kind] = groups_.size();
            groups_.push_back({static_cast<TProblemKind>(kind), 0, {}});
            endInsertRows();
        }
        const std::size_t at = *groupOf_[kind];
        TGroup& group = groups_[at];
        if (!added.empty()) {
            const int first = static_cast<int>(group.Problems.size());
            // Under a kind holding 3 occurrences, 2 new ones become rows 3 to 4.
            beginInsertRows(index(static_cast<int>(at), 0), first,
                            first + static_cast<int>(added.size()) - 1);
            group.Problems.insert(group.Problems.end(), std::make_move_iterator(added.begin()),
                                  std::make_move_iterator(added.end()));
            // held_ counts occurrences over all kinds; the pane uses it to skip those it already
            // handed in.
            held_ += added.size();
            endInsertRows();
        }
        // Only a changed count is announced, and only in the kind row's count cell.
        if (group.Count != counts[kind]) {
            group.Count = counts[kind];
            const QModelIndex changed = index(static_cast<int>(at), CountColumn);
            Q_EMIT dataChanged(changed, changed);
        }
    }
}

const TProblem* TProblemTreeModel::ProblemAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    if (index.internalId() == KindRowId) {
        const TGroup& group = groups_.at(static_cast<std::size_t>(index.row()));
        return group.Problems.empty() ? nullptr : &group.Problems.front();
    }
    // An occurrence's id less one is its kind row.
    const TGroup& group = groups_.at(static_cast<std::size_t>(index.internalId() - 1));
    return &group.Problems.at(static_cast<std::size_t>(index.row()));
}

QModelIndex TProblemTreeModel::KindIndex(TProblemKind kind) const
{
    const auto& at = groupOf_[static_cast<std::size_t>(kind)];
    return at ? index(static_cast<int>(*at), 0) : QModelIndex();
}

QModelIndex TProblemTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < static_cast<int>(groups_.size()) ? createIndex(row, column, KindRowId)
                                                      : QModelIndex();
    if (parent.internalId() != KindRowId)
        return {};
    const TGroup& group = groups_.at(static_cast<std::size_t>(parent.row()));
    if (row >= static_cast<int>(group.Problems.size()))
        return {};
    // An occurrence under kind row 2 gets id 3, leaving 0 for kind rows; occurrences themselves
    // have no children.
    return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex TProblemTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == KindRowId)
        return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, KindRowId);
}

int TProblemTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(groups_.size());
    if (parent.internalId() != KindRowId || parent.column() != 0)
        return 0;
    return static_cast<int>(groups_.at(static_cast<std::size_t>(parent.row())).Problems.size());
}

int TProblemTreeModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant TProblemTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == KindRowId)
        return KindData(groups_.at(static_cast<std::size_t>(index.row())), index.column(), role);
    // An occurrence index is made only by index(), which checks the row, so ProblemAt finds its
    // problem.
    return ProblemData(*ProblemAt(index), index.column(), role);
}

QVariant TProblemTreeModel::KindData(const TGroup& group, int column, int role) const
{
    const TProblemEntry& entry = Problem(group.Kind);
    const TProblem* first = group.Problems.empty() ? nullptr : &group.Problems.front();
    if (role == Qt::ToolTipRole)
        return QStringLiteral("%1: %2 found\n\nWhat it means: %3\n\nA click displays the first.")
            .arg(Name(entry))
            .arg(group.Count)
            .arg(Meaning(entry));
    if (role != Qt::DisplayRole && role != SortRole)
        return {};
    switch (column) {
    case NameColumn:
        // Under SortRole, names sort by the kind's number, not by their text.
        return role == SortRole ? QVariant::fromValue(static_cast<int>(group.Kind))
                                : QVariant(Name(entry));
    case CountColumn:
        // Counts sort as numbers and show through the C locale.
        return role == SortRole ? QVariant::fromValue(group.Count)
                                : QVariant(QLocale::c().toString(group.Count));
    case DetailColumn: return Meaning(entry);
    // The chunk, offset and record cells show the first occurrence's, so sorting by them orders
    // kinds by where each first showed; a kind with no kept problem leaves them empty.
    default: return first ? ProblemData(*first, column, role) : QVariant();
    }
}

QVariant TProblemTreeModel::ProblemData(const TProblem& problem, int column, int role) const
{
    const TProblemEntry& entry = Problem(problem.Kind);
    if (role == Qt::ToolTipRole)
        return QStringLiteral("%1: %2\n\nWhat it means: %3")
            .arg(Name(entry), LocalText(problem.Detail), Meaning(entry));
    if (role != Qt::DisplayRole && role != SortRole)
        return {};
    const bool record = entry.Place == TProblemPlace::Record;
    switch (column) {
    case ChunkColumn: return QVariant::fromValue(problem.Chunk);
    case OffsetColumn: return QVariant::fromValue(problem.FileOffset);
    case RecordColumn:
        if (role == SortRole)
            return QVariant::fromValue(record ? static_cast<qint64>(problem.Index) : -1);
        return record ? QVariant::fromValue(problem.Index) : QVariant();
    case DetailColumn: return LocalText(problem.Detail);
    default: return {};
    }
}

QVariant TProblemTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const std::array<const char*, ColumnCount> names{"problem",     "count",  "chunk",
                                                            "file offset", "record", "detail"};
    return QString::fromLatin1(names.at(static_cast<std::size_t>(section)));
}

TProblemFilter::TProblemFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Sorting uses SortRole so numbers sort as numbers, and a dynamic filter re-sorts and
    // refilters as Add inserts rows.
    setSortRole(TProblemTreeModel::SortRole);
    setDynamicSortFilter(true);
}

void TProblemFilter::ShowKind(std::optional<TProblemKind> kind)
{
    kind_ = kind;
    invalidateFilter();
}

bool TProblemFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Occurrences always pass; only kind rows are filtered. A chosen kind with no row gives an
    // invalid index whose row is -1, which matches no row, so the tree shows nothing.
    if (!kind_ || sourceParent.isValid())
        return true;
    const auto* model = static_cast<const TProblemTreeModel*>(sourceModel());
    return model->KindIndex(*kind_).row() == sourceRow;
}

} // namespace ravelin
