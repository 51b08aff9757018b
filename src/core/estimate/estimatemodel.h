#pragma once

#include "contentline.h"
#include "linecolumns.h"
#include "model/treemodel.h"

// Siblings of an estimate stand in ascending IdOrder.
struct ContentOrder
{
    using Key = int;
    static Key keyOf(const ContentLine &line) { return line.idOrder; }
    static bool before(Key a, Key b) { return a < b; }
};
using ContentTree = TreeModel<ContentLine, ContentOrder>;

// The content of one estimate as a tree, in the columns of LineColumns. It holds the lines in
// memory; the estimate's commands change it after they have written the change to the database.
class EstimateModel : public ContentTree
{
    Q_OBJECT

public:
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int TipRole = LineKind::Role;

    explicit EstimateModel(QObject *parent = nullptr);

    // Moves every line ordered after `order` on by `by`. Lines keep their place among their
    // siblings and IdOrder is not shown, so the views need no notice.
    void shiftOrdersAfter(int order, int by);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool isLeaf(const ContentLine &row) const override { return row.tip == LineKind::Work; }
};
