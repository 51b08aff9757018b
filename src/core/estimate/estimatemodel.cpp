#include "estimatemodel.h"


#include <QFont>

#include <algorithm>

namespace {

bool ordersBefore(const ContentLine &a, const ContentLine &b)
{
    return a.idOrder != b.idOrder ? a.idOrder < b.idOrder : a.id < b.id;
}

} // namespace

EstimateModel::EstimateModel(QObject *parent) : QAbstractItemModel(parent)
{
}

EstimateModel::~EstimateModel() = default;

EstimateModel::Node *EstimateModel::node(int id) const
{
    const auto it = m_nodes.find(id);
    return it == m_nodes.end() ? nullptr : it->second.get();
}

EstimateModel::Node *EstimateModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : const_cast<Node *>(&m_top);
}

QModelIndex EstimateModel::indexOfNode(const Node *n, int column) const
{
    if (!n || n == &m_top)
        return {};
    return createIndex(n->row, column, const_cast<Node *>(n));
}

EstimateModel::Node *EstimateModel::parentNodeFor(const ContentLine &line)
{
    Node *parent = line.parentD != 0 ? node(line.parentD) : nullptr;
    return parent ? parent : &m_top;
}

size_t EstimateModel::insertPosition(const std::vector<Node *> &siblings, const ContentLine &line)
{
    const auto it = std::upper_bound(siblings.begin(), siblings.end(), line,
                                     [](const ContentLine &l, const Node *n) { return ordersBefore(l, n->line); });
    return static_cast<size_t>(it - siblings.begin());
}

void EstimateModel::renumber(Node *parent, size_t from)
{
    for (size_t i = from; i < parent->children.size(); ++i)
        parent->children[i]->row = static_cast<int>(i);
}

void EstimateModel::setLines(const QList<ContentLine> &lines)
{
    beginResetModel();
    m_nodes.clear();
    m_top.children.clear();
    m_nodes.reserve(static_cast<size_t>(lines.size()));
    for (const ContentLine &line : lines) {
        auto n = std::make_unique<Node>();
        n->line = line;
        m_nodes[line.id] = std::move(n);
    }
    for (auto &[id, n] : m_nodes) {
        n->parent = parentNodeFor(n->line);
        n->parent->children.push_back(n.get());
    }
    const auto sortChildren = [](Node *parent) {
        std::sort(parent->children.begin(), parent->children.end(),
                  [](const Node *a, const Node *b) { return ordersBefore(a->line, b->line); });
        renumber(parent, 0);
    };
    sortChildren(&m_top);
    for (auto &[id, n] : m_nodes)
        sortChildren(n.get());
    endResetModel();
}

const ContentLine *EstimateModel::line(int id) const
{
    const Node *n = node(id);
    return n ? &n->line : nullptr;
}

QModelIndex EstimateModel::indexOf(int id, int column) const
{
    return indexOfNode(node(id), column);
}

int EstimateModel::idAt(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n == &m_top ? 0 : n->line.id;
}

QList<int> EstimateModel::childrenOf(int id) const
{
    const Node *n = id == 0 ? &m_top : node(id);
    QList<int> ids;
    if (n) {
        for (const Node *child : n->children)
            ids.append(child->line.id);
    }
    return ids;
}

void EstimateModel::collect(const Node *n, QList<int> &ids) const
{
    ids.append(n->line.id);
    for (const Node *child : n->children)
        collect(child, ids);
}

QList<int> EstimateModel::subtreeOf(int id) const
{
    QList<int> ids;
    if (const Node *n = node(id))
        collect(n, ids);
    return ids;
}

int EstimateModel::previousSibling(int id) const
{
    const Node *n = node(id);
    return n && n->row > 0 ? n->parent->children[static_cast<size_t>(n->row - 1)]->line.id : 0;
}

int EstimateModel::nextSibling(int id) const
{
    const Node *n = node(id);
    if (!n || static_cast<size_t>(n->row + 1) >= n->parent->children.size())
        return 0;
    return n->parent->children[static_cast<size_t>(n->row + 1)]->line.id;
}

