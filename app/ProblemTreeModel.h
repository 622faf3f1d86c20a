#pragma once

#include "analysis/Problems.h"
#include "analysis/StreamFacts.h"

#include <QAbstractItemModel>
#include <QSortFilterProxyModel>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ravelin {

// The problems of a recording grouped by kind: a row a kind, with how many
// were found, and under it a row an occurrence as --check reports it (chunk,
// file offset, record, detail). Problems come in stream order and may come
// while the walk still goes on.
class TProblemTreeModel final : public QAbstractItemModel {
public:
    enum TColumn { NameColumn, CountColumn, ChunkColumn, OffsetColumn, RecordColumn, DetailColumn };
    static constexpr int ColumnCount = DetailColumn + 1;
    // What the columns sort by: numbers as numbers.
    static constexpr int SortRole = Qt::UserRole;

    using QAbstractItemModel::QAbstractItemModel;

    void Clear();
    // Adds the problems, in stream order, and sets the count of each kind
    // found so far (those beyond the kept ones included).
    void Add(std::vector<TProblem> problems,
             const std::array<std::int64_t, ProblemTable.size()>& counts);
    std::size_t ProblemsHeld() const noexcept { return held_; }

    // The problem a row stands for: an occurrence's own, or a kind's first.
    const TProblem* ProblemAt(const QModelIndex& index) const;
    // The kind row of a kind, if any was found.
    QModelIndex KindIndex(TProblemKind kind) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct TGroup {
        TProblemKind Kind;
        std::int64_t Count = 0;
        std::vector<TProblem> Problems;
    };

    QVariant KindData(const TGroup& group, int column, int role) const;
    QVariant ProblemData(const TProblem& problem, int column, int role) const;

    std::vector<TGroup> groups_;
    std::array<std::optional<std::size_t>, ProblemTable.size()> groupOf_{};
    std::size_t held_ = 0;
};

// The tree as the window shows it: sorted by any column, and shown for one
// kind alone when a kind is chosen.
class TProblemFilter final : public QSortFilterProxyModel {
public:
    explicit TProblemFilter(QObject* parent = nullptr);

    void ShowKind(std::optional<TProblemKind> kind);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::optional<TProblemKind> kind_;
};

} // namespace ravelin
