#pragma once

#include <span>

class IniFile;
class QModelIndex;
class QTreeView;
class QWidget;

// A read-only tree view of whole rows, one current row at a time, as the estimate and the catalog
// show their sections and lines. Double clicks and context menus are the window's to handle.
QTreeView *makeRowTree(QWidget *parent, const char *name);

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
