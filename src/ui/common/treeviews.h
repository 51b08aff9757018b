#pragma once

#include <span>

class IniFile;
class QModelIndex;
class QTableView;
class QTreeView;
class QWidget;

// A read-only tree view of whole rows, one current row at a time, as the estimate and the catalog
// show their sections and lines. Double clicks and context menus are the window's to handle.
QTreeView *makeRowTree(QWidget *parent, const char *name);

// A read-only table of whole rows, one current row at a time, each row one line: the lists of
// estimates, of payments and of expenses. Context menus are the window's to handle.
void setUpRowList(QTableView *list);
// The rows of a list as high as its font needs; again after the font changes.
void fitRowsToFont(QTableView *list);

// Collapses a node of a tree view and every node below it.
void collapseRecursively(QTreeView *view, const QModelIndex &index);

// A column's width as kept in the settings file, with the width to take when none is kept.
struct ColumnWidth
{
    int column;
    const char *key;
    int width;
};
void restoreColumnWidths(const IniFile &ini, const char *section, QTreeView *view, std::span<const ColumnWidth> columns);
void storeColumnWidths(IniFile &ini, const char *section, const QTreeView *view, std::span<const ColumnWidth> columns);
