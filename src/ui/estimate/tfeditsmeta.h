#pragma once

#include "common/commandset.h"
#include "estimate/contentline.h"
#include "reports/estimateprintout.h"
#include "reports/reportobject.h"

#include <QDialog>


#include <memory>
#include <optional>

class AppContext;
class CollapsibleSplitter;
class EstimateCommands;
class EstimateModel;
class RowDelegate;
class SettingsPanel;
class QCheckBox;
class QLabel;
class QMenu;
class QSortFilterProxyModel;
class QToolBar;
class QTreeView;

// The estimate editor: the tree of one estimate's sections, works and materials, its totals and
// every command that changes them. Each command is written to the database at once.
class TfEditSmeta : public QDialog
{
    Q_OBJECT

public:
    struct Options
    {
        // 0 a new estimate (saved with its content by the header dialog), 1 an existing one, 2 and 3
        // its estimate or cost calculation printout without showing the editor.
        int mode = 1;
        int smetaId = 0;
        int locateLineId = 0;    // the line to put the cursor on when the window opens
        bool paymentsVisible = true;   // as the journal shows its payment and expense commands
        bool expensesVisible = true;
    };

    TfEditSmeta(AppContext &context, const Options &options, QWidget *parent = nullptr);
    ~TfEditSmeta() override;

    // The commands of the window.
    void insertLine();
    void editLine();
    void deleteLine();
    void copyLine();
    void cutLine();
    void pasteLine();
    // Moves the current line of the focused pane among its siblings.
    void move(bool up);
    void collapseBranch();
    void expandBranch();
    // "Взять цену из каталога": the price of the catalog's item of the same name, after a question.
    void takePriceFromCatalog();
    void coefficients(int mode);
    void editProperties();
    void refresh();
    // Tab: the focus to the other pane.
    void switchPane();
    // Enter or a double click in the section pane: the section in the content pane.
    void goToSection();
    void searchInEstimate();
    void editDiscount();
    void editVat();
    void editCurrency();
    void showSettings();
    // A printout of the estimate, or of the current section (of the pane that last had the
    // focus), shown over owner.
    void print(QWidget *owner, EstimatePrintout::Kind kind, bool currentSection);

    int currentLineId() const;
    void setCurrentLineId(int id);
    int currentSectionId() const;
    bool sectionPaneOpen() const;
    void setSectionPaneOpen(bool open);
    EstimateCommands &commands() { return *m_commands; }
    QString totalText() const;
    QTreeView *contentPane() const { return m_list; }
    QTreeView *sectionPane() const { return m_sections; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCommands();
    void buildMenus();
    void buildPanes();
    QWidget *buildTotalsBar();
    void buildSettingsPanel();
    void showCaptions(bool on);
    void restoreSettings();
    void storeSettings();
    void updateCaption();
    void updateTotals();
    void updateCommands();
    void syncSectionPane();
    // Add, edit and delete begin here: from the section pane they act on its section.
    int lineForCommand();
    std::optional<ContentLine> lineCopy(int id) const;
    QPoint centre() const;
    template<typename Command>
    void run(Command &&command);
    // The discount or VAT dialog; true, with the new rate in value, when the user changed it.
    bool askPercent(const QString &title, const QString &label, std::optional<Money> &value);
    void showPrintMenu();
    // The section a section printout takes: the section pane's, or the current line's own.
    int sectionToPrint();

    AppContext &m_context;
    Options m_options;
    std::unique_ptr<EstimateModel> m_model;
    std::unique_ptr<EstimateCommands> m_commands;
    QSortFilterProxyModel *m_sectionModel = nullptr;
    CollapsibleSplitter *m_splitter = nullptr;
    QTreeView *m_sections = nullptr;
    QTreeView *m_list = nullptr;
    RowDelegate *m_rows = nullptr;
    QToolBar *m_toolBar = nullptr;
    QLabel *m_total = nullptr;
    SettingsPanel *m_settings = nullptr;
    QCheckBox *m_chGridLines = nullptr;
    QCheckBox *m_chColorRows = nullptr;
    QCheckBox *m_chPrintTree = nullptr;
    QCheckBox *m_chSumPropis = nullptr;
    QCheckBox *m_chShowCaptions = nullptr;
    QCheckBox *m_chCallCatalog = nullptr;
    CommandSet m_actions;
    bool m_sectionPaneActive = false;
    bool m_shown = false;
    bool m_openSectionPaneAtShow = false;
    ReportObject m_smetaReport = ReportObject::ofKind(EstimatePrintout::Smeta);
    ReportObject m_raschetReport = ReportObject::ofKind(EstimatePrintout::Raschet);
};

// Opens the editor on an estimate. An estimate that another workstation has deleted is not opened:
// the user is asked to refresh the list, and nothing is written. Returns the window's result.
int ShowEditSmeta(QWidget *owner, AppContext &context, const TfEditSmeta::Options &options);
