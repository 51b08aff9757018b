/*
 * Opens the payment dialog by passing the payments book to editFinanceRow.
 */
#include "tfedoplata.h"

int EditPayment(QWidget *owner, Database &db, int mode, int x, int y, int &un, int smetaId, qint64 replacementsSeen)
{
    return editFinanceRow(owner, db, Finance::Book::Payments, mode, x, y, un, smetaId, replacementsSeen);
}
