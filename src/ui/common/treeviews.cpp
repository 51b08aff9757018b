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

void storeColumnWidths(IniFile &ini, const char *section, const QTreeView *view, std::span<const ColumnWidth> columns)
{
    for (const ColumnWidth &c : columns)
        ini.write(Setting<int>{section, c.key, c.width}, view->columnWidth(c.column));
}
