#pragma once

#include "contentline.h"
#include "linecolumns.h"

#include <QAbstractItemModel>
#include <QList>

#include <memory>
#include <unordered_map>
#include <vector>

// The content of one estimate as a tree: lines under their parents, siblings in ascending
// IdOrder. It holds the lines in memory; the estimate's commands change it after they have
// written the change to the database.
class EstimateModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int TipRole = Qt::UserRole + 1;

    explicit EstimateModel(QObject *parent = nullptr);
    ~EstimateModel() override;

    void setLines(const QList<ContentLine> &lines);

    const ContentLine *line(int id) const;
    QModelIndex indexOf(int id, int column = 0) const;
    int idAt(const QModelIndex &index) const;
    int lineCount() const { return static_cast<int>(m_nodes.size()); }

    // The children of a line in their order (top-level lines for 0).
    QList<int> childrenOf(int id) const;
    // The line and everything below it, in the order the tree shows them.
    QList<int> subtreeOf(int id) const;
    // The previous and next sibling of a line, 0 when there is none.
    int previousSibling(int id) const;
    int nextSibling(int id) const;
    // Where the cursor goes when a line disappears: the line shown directly above it when it is
    // its parent's last child, else the line shown directly below it.
    int neighbourOf(int id) const;
    QList<ContentLine> allLines() const;

    // Changes of the tree. They keep the tree's order and tell the views.
    void insertLine(const ContentLine &line);
    // A line with new values; a change of IdOrder moves it among its siblings.
    void updateLine(const ContentLine &line);
    // Several lines at once, for changes that touch many lines without moving any.
    void updateLines(const QList<ContentLine> &lines);
    // Removes the line with everything below it.
    void removeLine(int id);
    // Moves every line ordered after `order` on by `by`. Lines keep their place among their
    // siblings and IdOrder is not shown, so the views need no notice.
    void shiftOrdersAfter(int order, int by);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Node
    {
        ContentLine line;
        Node *parent = nullptr;
        std::vector<Node *> children;
        int row = 0;
    };

    Node *node(int id) const;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(const Node *node, int column = 0) const;
    Node *parentNodeFor(const ContentLine &line);
    static size_t insertPosition(const std::vector<Node *> &siblings, const ContentLine &line);
    // After a change of IdOrder: the line moves to its place among its siblings.
    void placeAmongSiblings(Node *node);
    static void renumber(Node *parent, size_t from);
    void collect(const Node *node, QList<int> &ids) const;
    void forget(Node *node);

    Node m_top;  // holds the top-level lines (the root line of an estimate)
    std::unordered_map<int, std::unique_ptr<Node>> m_nodes;
};
