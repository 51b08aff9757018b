#pragma once

#include "financewindow.h"

class QLabel;

// "Оплаты / Смета №...": the payments of an estimate against its total after discount.
class TfOplata : public FinanceWindow
{
    Q_OBJECT

public:
    TfOplata(AppContext &context, int smetaId, QWidget *owner = nullptr);

protected:
    void showPlanned(Money planned) override;

private:
    QLabel *m_planned;
};

// The payments of an estimate: mode 1 shows the window and returns 1 when a payment was added,
// changed or deleted (the caller refreshes its totals), else 2; mode 2 prints them without showing
// the window. An estimate another workstation has deleted is not opened: the user is told, and the
// result is 2.
int ShowPayments(QWidget *owner, AppContext &context, int mode, int smetaId);
