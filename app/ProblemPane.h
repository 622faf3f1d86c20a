#pragma once

#include "ProblemTreeModel.h"

#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QModelIndex;
class QTreeView;

namespace ravelin {

// The Recording window's problems: the tree of them grouped by kind, every
// column sorting, and "Show:" choosing one kind alone. Choosing a row (a
// click, or Enter) chooses its problem, a kind standing for its first.
class TProblemPane final : public QWidget {
    Q_OBJECT

public:
    explicit TProblemPane(QWidget* parent = nullptr);

    TProblemTreeModel& Problems() const { return *problems_; }
    TProblemFilter& View() const { return *filter_; }

    void Clear();
    // Adds the problems, in stream order, with the count of each kind found
    // so far.
    void Add(std::vector<TProblem> problems,
             const std::array<std::int64_t, ProblemTable.size()>& counts);
    // Adds those of a walk's problems after the ones held: a feed handed on
    // the ones before.
    void AddAfterHeld(std::vector<TProblem>& found,
                      const std::array<std::int64_t, ProblemTable.size()>& counts);
    void Choose(const QModelIndex& viewIndex);
    void ShowKind(std::optional<TProblemKind> kind);

Q_SIGNALS:
    // The problem's chunk, and its record for a record's problem.
    void ProblemChosen(qint64 chunk, std::optional<std::size_t> record);

private:
    void FitColumns();
    void FillKindChoice();

    QComboBox* kinds_;
    QTreeView* tree_;
    TProblemTreeModel* problems_;
    TProblemFilter* filter_;
};

} // namespace ravelin
