#pragma once

#include "catalog/catalogrow.h"
#include "common/commandset.h"
#include "reports/reportkind.h"
#include "reports/reportobject.h"

#include <QDialog>

#include <memory>
#include <optional>

class AppContext;
class QAbstractItemModel;
class CatalogCommands;
class CatalogModel;
class CatalogSearchModel;
class CollapsibleSplitter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolBar;
class QTreeView;
class RowDelegate;
class SectionFilter;
class SettingsPanel;

// "Каталог": the price catalog as a tree of sections (left) and the list of everything (right),
// edited in place, searched while typing, rows moved by dragging. The window is made once for
// the run. It is shown without waiting for browsing, or modally for choosing a work or material.
class TfCatalog : public QDialog
{
    Q_OBJECT

public:
    explicit TfCatalog(AppContext &context, QWidget *parent = nullptr);
    ~TfCatalog() override;

    // The catalog window of this run, if there is one.
    static TfCatalog *current();

    // From the journal and the editor: "Выбрать" hidden, the window shown without waiting.
    void showForBrowsing();
    // From the line dialog: the window shown modally with "Выбрать", on the given item when one
    // is given. The chosen work or material, or nothing.
    std::optional<CatalogRow> choose(int itemId = 0);
    // The work or material named exactly so, the first in the order the catalog shows them.
    std::optional<CatalogRow> findItem(const QString &name) const;

    // The commands of the window.
    void insertRow();
    void editRow();
    void copyRow();
    void deleteRow();
    void refresh();
    void setSearchMode(bool on);
    void typeCharacter(QChar c);
    void dropLastCharacter();
    void clearSearch();
    void setPrefixMode(bool prefix);
    // Dropping a dragged row onto a row of the section tree (onTree) or of the list.
    void dropRow(int id, int targetId, bool onTree);
    void switchPane();
    void goToSection();
    void collapseBranch();
    void expandBranch();
    void showSettings();
    // "Печать" (the whole catalog) and "Печать текущего раздела" (the section of the view that has
    // the focus; started in the section tree, the focus goes back there).
    void print(bool currentSection);
    // "Импортировать из Excel": the import wizard for the section in question; the rows it added
    // shown under their section afterwards (showImported), the section current in both views.
    void importFromSpreadsheet();
    void showImported(int sectionId, const QList<CatalogRow> &rows);

    int currentListId() const;
    void setCurrentListId(int id);
    int currentSectionId() const;
    void setCurrentSectionId(int id);
    bool searchMode() const { return m_searchMode; }
    QString searchText() const { return m_searchText; }
    QString searchLabel() const;
    bool catalogSelected() const { return m_selected; }
    const CatalogModel &model() const { return *m_model; }
    QTreeView *list() const { return m_list; }
    QTreeView *sectionTree() const { return m_tree; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCommands();
    void buildMenus();
    void buildViews();
    QWidget *buildSearchBar();
    void buildSettingsPanel();
    void restoreSettings();
    void storeSettings();
    void updateCommands();
    void showCaptions(bool on);
    // Add, edit and delete begin here: from the section tree they act on its section.
    void takeSectionFromTree();
    int listIdAt(const QModelIndex &index) const;
    QModelIndex listIndexOf(int id) const;
    void fillSearchList(int withinSection);
    void applyNameFilter(const QString &text, bool refuseEmpty);
    void afterChange(int listId);
    bool dragStarts(QEvent *event);
    bool handleDrop(QObject *viewport, QEvent *event);
    void select();
    std::optional<CatalogRow> rowOf(int id) const;
    void setListModel(QAbstractItemModel *model);
    void focusList();
    QPoint centre() const;

    AppContext &m_context;
    std::unique_ptr<CatalogModel> m_model;
    std::unique_ptr<CatalogCommands> m_commands;
    CatalogSearchModel *m_searchModel = nullptr;
    SectionFilter *m_sections = nullptr;
    CommandSet m_actions;
    CollapsibleSplitter *m_splitter = nullptr;
    QTreeView *m_tree = nullptr;
    QTreeView *m_list = nullptr;
    RowDelegate *m_rows = nullptr;
    QToolBar *m_toolBar = nullptr;
    QWidget *m_searchBar = nullptr;
    QLabel *m_searchLabel = nullptr;
    QLineEdit *m_searchBox = nullptr;
    SettingsPanel *m_settings = nullptr;
    QCheckBox *m_chGridLines = nullptr;
    QCheckBox *m_chColorRows = nullptr;
    QCheckBox *m_chShowCaptions = nullptr;
    QCheckBox *m_chPrintTree = nullptr;
    QTimer *m_refreshTimer = nullptr;
    bool m_treeActive = false;
    bool m_choosing = false;
    bool m_selected = false;
    bool m_searchMode = false;
    bool m_prefix = true;
    QString m_searchText;
    int m_searchSection = 0;
    QPoint m_dragStart;
    int m_dragId = 0;
    ReportObject m_printout = ReportObject::ofKind(ReportKinds::Catalog);  // kept for the whole run
};
