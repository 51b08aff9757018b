#pragma once

#include "common/commandset.h"
#include "reports/reportobject.h"

#include <QMainWindow>

#include <map>

class AppContext;
class FilterHeader;
class FooterBar;
class SpareWidth;
class JournalModel;
class JournalProxy;
class QCheckBox;
class QLabel;
class QMenu;
class QTableView;
class SettingsPanel;
class QTimer;
class QToolBar;
class JournalFilter;
struct ColumnCondition;

// The journal: the main window with the list of all estimates, their totals, payments and
// expenses, and every command of the program.
class TfMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfMain(AppContext &context, QWidget *parent = nullptr);
    ~TfMain() override;

    // "Создать": a new header, then the editor on the new estimate, which becomes the current row.
    void createEstimate();
    // "Создать по шаблону": a template, a new header, then the editor on the template's content.
    void createFromPreset();
    // "Копир.": a new header, then the editor on a copy of the current estimate's content.
    void copyEstimate();
    // "Открыть": the editor on the current estimate.
    void openEstimate();
    // "Свойства сметы": the header dialog of the current estimate.
    void editProperties();
    // "Удалить": asks, deletes the estimate with everything that belongs to it, and shows the
    // row after it (the row before it when it was the last).
    void deleteEstimate();
    // Re-reads the list and its totals; the current estimate stays current.
    void refreshList();
    // Re-reads and makes the given estimate current (the first row when it is gone).
    void refreshListAt(int id);
    // "Настройка": the three pages of settings in the settings host.
    void showSettings();
    // Shows or hides the payment and expense commands and columns as the tasks say.
    void refreshWorks();

    int currentId() const;
    void setCurrentId(int id);
    JournalProxy *listModel() const { return m_proxy; }
    QTableView *list() const { return m_list; }
    QWidget *settingsPanel() const;
    void setColumnCondition(const ColumnCondition &condition);
    void clearColumnFilter(int column);
    // The filter as text, for printouts; empty when no filter is set.
    QString filterText() const;
    QString footerText(int column) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildCommands();
    void buildMenus();
    void buildToolBar();
    void buildList();
    void buildSettingsPanel();
    void restoreSettings();
    // The window's size at the first start, before any placement is stored.
    QSize firstSize() const;
    // "Надписи под кнопками": captions under the large buttons.
    void showCaptions(bool on);
    void storeSettings();
    void openList();
    // Reads the list, and the count of replaced estimates its new payments and expenses check.
    void readList();
    void updateCommands();
    void applyFilter(const JournalFilter &filter);
    void updateFilterViews();
    void showFilterMenu(int column, const QPoint &globalPos);
    void showColumnChooser(const QPoint &globalPos);
    void chooseFont();
    void openEditor(int mode, int smetaId);
    // "Смета" and "Расчет стоимости" of the current estimate (the editor's modes 2 and 3).
    void printEstimate(int mode);
    // One of the journal's own printouts (report kinds 6 to 9) of the estimates the list shows.
    void printJournal(int kind);
    void onRefreshTimer();
    QPoint centre() const;
    bool paymentTask() const;
    bool expenseTask() const;

    AppContext &m_context;
    JournalModel *m_model;
    JournalProxy *m_proxy;
    QTableView *m_list = nullptr;
    FilterHeader *m_header = nullptr;
    FooterBar *m_footer = nullptr;
    SpareWidth *m_spareWidth = nullptr;
    std::map<int, ReportObject> m_printouts;  // by report kind, kept for the whole run
    QWidget *m_filterBar = nullptr;
    QLabel *m_filterLabel = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_printMenu = nullptr;
    QMenu *m_paymentsMenu = nullptr;
    QMenu *m_expensesMenu = nullptr;
    SettingsPanel *m_settings = nullptr;
    QCheckBox *m_chFiltering = nullptr;
    QCheckBox *m_chListFields = nullptr;
    QCheckBox *m_chItogo = nullptr;
    QCheckBox *m_chOplata = nullptr;
    QCheckBox *m_chRashod = nullptr;
    QCheckBox *m_chShowCaptions = nullptr;
    QCheckBox *m_chSaveDB = nullptr;
    QTimer *m_refreshTimer;
    CommandSet m_actions;
    bool m_listOpened = false;
    qint64 m_replacementsSeen = 0;  // ReplacedEstimates::count at the list's last read
};
