#pragma once

#include "common/formdialog.h"
#include "estimate/coefficients.h"

class EstimateCommands;
class MoneyEdit;
class PickLineEdit;
class QPushButton;

// A coefficient of a line: its name and value. "Записать" checks the value and stores it through
// the estimate's commands, which recalculate the line and the totals.
class TfEdKoef : public FormDialog
{
    Q_OBJECT

public:
    enum Mode { New = 0, Edit = 1 };

    TfEdKoef(EstimateCommands &commands, Mode mode, const QString &lineName, const KoefRow &row,
             QWidget *parent = nullptr);

    void confirm() override;

private:
    void pick();
    void refuse(const QString &text, QWidget *focus);

    EstimateCommands &m_commands;
    KoefRow m_row;
    PickLineEdit *m_name;
    MoneyEdit *m_value;
};

// Opens the coefficient dialog centred on (x, y) for a new coefficient (mode 0, with the key
// given in row.id) or for a stored one (mode 1). Returns 1 when it was saved.
int ShowEdKoef(EstimateCommands &commands, int mode, int x, int y, const QString &lineName, const KoefRow &row);
