#pragma once

#include <QtGlobal>

#include <functional>

class Database;

// Moving the main database from its file onto a PostgreSQL server.
namespace ServerTransfer {

// Rows copied so far, of all rows to copy.
using Progress = std::function<void(qint64 done, qint64 total)>;

enum class Outcome {
    Copied,
    TargetHoldsData,        // refused: estimates, templates or a catalog are there already; nothing changed
    TargetHoldsOtherTables  // refused: the database belongs to another program; nothing changed
};

// Copies every row of the nine tables of source into target, all of it in one transaction on the
// target: a failure midway leaves the target as it was. A target without tables gets them first; a
// target laid out already may hold its catalog's root and nothing else of value, which the copy
// replaces. Other workstations cannot write the source meanwhile. Throws StoreError.
Outcome copy(Database &source, Database &target, const Progress &progress = {});

} // namespace ServerTransfer
