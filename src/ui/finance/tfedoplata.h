#pragma once

#include "financedialog.h"

// "Новая оплата" / "Редактирование": one payment of an estimate.
class TfEdOplata : public FinanceDialog
{
    Q_OBJECT

public:
    TfEdOplata(Database &db, Mode mode, const FinanceRow &row, qint64 replacementsSeen, QWidget *parent = nullptr)
        : FinanceDialog(db, Finance::Book::Payments, mode, row, replacementsSeen, parent)
    {
        setObjectName(QStringLiteral("TfEdOplata"));
    }
};

// The payment dialog (see editFinanceRow): mode 0 a new payment, mode 1 the payment un.
int EditPayment(QWidget *owner, Database &db, int mode, int x, int y, int &un, int smetaId, qint64 replacementsSeen);
