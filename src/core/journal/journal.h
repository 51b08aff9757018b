#pragma once

#include "estimateheader.h"

#include <QList>

class Database;

// One row of the journal: the header with the totals looked up for it.
struct JournalRow
{
    EstimateHeader header;
    std::optional<Money> summa;   // total before discount (the root line); none without content
    Money sumSmeta;               // total after discount, "По смете"
    std::optional<Money> oplata;  // sum of the payments; none without payments
    std::optional<Money> rashod;  // sum of the expenses; none without expenses
    // Why the estimate's amounts cannot be read (a damaged row, a total beyond the range of
    // amounts); empty when they can. The row is listed all the same.
    QString problem;

    bool operator==(const JournalRow &) const = default;
};

namespace Journal {

// Every estimate in ascending order of date and number, with its three looked-up totals.
QList<JournalRow> load(Database &db);
// The row of one estimate as the journal reads it now; nothing when it is gone.
std::optional<JournalRow> row(Database &db, int id);

// The estimates holding a line of this name (the root line "Смета" aside), each once, in the
// journal's order and with its totals before and after discount; payments and expenses are not
// looked up.
QList<JournalRow> loadHolding(Database &db, const QString &lineName);

// Deletes the estimate the journal shows with its coefficients, content, payments and expenses, in
// one transaction. The journal's row of the estimate as it reads now, totals included, must still
// be the one shown: the user chose what the list showed. Throws StoreError and deletes nothing
// when another workstation has deleted it already or changed what the journal shows of it.
void deleteEstimate(Database &db, const JournalRow &shown);

// The message of an estimate whose journal row is no longer the one shown: changed on another
// workstation.
QString changedElsewhereMessage();

} // namespace Journal
