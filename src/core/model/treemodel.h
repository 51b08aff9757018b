#pragma once

#include "treenavigation.h"

#include <QAbstractItemModel>
#include <QList>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// A tree of rows held in memory: each row under its parent (Row::parentD, 0 or a missing parent
// for the top), siblings in the order Order gives, rows looked up by Row::id through a hash. It
// tells its views of every change with the proper notices. The estimate's content and the price
// catalog are such trees; their models add the columns and what the cells show.
//
// Order supplies the sibling order:
//     using Key = ...;                        // kept with each row
//     static Key keyOf(const Row &row);
//     static bool before(const Key &a, const Key &b);  // ties go by id
template<typename Row, typename Order>
class TreeModel : public QAbstractItemModel
{
public:
    using QAbstractItemModel::QAbstractItemModel;

    void setItems(const QList<Row> &rows)
    {
        beginResetModel();
        m_nodes.clear();
        m_top.children.clear();
        m_nodes.reserve(static_cast<size_t>(rows.size()));
        for (const Row &row : rows)
            m_nodes[row.id] = std::make_unique<Node>(row);
        for (auto &[id, n] : m_nodes)
            n->parent = parentNodeFor(n->item);
        // Rows whose parents lead round in a circle (damaged data) stand at the top instead.
        for (auto &[id, n] : m_nodes) {
            if (inCircle(n.get()))
                n->parent = &m_top;
        }
        for (auto &[id, n] : m_nodes)
            n->parent->children.push_back(n.get());
        sortChildren(&m_top);
        for (auto &[id, n] : m_nodes)
            sortChildren(n.get());
        storeInTreeOrder();
        endResetModel();
    }

    const Row *item(int id) const
    {
        const Node *n = node(id);
        return n ? &n->item : nullptr;
    }
    QModelIndex indexOf(int id, int column = 0) const { return indexOfNode(node(id), column); }
    int idAt(const QModelIndex &index) const
    {
        const Node *n = nodeOf(index);
        return n == &m_top ? 0 : n->item.id;
    }
    int itemCount() const { return static_cast<int>(m_nodes.size()); }
    QList<Row> allItems() const
    {
        QList<Row> rows;
        rows.reserve(static_cast<qsizetype>(m_nodes.size()));
        for (const auto &[id, n] : m_nodes)
            rows.append(n->item);
        return rows;
    }

    // The children of a row in their order (the top-level rows for 0).
    QList<int> childrenOf(int id) const
    {
        QList<int> ids;
        if (const Node *n = id == 0 ? &m_top : node(id)) {
            for (const Node *child : n->children)
                ids.append(child->item.id);
        }
        return ids;
    }
    // The row and everything below it, in the order the tree shows them.
    QList<int> subtreeOf(int id) const
    {
        QList<int> ids;
        if (const Node *n = node(id))
            collect(n, ids);
        return ids;
    }
    // Whether a row lies below another one (or is that one).
    bool isWithin(int id, int ancestorId) const
    {
        const Node *ancestor = node(ancestorId);
        return ancestor && isWithin(node(id), ancestor);
    }
    // The previous and next sibling, 0 when there is none.
    int previousSibling(int id) const
    {
        const Node *n = node(id);
        return n && n->row > 0 ? n->parent->children[static_cast<size_t>(n->row - 1)]->item.id : 0;
    }
    int nextSibling(int id) const
    {
        const Node *n = node(id);
        if (!n || static_cast<size_t>(n->row + 1) >= n->parent->children.size())
            return 0;
        return n->parent->children[static_cast<size_t>(n->row + 1)]->item.id;
    }
    // Where the cursor goes when a row disappears (see TreeNavigation::neighbourOf); 0 for none.
    int neighbourOf(int id) const { return idAt(TreeNavigation::neighbourOf(indexOf(id))); }

