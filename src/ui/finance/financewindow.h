#pragma once

#include "finance/finance.h"

#include <QDialog>

class AppContext;
class FinanceListModel;
class QLabel;
class QStatusBar;
class QTableView;

// The list of an estimate's payments or expenses, totalled against what the estimate asks for,
// with add, edit, delete and print. Each change is written at once; the window's result is 1 when
// anything was changed while it was open (so the caller refreshes its totals), else 2.
class FinanceWindow : public QDialog
{
    Q_OBJECT

public:
    ~FinanceWindow() override;

    Finance::Book book() const { return m_book; }
    int smetaId() const { return m_smetaId; }
    bool changed() const { return m_changed; }

    // The commands of the window.
    void add();
    void edit();
    void remove();
    void print();

    int currentUn() const;
    FinanceListModel *listModel() const { return m_model; }
    QTableView *list() const { return m_list; }

    void reject() override;

protected:
    FinanceWindow(AppContext &context, Finance::Book book, int smetaId, QWidget *owner);

    // Puts the first item of the status bar, which shows the planned amount, in its place; then
    // reads the estimate and its rows. Called by the subclass's constructor.
    void open(QWidget *plannedItem);
    // Shows the planned amount in the first item.
    virtual void showPlanned(Money planned) = 0;

    AppContext &context() { return m_context; }
    const Finance::Estimate &estimate() const { return m_estimate; }
    qint64 replacementsSeen() const { return m_replacementsSeen; }
    void setChanged() { m_changed = true; }
    // Reads the estimate again and recomputes the three totals ("CalcItog").
    void calcItog();
    void done(int result) override;

private:
    void buildCommands();
    QStatusBar *buildStatusBar();
    // Reads the rows again and makes the row of that number current (the first row when none has
    // it).
    void reloadAt(int un);
    void updateCommands();
    const char *section() const;
    // Whether a restore elsewhere replaced the estimates since the window read this one: the key
    // may stand for another estimate now (see ReplacedEstimates).
    bool estimateReplaced();

    AppContext &m_context;
    Finance::Book m_book;
    int m_smetaId;
    Finance::Estimate m_estimate;
    qint64 m_replacementsSeen = 0;  // ReplacedEstimates::count when the window first read the estimate
    FinanceListModel *m_model;
    QTableView *m_list = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_done = nullptr;
    QLabel *m_rest = nullptr;
    bool m_changed = false;
};
