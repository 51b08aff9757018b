#pragma once

class QModelIndex;
class QTreeView;

// Collapses a node of a tree view and every node below it.
void collapseRecursively(QTreeView *view, const QModelIndex &index);