    // Changes of the tree: each keeps the order and tells the views.
    void insertItem(const Row &row)
    {
        // A key the tree still holds (its row was deleted elsewhere and another came back under
        // the key with a restored backup): the old row goes first.
        if (node(row.id))
            removeItem(row.id);
        Node *parent = parentNodeFor(row);
        auto n = std::make_unique<Node>(row);
        const size_t position = insertPosition(parent->children, *n);
        beginInsertRows(indexOfNode(parent), static_cast<int>(position), static_cast<int>(position));
        n->parent = parent;
        parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(position), n.get());
        renumber(parent, position);
        m_nodes[row.id] = std::move(n);
        endInsertRows();
    }
    // Many rows at once, as a loaded price list brings them: the views are reset once instead of
    // told of every row, each of which would shift all the rows after it under a parent of tens
    // of thousands. The rows have keys of their own; a key the tree still holds loses its old row
    // first, as with insertItem().
    void insertItems(const QList<Row> &rows)
    {
        beginResetModel();
        std::vector<Node *> added;
        added.reserve(static_cast<size_t>(rows.size()));
        for (const Row &row : rows) {
            if (Node *old = node(row.id))
                detach(old);
            auto n = std::make_unique<Node>(row);
            added.push_back(n.get());
            m_nodes[row.id] = std::move(n);
        }
        for (Node *n : added)
            n->parent = parentNodeFor(n->item);
        std::vector<Node *> parents;
        for (Node *n : added) {
            if (inCircle(n))
                n->parent = &m_top;
            n->parent->children.push_back(n);
            parents.push_back(n->parent);
        }
        std::sort(parents.begin(), parents.end());
        parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
        for (Node *parent : parents)
            sortChildren(parent);
        storeInTreeOrder();
        endResetModel();
    }
    // A row with new values; when its parent or its place in the order changed, it moves there.
    // A parent below the row itself cannot be: the row then stays under its old parent.
    void updateItem(const Row &row)
    {
        Node *n = node(row.id);
        if (!n)
            return;
        Node *parent = parentNodeFor(row);
        if (isWithin(parent, n))
            parent = n->parent;
        n->item = row;
        n->item.parentD = parent == &m_top ? row.parentD : parent->item.id;
        n->key = Order::keyOf(row);
        place(n, parent);
        emit dataChanged(indexOfNode(n, 0), indexOfNode(n, columnCount() - 1));
    }
    void updateItems(const QList<Row> &rows)
    {
        for (const Row &row : rows)
            updateItem(row);
    }
    // Removes the row with everything below it.
    void removeItem(int id)
    {
        Node *n = node(id);
        if (!n)
            return;
        Node *parent = n->parent;
        const int row = n->row;
        beginRemoveRows(indexOfNode(parent), row, row);
        parent->children.erase(parent->children.begin() + row);
        renumber(parent, static_cast<size_t>(row));
        forget(n);
        endRemoveRows();
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        const Node *p = nodeOf(parent);
        if (row < 0 || column < 0 || column >= columnCount() || static_cast<size_t>(row) >= p->children.size())
            return {};
        return createIndex(row, column, p->children[static_cast<size_t>(row)]);
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        return child.isValid() ? indexOfNode(nodeOf(child)->parent) : QModelIndex();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid() && parent.column() != 0)
            return 0;
        return static_cast<int>(nodeOf(parent)->children.size());
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        const Node *node = nodeOf(index);
        // Telling the views which rows stay leaves spares them a persistent index per row when
        // everything is expanded, which otherwise every insert and removal walks.
        if (node->children.empty() && isLeaf(node->item))
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

protected:
    // Whether a row of this kind never gets rows below it.
    virtual bool isLeaf(const Row &) const { return false; }

    // The row behind an index (of a valid index only).
    const Row &itemAt(const QModelIndex &index) const { return nodeOf(index)->item; }

    // Calls visit(row, key) for every row, in no particular order.
    template<typename Visit>
    void forEachItem(Visit visit) const
    {
        for (const auto &[id, n] : m_nodes)
            visit(n->item, *n->key);
    }

    // Changes every row with change(row) without telling the views: only for changes that leave
    // every row where it is and change nothing shown.
    template<typename Change>
    void reviseSilently(Change change)
    {
        for (auto &[id, n] : m_nodes) {
            change(n->item);
            n->key = Order::keyOf(n->item);
        }
    }

