#pragma once

#include "financewindow.h"

class MoneyEdit;
class QPushButton;

// "Расходы / Смета №...": the expenses of an estimate against its planned amount, which the
// button at the left of the status bar edits.
class TfRashod : public FinanceWindow
{
    Q_OBJECT

public:
    TfRashod(AppContext &context, int smetaId, QWidget *owner = nullptr);

    // "По смете: ": the planned amount in the settings host, where Enter closes. However the host
    // is left (Enter, Esc, the close box), a changed amount is stored and the totals recomputed.
    void editPlanned();
    QWidget *plannedPanel() const { return m_panel; }

protected:
    void showPlanned(Money planned) override;

private:
    QPushButton *m_planned;
    QWidget *m_panel;
    MoneyEdit *m_plannedEdit;
};

// The expenses of an estimate, as ShowPayments does for payments; the result is 1 also when the
// planned amount was changed.
int ShowExpenses(QWidget *owner, AppContext &context, int mode, int smetaId);
