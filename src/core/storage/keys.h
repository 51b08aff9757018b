#pragma once

#include <QString>
#include <QtGlobal>
#include <QVariantList>

class Database;

// The largest value plus one, or 1 when there is none: the query returns the largest value in a
// column named MaxUn.
qint64 MaxUn(Database &db, const QString &query, const QVariantList &params = {});

// New keys. A key once given out is never given again: not the largest plus one of the rows
// alone, but also above the last key given out of the table (KeyCounter), so that a row deleted
// on one workstation does not lend its key to the next row added. Another workstation's window
// may still show the deleted row, and its commands, which find rows by their keys, would reach
// the new row. Call these inside the transaction that inserts the rows: the key is taken when it
// commits, and no other workstation can take the same key in between. Throws StoreError when no
// key is left below the largest an int holds.
namespace Keys {

int nextEstimateId(Database &db);
// Number of a new estimate (not a key): one more than the largest number among the estimates of
// the latest date in the journal, so numbers run on across days; 1 for an empty journal.
int nextEstimateNumber(Database &db);
int nextContentId(Database &db, int estimateId);
// The first of `count` keys in a row for coefficients of the estimate.
int nextKoefIds(Database &db, int estimateId, int count = 1);
// The first of `count` keys in a row for catalog rows.
int nextCatalogIds(Database &db, qint64 count = 1);
int nextPresetId(Database &db);
int nextPaymentUn(Database &db, int estimateId);
int nextExpenseUn(Database &db, int estimateId);

// Raises the counters to the largest keys the rows hold, adding those missing: rows written under
// keys of their own (a copied estimate, a restored backup, a loaded file, a database of an older
// layout) would otherwise lend those keys again once deleted. With an estimate, only the counters
// of its lines and coefficients. Call it in the transaction that wrote the rows.
void recordRows(Database &db);
void recordRowsOfEstimate(Database &db, int estimateId);

} // namespace Keys
