#pragma once

#include <QString>

#include <functional>

class Database;
struct TableLayout;

// Copies every row of a table from one store to another with the same layout, value by value in
// each store's own form (amounts exact, dates as dates, texts cut to their fields), many rows per
// statement; a value that cannot be read stops the copy. Runs inside
// whatever transactions the caller holds on either side; returns the number of rows copied.
// Throws StoreError.
namespace RowCopy {

// Told the number of rows each statement added.
using RowsCopied = std::function<void(qint64 rows)>;

qint64 copyTable(Database &from, Database &to, const TableLayout &layout, const RowsCopied &copiedRows = {});

} // namespace RowCopy
