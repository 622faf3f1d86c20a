/*
 * Lays out a "Show:" choice of kinds above a tree that views the problem tree model through the
 * filter. After each Add or AddAfterHeld, the columns fit their contents and the choice may be
 * rebuilt. Picking an entry in the choice filters the tree to that kind, and a click or Enter on a
 * row emits ProblemChosen.
 */
#include "ProblemPane.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace ravelin {

TProblemPane::TProblemPane(QWidget* parent)
    : QWidget(parent), kinds_(new QComboBox(this)), tree_(new QTreeView(this)),
      problems_(new TProblemTreeModel(this)), filter_(new TProblemFilter(this))
{
    kinds_->setObjectName(QStringLiteral("ProblemKinds"));
    kinds_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filter_->setSourceModel(problems_);
    tree_->setObjectName(QStringLiteral("ProblemTree"));
    tree_->setModel(filter_);
    tree_->setSortingEnabled(true);
    // The filter sorts by SortRole, under which a kind's name gives its number, so kinds first
    // come in the order of their numbers, not of their names.
    tree_->sortByColumn(TProblemTreeModel::NameColumn, Qt::AscendingOrder);
    tree_->setUniformRowHeights(true);
    tree_->setAllColumnsShowFocus(true);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->header()->setStretchLastSection(false);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(new QLabel(QStringLiteral("Show:"), this));
    kindRow->addWidget(kinds_);
    kindRow->addStretch();
    layout->addLayout(kindRow);
    layout->addWidget(tree_, 1);

    connect(tree_, &QTreeView::clicked, this, &TProblemPane::Choose);
    connect(tree_, &QTreeView::activated, this, &TProblemPane::Choose);
    // Only a user's pick emits activated, so the setCurrentIndex calls in FillKindChoice and
    // ShowKind do not come back here; "every kind" has no data and gives nullopt.
    connect(kinds_, &QComboBox::activated, this, [this](int at) {
        const QVariant kind = kinds_->itemData(at);
        ShowKind(kind.isValid() ? std::optional(static_cast<TProblemKind>(kind.toInt()))
                                : std::nullopt);
    });
    FillKindChoice();
}

void TProblemPane::Clear()
{
    problems_->Clear();
    FillKindChoice();
}

void TProblemPane::Add(std::vector<TProblem> problems,
                       const std::array<std::int64_t, ProblemTable.size()>& counts)
{
    // The root's row count is the number of kinds found, so the choice is rebuilt only when a kind
    // is new.
    const int kinds = problems_->rowCount();
    problems_->Add(std::move(problems), counts);
    if (problems_->rowCount() != kinds)
        FillKindChoice();
    FitColumns();
}

void TProblemPane::AddAfterHeld(std::vector<TProblem>& found,
                                const std::array<std::int64_t, ProblemTable.size()>& counts)
{
    // Skips the problems the model already holds: with 40 held and 100 found, the last 60 are
    // added; with more held than found, none are.
    const auto held =
        static_cast<std::ptrdiff_t>(std::min(problems_->ProblemsHeld(), found.size()));
    problems_->Add(std::vector<TProblem>(std::make_move_iterator(found.begin() + held),
                                         std::make_move_iterator(found.end())),
                   counts);
    // The counts in the choice's texts change too.
    FillKindChoice();
    FitColumns();
}

void TProblemPane::FitColumns()
{
    for (int column = 0; column < TProblemTreeModel::ColumnCount; ++column)
        tree_->resizeColumnToContents(column);
}

void TProblemPane::FillKindChoice()
{
    // The entry shown is kept by its data: "every kind" has none and goes back to entry 0, and a
    // kind no longer listed gives -1, which falls to 0.
    const QVariant shown = kinds_->currentData();
    kinds_->clear();
    kinds_->addItem(QStringLiteral("every kind"));
    for (const TProblemEntry& entry : ProblemTable) {
        // Only kinds with a row in the model are offered, in the table's order, each with the
        // count its count column shows.
        const QModelIndex kind = problems_->KindIndex(entry.Kind);
        if (!kind.isValid())
            continue;
        kinds_->addItem(
            QStringLiteral("%1 (%2)").arg(
                QLatin1String(entry.Name.data(), static_cast<qsizetype>(entry.Name.size())),
                problems_
                    ->data(kind.siblingAtColumn(TProblemTreeModel::CountColumn), Qt::DisplayRole)
                    .toString()),
            static_cast<int>(entry.Kind));
    }
    const int at = shown.isValid() ? kinds_->findData(shown) : 0;
    kinds_->setCurrentIndex(std::max(at, 0));
}

void TProblemPane::ShowKind(std::optional<TProblemKind> kind)
{
    filter_->ShowKind(kind);
    const int at = kind ? kinds_->findData(static_cast<int>(*kind)) : 0;
    kinds_->setCurrentIndex(std::max(at, 0));
    if (kind)
        tree_->expandAll();
}

void TProblemPane::Choose(const QModelIndex& viewIndex)
{
    const QModelIndex source = filter_->mapToSource(viewIndex);
    const TProblem* problem = problems_->ProblemAt(source);
    // A kind with a count but none of its problems kept has no first problem, and choosing it does
    // nothing.
    if (!problem)
        return;
    // A kind stands for its first problem, which shows beneath it.
    if (!source.parent().isValid()) {
        tree_->expand(viewIndex.siblingAtColumn(0));
        // The first occurrence is the model's first for the kind, in stream order, which the
        // sorted view may show elsewhere among its rows.
        tree_->setCurrentIndex(filter_->mapFromSource(problems_->index(0, 0, source)));
    }
    const bool record = Problem(problem->Kind).Place == TProblemPlace::Record;
    Q_EMIT ProblemChosen(problem->Chunk, record ? std::optional(problem->Index) : std::nullopt);
}

} // namespace ravelin
