#pragma once

#include "analysis/StreamFacts.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <vector>

namespace ravelin {

// The problems of a recording as --check reports them: a row each, with its
// chunk, file offset, record, name and detail.
class TProblemTableModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetProblems(std::vector<TProblem> problems);
    const TProblem& ProblemAt(int row) const { return problems_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TProblem> problems_;
};

} // namespace ravelin
