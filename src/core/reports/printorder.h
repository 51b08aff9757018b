#pragma once

#include <QHash>
#include <QList>

// Which lines a printout of a tree (an estimate, the catalog) holds, in which order and at which
// depth. The walks are pre-order in the order the tree shows its rows, collapsed branches
// included: a row, then its children, then its next sibling.
struct PrintedRow
{
    int sortBy;  // position in the printout, ascending
    int id;      // the line
    int level;   // depth used for indentation
};

namespace PrintOrder {

// The depth of a row: 0 for a top row, 1 for its children, and so on.
template<typename Tree>
int depthOf(const Tree &tree, int id)
{
    int depth = 0;
    for (const auto *row = tree.item(id); row && row->parentD != 0; row = tree.item(row->parentD))
        ++depth;
    return depth;
}

// The rows of the subtree of startId, numbered from firstSortBy, each at its depth plus shift;
// the start row itself only when withStart.
template<typename Tree>
QList<PrintedRow> subtree(const Tree &tree, int startId, bool withStart, int firstSortBy, int shift)
{
    QList<PrintedRow> rows;
    const QList<int> ids = tree.subtreeOf(startId);
    const int startDepth = depthOf(tree, startId);
    QHash<int, int> depth{{startId, startDepth}};
    int sortBy = firstSortBy;
    for (int id : ids) {
        if (id != startId)
            depth.insert(id, depth.value(tree.item(id)->parentD) + 1);
        if (id == startId && !withStart)
            continue;
        rows.append({sortBy++, id, depth.value(id) + shift});
    }
    return rows;
}

// A whole estimate: the root line "Смета" first with level 1, then every line below it at its
// depth plus 1.
template<typename Tree>
QList<PrintedRow> wholeEstimate(const Tree &tree, int rootId = 1)
{
    return subtree(tree, rootId, true, 1, 1);
}

// One section (of an estimate or the catalog): the section itself with SortBy 0 at its own
// depth, then every line below it, numbered from 1, at its depth.
template<typename Tree>
QList<PrintedRow> section(const Tree &tree, int sectionId)
{
    return subtree(tree, sectionId, true, 0, 0);
}

// The whole catalog: every row below its root "Все разделы", numbered from 1, at its depth; the
// root itself is not printed.
template<typename Tree>
QList<PrintedRow> wholeCatalog(const Tree &tree, int rootId = 1)
{
    return subtree(tree, rootId, false, 1, 0);
}

// The section a section printout takes from the current line: a work or material's own section,
// else the line itself (a section, or the root, which prints the whole tree).
template<typename Tree>
int sectionOf(const Tree &tree, int currentId, int itemTip)
{
    const auto *row = tree.item(currentId);
    return row && row->tip == itemTip ? row->parentD : currentId;
}

} // namespace PrintOrder
