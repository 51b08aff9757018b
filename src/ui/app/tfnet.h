#pragma once

#include "settings/runsettings.h"

#include "common/formdialog.h"

class IniFile;
class QCheckBox;
class QLineEdit;
class QSpinBox;

// "Параметры работы в сети": the database folder and the refresh period. Writes korvena.ini
// only; the values take effect at the next start.
class TfNet : public FormDialog
{
    Q_OBJECT

public:
    TfNet(IniFile &ini, const NetSettings &current, QWidget *parent = nullptr);

    // "Записать" (F10): refuses a folder without the database, else writes and closes.
    void confirm() override;

private:
    void choosePath();

    IniFile &m_ini;
    QLineEdit *m_path;
    QCheckBox *m_refresh;
    QSpinBox *m_period;
};

int ShowNetSettings(QWidget *owner, IniFile &ini, const NetSettings &current);