private:
    struct Node
    {
        explicit Node(const Row &row) : item(row), key(Order::keyOf(row)) {}
        Node() = default;  // the top, above the top-level rows

        Row item;
        std::optional<typename Order::Key> key;
        Node *parent = nullptr;
        std::vector<Node *> children;
        int row = 0;
    };

    // Moves every row to fresh memory in about the order the views walk the tree: the rows of one
    // parent side by side in their order, parents taken depth first. A view of the whole tree expanded lays out all of it after every insertion or
    // removal and reads each row as it goes; rows scattered in the order they were read cost it a
    // cache miss each, most of the time an insertion takes in a large catalog. The old rows are
    // freed only at the end, so the new ones come one after another.
    void storeInTreeOrder()
    {
        std::vector<std::unique_ptr<Node>> old;
        old.reserve(m_nodes.size());
        std::vector<Node *> pending{&m_top};
        while (!pending.empty()) {
            Node *parent = pending.back();
            pending.pop_back();
            for (Node *&child : parent->children) {
                std::unique_ptr<Node> &owner = m_nodes[child->item.id];
                auto moved = std::make_unique<Node>(std::move(*child));
                for (Node *grandChild : moved->children)
                    grandChild->parent = moved.get();
                child = moved.get();
                old.push_back(std::move(owner));
                owner = std::move(moved);
            }
            // The first child's rows come next.
            for (auto it = parent->children.rbegin(); it != parent->children.rend(); ++it)
                pending.push_back(*it);
        }
    }

    static bool before(const Node *a, const Node *b)
    {
        if (Order::before(*a->key, *b->key))
            return true;
        if (Order::before(*b->key, *a->key))
            return false;
        return a->item.id < b->item.id;
    }
    static size_t insertPosition(const std::vector<Node *> &siblings, const Node &n)
    {
        const auto it = std::upper_bound(siblings.begin(), siblings.end(), &n,
                                         [](const Node *a, const Node *b) { return before(a, b); });
        return static_cast<size_t>(it - siblings.begin());
    }
    static void renumber(Node *parent, size_t from)
    {
        for (size_t i = from; i < parent->children.size(); ++i)
            parent->children[i]->row = static_cast<int>(i);
    }
    static void sortChildren(Node *parent)
    {
        std::sort(parent->children.begin(), parent->children.end(), before);
        renumber(parent, 0);
    }

    Node *node(int id) const
    {
        const auto it = m_nodes.find(id);
        return it == m_nodes.end() ? nullptr : it->second.get();
    }
    Node *nodeOf(const QModelIndex &index) const
    {
        return index.isValid() ? static_cast<Node *>(index.internalPointer()) : const_cast<Node *>(&m_top);
    }
    QModelIndex indexOfNode(const Node *n, int column = 0) const
    {
        if (!n || n == &m_top)
            return {};
        return createIndex(n->row, column, const_cast<Node *>(n));
    }
    static bool isWithin(const Node *n, const Node *ancestor)
    {
        for (; n; n = n->parent) {
            if (n == ancestor)
                return true;
        }
        return false;
    }
    // Whether following the parents from a row comes back to it.
    bool inCircle(const Node *start) const
    {
        const Node *n = start->parent;
        for (size_t steps = 0; n && n != &m_top && steps <= m_nodes.size(); ++steps) {
            if (n == start)
                return true;
            n = n->parent;
        }
        return false;
    }
    Node *parentNodeFor(const Row &row)
    {
        Node *parent = row.parentD != 0 ? node(row.parentD) : nullptr;
        return parent && parent->item.id != row.id ? parent : &m_top;
    }

    // Moves a row to its place under the given parent, telling the views.
    void place(Node *n, Node *parent)
    {
        Node *from = n->parent;
        const auto fromRow = static_cast<size_t>(n->row);
        std::vector<Node *> siblings = parent->children;
        if (parent == from)
            siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(fromRow));
        const size_t to = insertPosition(siblings, *n);
        if (parent == from && to == fromRow)
            return;
        const QModelIndex fromIndex = indexOfNode(from);
        const QModelIndex toIndex = indexOfNode(parent);
        const auto destination = static_cast<int>(parent == from && to > fromRow ? to + 1 : to);
        if (!beginMoveRows(fromIndex, static_cast<int>(fromRow), static_cast<int>(fromRow), toIndex, destination))
            return;
        if (parent != from) {
            from->children.erase(from->children.begin() + static_cast<std::ptrdiff_t>(fromRow));
            renumber(from, fromRow);
        }
        siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(to), n);
        parent->children = std::move(siblings);
        n->parent = parent;
        renumber(parent, parent == from ? std::min(fromRow, to) : to);
        endMoveRows();
    }
    void collect(const Node *n, QList<int> &ids) const
    {
        ids.append(n->item.id);
        for (const Node *child : n->children)
            collect(child, ids);
    }
    // Takes a row with everything below it out of the tree without telling the views.
    void detach(Node *n)
    {
        Node *parent = n->parent;
        const auto row = static_cast<size_t>(n->row);
        parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(row));
        renumber(parent, row);
        forget(n);
    }
    void forget(Node *n)
    {
        for (Node *child : n->children)
            forget(child);
        m_nodes.erase(n->item.id);
    }

    Node m_top;
    std::unordered_map<int, std::unique_ptr<Node>> m_nodes;
};
