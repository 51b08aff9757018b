#pragma once

#include <QModelIndex>

namespace TreeNavigation {

// Where the cursor goes when a row disappears from a tree shown fully expanded: when the row is
// its parent's last child, the row shown directly above it (the deepest last row of the
// previous sibling, or the parent); otherwise the row shown directly below it (its first child,
// or the next sibling). Works on any tree model, also on a filtered view of one.
QModelIndex neighbourOf(const QModelIndex &index);

} // namespace TreeNavigation
