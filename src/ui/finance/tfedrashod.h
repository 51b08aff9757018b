#pragma once

#include "financedialog.h"

// "Новый расход" / "Редактирование": one expense of an estimate.
class TfEdRashod : public FinanceDialog
{
    Q_OBJECT

public:
    TfEdRashod(Database &db, Mode mode, const FinanceRow &row, qint64 replacementsSeen, QWidget *parent = nullptr)
        : FinanceDialog(db, Finance::Book::Expenses, mode, row, replacementsSeen, parent)
    {
        setObjectName(QStringLiteral("TfEdRashod"));
    }
};

// The expense dialog (see editFinanceRow): mode 0 a new expense, mode 1 the expense un.
int EditExpense(QWidget *owner, Database &db, int mode, int x, int y, int &un, int smetaId, qint64 replacementsSeen);