int EstimateModel::neighbourOf(int id) const
{
    const Node *n = node(id);
    if (!n)
        return 0;
    const bool last = static_cast<size_t>(n->row + 1) == n->parent->children.size();
    if (last) {
        if (n->row == 0)
            return n->parent == &m_top ? 0 : n->parent->line.id;
        const Node *above = n->parent->children[static_cast<size_t>(n->row - 1)];
        while (!above->children.empty())
            above = above->children.back();
        return above->line.id;
    }
    if (!n->children.empty())
        return n->children.front()->line.id;
    return n->parent->children[static_cast<size_t>(n->row + 1)]->line.id;
}

QList<ContentLine> EstimateModel::allLines() const
{
    QList<ContentLine> lines;
    lines.reserve(static_cast<qsizetype>(m_nodes.size()));
    for (const auto &[id, n] : m_nodes)
        lines.append(n->line);
    return lines;
}

void EstimateModel::insertLine(const ContentLine &line)
{
    Node *parent = parentNodeFor(line);
    const size_t position = insertPosition(parent->children, line);
    beginInsertRows(indexOfNode(parent), static_cast<int>(position), static_cast<int>(position));
    auto n = std::make_unique<Node>();
    n->line = line;
    n->parent = parent;
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(position), n.get());
    renumber(parent, position);
    m_nodes[line.id] = std::move(n);
    endInsertRows();
}

void EstimateModel::updateLine(const ContentLine &line)
{
    Node *n = node(line.id);
    if (!n)
        return;
    const bool reordered = n->line.idOrder != line.idOrder;
    n->line = line;
    if (reordered)
        placeAmongSiblings(n);
    emit dataChanged(indexOfNode(n, 0), indexOfNode(n, LineColumns::Count - 1));
}

void EstimateModel::placeAmongSiblings(Node *n)
{
    Node *parent = n->parent;
    const auto from = static_cast<size_t>(n->row);
    // Where the line belongs, counted among the others.
    std::vector<Node *> siblings = parent->children;
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    const size_t to = insertPosition(siblings, n->line);
    if (to == from)
        return;
    const QModelIndex parentIndex = indexOfNode(parent);
    beginMoveRows(parentIndex, static_cast<int>(from), static_cast<int>(from), parentIndex,
                  static_cast<int>(to > from ? to + 1 : to));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(to), n);
    parent->children = std::move(siblings);
    renumber(parent, std::min(from, to));
    endMoveRows();
}

void EstimateModel::updateLines(const QList<ContentLine> &lines)
{
    for (const ContentLine &line : lines)
        updateLine(line);
}

void EstimateModel::forget(Node *n)
{
    for (Node *child : n->children)
        forget(child);
    m_nodes.erase(n->line.id);
}

void EstimateModel::removeLine(int id)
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

void EstimateModel::shiftOrdersAfter(int order, int by)
{
    for (auto &[id, n] : m_nodes) {
        if (n->line.idOrder > order)
            n->line.idOrder += by;
    }
}

QModelIndex EstimateModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *p = nodeOf(parent);
    if (row < 0 || column < 0 || column >= LineColumns::Count || static_cast<size_t>(row) >= p->children.size())
        return {};
    return createIndex(row, column, p->children[static_cast<size_t>(row)]);
}

QModelIndex EstimateModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOfNode(nodeOf(child)->parent);
}

int EstimateModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(nodeOf(parent)->children.size());
}

int EstimateModel::columnCount(const QModelIndex &) const
{
    return LineColumns::Count;
}

QVariant EstimateModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const ContentLine &line = nodeOf(index)->line;
    switch (role) {
    case Qt::DisplayRole:
        return LineColumns::text(line, index.column());
    case Qt::FontRole:
        if (LineKind::isSection(line.tip)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (LineColumns::isNumber(index.column()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case IdRole:
        return line.id;
    case TipRole:
        return line.tip;
    default:
        return {};
    }
}

QVariant EstimateModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return LineColumns::caption(section);
}

Qt::ItemFlags EstimateModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
