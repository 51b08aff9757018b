#pragma once

#include <QString>
#include <QVariantList>

class Database;

// Next free key: the largest key plus one, or 1 when there is none. Holes left by deletions
// below the largest key are never reused. The query returns the largest key in a column named
// MaxUn. Call it inside the transaction that inserts the row, so no other workstation can take
// the same key in between.
int MaxUn(Database &db, const QString &query, const QVariantList &params = {});

namespace Keys {

int nextEstimateId(Database &db);
// Number of a new estimate: one more than the largest number among the estimates of the latest
// date in the journal, so numbers run on across days; 1 for an empty journal.
int nextEstimateNumber(Database &db);
int nextContentId(Database &db, int estimateId);
int nextKoefId(Database &db, int estimateId);
int nextCatalogId(Database &db);
int nextPresetId(Database &db);
int nextPaymentUn(Database &db, int estimateId);
int nextExpenseUn(Database &db, int estimateId);

} // namespace Keys

// Compacts one main table and rebuilds its indexes. Failure is not an error for the caller (a
// table held by another workstation stays as it was), so nothing is reported.
void PackTable(Database &db, const QString &table);
