#pragma once

#include "settings/runsettings.h"

#include "common/formdialog.h"

class IniFile;
class QCheckBox;
class QRadioButton;
class ServerFields;
class QLineEdit;
class QSpinBox;

// "Параметры работы в сети": where the database lies, a folder or a PostgreSQL server, and the
// refresh period. Writes korvena.ini only; the values take effect at the next start.
class TfNet : public FormDialog
{
    Q_OBJECT

public:
    TfNet(IniFile &ini, const NetSettings &current, QWidget *parent = nullptr);

    // "Записать" (F10): refuses a folder without the database, else writes and closes.
    void confirm() override;

private:
    void choosePath();
    void showChoice();

    IniFile &m_ini;
    QRadioButton *m_folderChosen;
    QRadioButton *m_serverChosen;
    QWidget *m_folderBox;
    ServerFields *m_server;
    QLineEdit *m_path;
    QCheckBox *m_refresh;
    QSpinBox *m_period;
};

int ShowNetSettings(QWidget *owner, IniFile &ini, const NetSettings &current);
