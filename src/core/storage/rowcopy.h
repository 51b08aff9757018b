#pragma once

#include <QString>

class Database;
struct TableLayout;

// Copies every row of a table from one store to another with the same layout, value by value in
// each store's own form (amounts exact, dates as dates), many rows per statement. Runs inside
// whatever transactions the caller holds on either side; returns the number of rows copied.
// Throws StoreError.
namespace RowCopy {

qint64 copyTable(Database &from, Database &to, const TableLayout &layout);

} // namespace RowCopy
