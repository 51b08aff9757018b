#pragma once

#include "financerow.h"
#include "journal/estimateheader.h"

#include <QList>

class Database;

// The payments and the expenses of an estimate: the lists, their totals against what the estimate
// asks for, and the commands that change them, each one transaction that reads what it changes
// inside itself.
namespace Finance {

enum class Book {
    Payments,  // table Oplata: money received from the customer
    Expenses   // table Rashod: money spent on the estimate
};

// The rows of the estimate in date order, equal dates by number.
QList<FinanceRow> load(Database &db, Book book, int smetaId);
// One row as stored now; nothing when it is gone.
std::optional<FinanceRow> find(Database &db, Book book, int smetaId, int un);

// The estimate as the two windows show it: its header and its total after discount, the same
// exact value as the journal's "По смете".
struct Estimate
{
    EstimateHeader header;
    Money total;
};
// Throws StoreError when the estimate is gone.
Estimate estimate(Database &db, int smetaId);
// The amount the rows are set against. Payments: the total after discount, since that is what the
// customer owes; expenses: the planned amount (BSmeta.Rashod, 0 when none was entered).
Money planned(Book book, const Estimate &estimate);

// "По смете", the sum of the rows, and the remainder (planned − done; negative when the rows
// exceed the plan, which nothing prevents). A row without an amount counts as 0.
struct Totals
{
    Money planned;
    Money done;
    Money remainder;
};
Totals totals(Money planned, const QList<FinanceRow> &rows);

// Saves a new row of row.kodDoc under the next number and returns that number: numbers run from 1
// per estimate and per book, and one once given is never given again (Keys). Refused (StoreError)
// when the estimate is gone.
// The commands take the count of replaced estimates (ReplacedEstimates) seen when the window read
// the estimate, and refuse (StoreError, kind Stale) when it has changed: the key may now be
// another customer's estimate.
int add(Database &db, Book book, const FinanceRow &row, qint64 replacementsSeen);
// Writes the edited date, amount and description over the row as shown; its number stays. Both
// commands act only on the row as the window showed it: refused (StoreError) when the row or its
// estimate is gone, or the store holds other values under its number.
void update(Database &db, Book book, const FinanceRow &shown, const FinanceRow &edited, qint64 replacementsSeen);
void remove(Database &db, Book book, const FinanceRow &shown, qint64 replacementsSeen);

// Refuses unless the estimates are still as the window read them (see add); for the window's own
// reads of the estimate's rows.
void requireEstimateAsRead(Database &db, qint64 replacementsSeen);

// The planned expenses of the estimate (BSmeta.Rashod); refused when the estimate is gone.
void setPlannedExpenses(Database &db, int smetaId, const std::optional<Money> &planned, qint64 replacementsSeen);

// What the user is told when a row another workstation deleted meanwhile is edited or deleted.
QString rowGoneMessage(Book book);
// ... and when another workstation changed it meanwhile.
QString rowChangedMessage(Book book);

} // namespace Finance
