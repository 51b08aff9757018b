#pragma once

#include "common/formdialog.h"
#include "finance/finance.h"

class Database;
class DateEdit;
class MoneyEdit;
class QLineEdit;

// One payment or expense: "Дата", "Сумма" and "Описание". "Записать" (F10, Enter in
// "Описание") checks the date and the amount and writes the row at once: a new one under the next
// number of its estimate, a stored one in place, keeping its number.
class FinanceDialog : public FormDialog
{
    Q_OBJECT

public:
    enum Mode { New = 0, Edit = 1 };

    void confirm() override;
    // The row as saved (a new one with its number).
    const FinanceRow &savedRow() const { return m_row; }

protected:
    FinanceDialog(Database &db, Finance::Book book, Mode mode, const FinanceRow &row, qint64 replacementsSeen,
                  QWidget *parent);

private:
    Database &m_db;
    Finance::Book m_book;
    Mode m_mode;
    FinanceRow m_row;
    qint64 m_replacementsSeen;  // ReplacedEstimates::count when the caller read the estimate
    DateEdit *m_date;
    MoneyEdit *m_summa;
    QLineEdit *m_prim;
};

// The dialog of the book (TfEdOplata or TfEdRashod) centred on (x, y), x = 1 centring it on the
// screen: mode 0 a new row of the estimate dated today, mode 1 the stored row un. Returns 1 when
// it was saved, un then holding the row's number, else 2. A row or an estimate gone meanwhile is
// not opened: the user is told why. replacementsSeen: ReplacedEstimates::count when the caller's
// window read the estimate (see Finance::add).
int editFinanceRow(QWidget *owner, Database &db, Finance::Book book, int mode, int x, int y, int &un, int smetaId,
                   qint64 replacementsSeen);
