#pragma once

#include <QDialog>

class EstimateCommands;
class IniFile;
class KoefListModel;
class QTableView;

// "Коэффициенты / <line>": the coefficients of one line, added, edited and deleted one by one.
// Every change is stored at once with the line's new coefficient and totals.
class TfKoef : public QDialog
{
    Q_OBJECT

public:
    TfKoef(EstimateCommands &commands, IniFile &ini, int lineId, QWidget *parent = nullptr);
    ~TfKoef() override;

    void add();
    void edit();
    void remove();
    KoefListModel *listModel() const { return m_model; }

protected:
    void done(int result) override;

private:
    void reloadAt(int koefId);
    void updateCommands();

    EstimateCommands &m_commands;
    IniFile &m_ini;
    int m_lineId;
    QString m_lineName;
    KoefListModel *m_model;
    QTableView *m_list;
};

// The coefficient command of the editor for one line: mode 1 shows the list, mode 2 adds one
// coefficient at once without it. Returns 1 when the line's coefficient changed.
int ShowKoef(QWidget *owner, EstimateCommands &commands, IniFile &ini, int mode, int lineId);
