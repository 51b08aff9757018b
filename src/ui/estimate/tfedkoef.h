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
    // The coefficient as saved (a new one with its key).
    const KoefRow &savedRow() const { return m_row; }

private:
    void pick();

    EstimateCommands &m_commands;
    KoefRow m_row;
    PickLineEdit *m_name;
    MoneyEdit *m_value;
};

// Opens the coefficient dialog centred on (x, y) for a new coefficient of the line row.idRec
// (mode 0) or for a stored one (mode 1). Returns 1 when it was saved; row then holds its key.
int ShowEdKoef(QWidget *owner, EstimateCommands &commands, int mode, int x, int y, const QString &lineName, KoefRow &row);
