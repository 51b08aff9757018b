#pragma once

#include <QString>
#include <QtGlobal>

class Database;

// Whole tables of estimates replaced at once (a restored backup, an older database loaded) bring
// rows back under keys that meant other rows before: estimate 5 may now be another customer's, its
// section "Работы" another one. A window that read an estimate before such a replacement must not
// write with what it read, so the database counts the replacements: the window takes the count
// before its read, and each of its commands compares it inside the command's transaction.
namespace ReplacedEstimates {

// How many times the estimates' tables were replaced; 0 when never.
qint64 count(Database &db);
// One more; inside the replacing transaction.
void record(Database &db);
// Whether the count has changed since the window's read.
bool replacedSince(Database &db, qint64 seen);
// Refuses (StoreError) unless the count is still the one seen at the window's read; the message
// ends with what the user does to read again (whatToDo).
void requireNoneSince(Database &db, qint64 seen, const QString &whatToDo);

// Whether a replacement of these tables counts.
bool concerns(const QString &tableName);

} // namespace ReplacedEstimates
