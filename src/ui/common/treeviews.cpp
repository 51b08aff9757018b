#include "treeviews.h"

#include "settings/inifile.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

QTreeView *makeRowTree(QWidget *parent, const char *name)
{
    auto *tree = new QTreeView(parent);
    tree->setObjectName(QLatin1String(name));
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setUniformRowHeights(true);
    tree->setExpandsOnDoubleClick(false);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->header()->setSectionsMovable(false);
    return tree;
}

void setUpRowList(QTableView *list)
{
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The row is the one selection: Tab leaves the list for the window's next control instead of
    // walking cells that nothing shows as current.
    list->setTabKeyNavigation(false);
    list->setSortingEnabled(false);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    fitRowsToFont(list);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
}

void fitRowsToFont(QTableView *list)
{
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
}

void collapseRecursively(QTreeView *view, const QModelIndex &index)
{
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(index); ++row)
        collapseRecursively(view, model->index(row, 0, index));
    view->collapse(index);
}

void restoreColumnWidths(const IniFile &ini, const char *section, QTreeView *view, std::span<const ColumnWidth> columns)
{
    for (const ColumnWidth &c : columns) {
        // A column shown at its default width is at least as wide as its caption.
        const int defaultWidth = std::max(c.width, view->header()->sectionSizeHint(c.column));
        const int width = ini.read(Setting<int>{section, c.key, defaultWidth});
        view->setColumnWidth(c.column, width > 0 ? width : defaultWidth);
    }
}

namespace {

// Whether the header stretches this column to the view's edge: the last one shown.
bool stretchedToTheEdge(const QHeaderView *header, int column)
{
    if (!header->stretchLastSection())
        return false;
    for (int visual = header->count() - 1; visual >= 0; --visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            return logical == column;
    }
    return false;
}

} // namespace

void storeColumnWidths(IniFile &ini, const char *section, const QTreeView *view, std::span<const ColumnWidth> columns)
{
    for (const ColumnWidth &c : columns) {
        // A stretched column is as wide as the window makes it; stored, that width would keep it
        // wide in a narrower view (the section pane opened) and push it out of sight.
        if (stretchedToTheEdge(view->header(), c.column))
            continue;
        ini.write(Setting<int>{section, c.key, c.width}, view->columnWidth(c.column));
    }
}
