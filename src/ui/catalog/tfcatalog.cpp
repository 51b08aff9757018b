/*
 * Catalog window of works, materials and their sections. A section tree shows the CatalogModel
 * through a SectionFilter, and a list shows either the model as a tree or, in search mode, a flat
 * CatalogSearchModel filtered by typed characters. CatalogCommands makes every change to the
 * database and the model, and afterChange then re-expands the views and puts the cursor back on
 * the changed row. The one window serves both browsing, modeless through showForBrowsing, and
 * choosing, modal through choose, which returns the picked item. m_treeActive tells which view the
 * commands apply to, and updateCommands recomputes the enabled actions from it, the current row
 * and the search state.
 */
#include "tfcatalog.h"

#include "catalog/catalogcommands.h"
#include "catalog/catalogmodel.h"
#include "catalog/catalogsearch.h"
#include "common/collapsiblesplitter.h"
#include "common/fonts.h"
#include "common/help.h"
#include "common/icons.h"
#include "reports/catalogprintout.h"
#include "reports/reportkind.h"
#include "reports/tfreporter.h"
#include "common/messages.h"
#include "common/placement.h"
#include "common/rowdelegate.h"
#include "common/sectionfilter.h"
#include "common/settingspanel.h"
#include "common/tfabout.h"
#include "common/tfsplash.h"
#include "common/tftempdialog.h"
#include "common/treeviews.h"
#include "model/treenavigation.h"
#include "settings/appcontext.h"
#include "settings/settingkeys.h"
#include "tfeditcatalog.h"
#include "tfeditrasdel.h"
#include "tfimportexcel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int HelpTopic = 7;
const char *const Section = "Catalog";
const QString DragFormat = QStringLiteral("application/x-korvena-catalog-row");
// Holds the last catalog built. QPointer turns null when that window is destroyed, so current()
// never returns a dangling pointer.
QPointer<TfCatalog> theCatalog;

// Columns of the list whose widths restoreColumnWidths and storeColumnWidths keep in the Catalog
// section of the settings.
const ColumnWidth ListColumns[] = {
    {CatalogColumns::Name, "colNameWidth", 360},
    {CatalogColumns::EdIzm, "colEdIzmWidth", 60},
    {CatalogColumns::Price, "colPriceWidth", 90},
};

// The catalog's trees also take the rows dragged onto them.
QTreeView *makeTree(QWidget *parent, const char *name)
{
    QTreeView *tree = makeRowTree(parent, name);
    // Drops arrive at the viewport, which is also where eventFilter catches them.
    tree->viewport()->setAcceptDrops(true);
    return tree;
}

// Browsing, the catalog is a window of its own that any other window of the program may cover;
// choosing, it is modal, and a dialog window, which the window manager keeps above the others.
Qt::WindowFlags frame(bool choosing)
{
    // The frame is switched by choose around its exec, and again back to the browsing frame
    // afterwards.
    return (choosing ? Qt::Dialog : Qt::Window) | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
}

} // namespace

TfCatalog::TfCatalog(AppContext &context, QWidget *parent)
    : QDialog(parent, frame(false)), m_context(context),
      m_model(std::make_unique<CatalogModel>()),
      m_commands(std::make_unique<CatalogCommands>(context.db(), *m_model)), m_actions(this)
{
    setObjectName(QStringLiteral("TfCatalog"));
    setWindowTitle(QStringLiteral("Каталог"));
    setMinimumSize(560, 320);
    // Set at once, so current() finds this window from here on.
    theCatalog = this;

    // The actions must exist first: the menus, the views, the search bar and the buttons below all
    // look them up by name.
    buildCommands();
    buildMenus();
    buildViews();
    buildSettingsPanel();

    auto *select = new QPushButton(QStringLiteral("Выбрать"), this);
    select->setObjectName(QStringLiteral("btnSelectButton"));
    // The push button mirrors the action. A click triggers the action, and the action's changed
    // signal copies its visibility and enabled state onto the button, so hiding the action while
    // browsing hides the button too.
    select->setToolTip(m_actions["btnSelect"]->toolTip());
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, m_actions["btnSelect"], &QAction::trigger);
    connect(m_actions["btnSelect"], &QAction::changed, select, [this, select] {
        select->setVisible(m_actions["btnSelect"]->isVisible());
        select->setEnabled(m_actions["btnSelect"]->isEnabled());
    });
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("btnCancelButton"));
    close->setToolTip(QStringLiteral("Закрыть каталог"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, m_actions["btnCancel"], &QAction::trigger);
    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("pClose"));
    bottom->addStretch();
    bottom->addWidget(select);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    // The menu bar made in buildMenus is found again by its object name and becomes the layout's
    // menu bar.
    layout->setMenuBar(findChild<QMenuBar *>(QStringLiteral("mnuCatalog")));
    layout->addWidget(m_toolBar);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(bottom);

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("tmRefresh"));
    // The timer is stopped while refresh runs and started again afterwards, so the next interval
    // counts from the end of a refresh. A refresh slower than the interval therefore does not
    // queue another one.
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        m_refreshTimer->stop();
        refresh();
        m_refreshTimer->start();
    });

    // Settings are restored before the first load, so fonts, column widths and placement apply
    // from the start.
    restoreSettings();
    runReporting([this] { m_commands->reload(); });
    m_list->expandAll();
    m_tree->expandAll();
    // The cursor starts on the first row of each view.
    m_list->setCurrentIndex(m_model->index(0, 0));
    m_tree->setCurrentIndex(m_sections->index(0, 0));
    // The window starts in browsing mode; choose shows the select command only while it runs.
    m_actions["btnSelect"]->setVisible(false);
    updateCommands();
}

TfCatalog::~TfCatalog() = default;

TfCatalog *TfCatalog::current()
{
    return theCatalog;
}

// ---- commands and menus ---------------------------------------------------------------------

void TfCatalog::buildCommands()
{
    // Connects an action's triggered signal to a slot without arguments; the bool that triggered
    // carries is dropped.
    const auto on = [this](const char *name, void (TfCatalog::*slot)()) {
        connect(m_actions[name], &QAction::triggered, this, slot);
    };
    QAction *select = m_actions.add("btnSelect", QStringLiteral("Выбрать"), Qt::Key_Return);
    // Both Return keys select, but only while focus is within this window.
    select->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    select->setToolTip(QStringLiteral("Выбрать из каталога"));
    select->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(select, &QAction::triggered, this, &TfCatalog::select);
    m_actions.add("btnInsert", QStringLiteral("Добавить"), Qt::Key_Insert)
        ->setIcon(Icons::get(QStringLiteral("list-add"), QStyle::SP_FileIcon));
    on("btnInsert", &TfCatalog::insertRow);
    QAction *edit = m_actions.add("btnEdit", QStringLiteral("Редакт."), Qt::Key_F9);
    edit->setToolTip(QStringLiteral("Открыть для редактирования"));
    edit->setIcon(Icons::get(QStringLiteral("document-edit"), QStyle::SP_FileDialogDetailedView));
    on("btnEdit", &TfCatalog::editRow);
    m_actions.add("btnCopy", QStringLiteral("Копир."), QKeySequence(Qt::CTRL | Qt::Key_D))->setToolTip(QStringLiteral("Копировать"));
    on("btnCopy", &TfCatalog::copyRow);
    m_actions.add("btnDelete", QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete))
        ->setIcon(Icons::get(QStringLiteral("edit-delete"), QStyle::SP_TrashIcon));
    on("btnDelete", &TfCatalog::deleteRow);
    m_actions.add("bRefresh", QStringLiteral("Обновить"), Qt::Key_F5);
    on("bRefresh", &TfCatalog::refresh);
    m_actions.add("bCollapseNode", QStringLiteral("Свернуть ветвь"), QKeySequence(Qt::SHIFT | Qt::Key_Left));
    on("bCollapseNode", &TfCatalog::collapseBranch);
    m_actions.add("bExpandNode", QStringLiteral("Раскрыть ветвь"), QKeySequence(Qt::SHIFT | Qt::Key_Right));
    on("bExpandNode", &TfCatalog::expandBranch);
    m_actions.add("btnPrint", QStringLiteral("Печать"), QKeySequence(Qt::CTRL | Qt::Key_P))
        ->setIcon(Icons::get(QStringLiteral("document-print"), QStyle::SP_FileIcon));
    connect(m_actions["btnPrint"], &QAction::triggered, this, [this] { print(false); });
    m_actions.add("btnPrintSection", QStringLiteral("Печать текущего раздела"), QKeySequence(Qt::SHIFT | Qt::Key_P));
    connect(m_actions["btnPrintSection"], &QAction::triggered, this, [this] { print(true); });
    // Closing always counts as no choice, even if m_selected had been set before.
    QAction *cancel = m_actions.add("btnCancel", QStringLiteral("Закрыть"), Qt::Key_Escape);
    cancel->setToolTip(QStringLiteral("Закрыть каталог"));
    connect(cancel, &QAction::triggered, this, [this] {
        m_selected = false;
        reject();
    });
    // The checked state is passed to setSearchMode, and updateCommands later resets the check to
    // m_searchMode.
    QAction *search = m_actions.add("btnSearchRun", QStringLiteral("Искать"), QKeySequence(Qt::CTRL | Qt::Key_F));
    search->setCheckable(true);
    search->setIcon(Icons::get(QStringLiteral("edit-find"), QStyle::SP_FileDialogContentsView));
    connect(search, &QAction::triggered, this, &TfCatalog::setSearchMode);
    // The two search modes act as a pair: each one sets m_prefix, and updateCommands then checks
    // one and clears the other.
    QAction *first = m_actions.add("btnSearchFirst", QStringLiteral("По первым символам"), Qt::Key_F3);
    first->setCheckable(true);
    first->setChecked(true);
    connect(first, &QAction::triggered, this, [this] { setPrefixMode(true); });
    QAction *inside = m_actions.add("btnSearchIn", QStringLiteral("Внутри названия"), Qt::Key_F4);
    inside->setCheckable(true);
    connect(inside, &QAction::triggered, this, [this] { setPrefixMode(false); });
    // Plain Delete only clears the search text and does nothing outside search mode; deleting a
    // row needs Ctrl+Delete.
    m_actions.add("btnDelSearch", QStringLiteral("Очистить поле поиска"), Qt::Key_Delete)
        ->setIcon(Icons::get(QStringLiteral("edit-clear"), QStyle::SP_LineEditClearButton));
    on("btnDelSearch", &TfCatalog::clearSearch);
    m_actions.add("btnBkSp", QStringLiteral("Удалить последний символ"), Qt::Key_Backspace);
    on("btnBkSp", &TfCatalog::dropLastCharacter);
    m_actions.add("btnTab", QStringLiteral("Перейти в Древо разделов"), Qt::Key_Tab);
    on("btnTab", &TfCatalog::switchPane);
    m_actions.add("btnNastr", QStringLiteral("Настройка"), QKeySequence(Qt::CTRL | Qt::Key_N));
    on("btnNastr", &TfCatalog::showSettings);
    m_actions.add("btnImport", QStringLiteral("Импортировать из Excel"));
    on("btnImport", &TfCatalog::importFromSpreadsheet);
    connect(m_actions.add("btnHelp", QStringLiteral("Вызвать справку"), Qt::Key_F1), &QAction::triggered, this,
            [] { Help::showTopic(HelpTopic); });
    connect(m_actions.add("btnAbout", QStringLiteral("О программе..")), &QAction::triggered, this,
            [this] { TfAbout::showModal(this); });
}

void TfCatalog::buildMenus()
{
    const CommandSet &act = m_actions;
    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnuCatalog"));
    auto *more = new QMenu(QStringLiteral("Еще действия"), this);
    more->setObjectName(QStringLiteral("mnuMore"));
    more->addActions({act["bCollapseNode"], act["bExpandNode"]});
    auto *print = new QMenu(QStringLiteral("Печать"), this);
    print->setObjectName(QStringLiteral("mnuPrint"));
    print->addActions({act["btnPrint"], act["btnPrintSection"]});

    QMenu *actions = menuBar->addMenu(QStringLiteral("Действия"));
    actions->addActions({act["btnSelect"], act["btnInsert"], act["btnEdit"], act["btnCopy"], act["btnDelete"]});
    actions->addSeparator();
    actions->addAction(act["bRefresh"]);
    actions->addMenu(more);
    actions->addSeparator();
    actions->addMenu(print);
    actions->addSeparator();
    actions->addAction(act["btnCancel"]);
    QMenu *search = menuBar->addMenu(QStringLiteral("Поиск"));
    search->addAction(act["btnSearchRun"]);
    search->addSeparator();
    search->addActions({act["btnSearchFirst"], act["btnSearchIn"]});
    search->addSeparator();
    search->addActions({act["btnDelSearch"], act["btnBkSp"]});
    QMenu *service = menuBar->addMenu(QStringLiteral("Сервис"));
    service->addActions({act["btnNastr"], act["btnImport"]});
    QMenu *help = menuBar->addMenu(QStringLiteral("Справка"));
    help->addActions({act["btnHelp"], act["btnAbout"]});

    m_toolBar = new QToolBar(QStringLiteral("Панель управления"), this);
    m_toolBar->setObjectName(QStringLiteral("barTools"));
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->addActions({act["btnInsert"], act["btnEdit"], act["btnDelete"], act["btnSearchRun"]});
    // The print button prints the whole catalog on a click and opens the print menu from its
    // arrow. It follows the toolbar's button style, so captions appear on it as on the others.
    auto *printButton = new QToolButton(m_toolBar);
    printButton->setDefaultAction(act["btnPrint"]);
    printButton->setMenu(print);
    printButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(m_toolBar, &QToolBar::toolButtonStyleChanged, printButton, &QToolButton::setToolButtonStyle);
    m_toolBar->addWidget(printButton);
}

void TfCatalog::buildViews()
{
    m_splitter = new CollapsibleSplitter(this);
    m_splitter->setObjectName(QStringLiteral("splRasdel"));
    m_splitter->setClosedHint(QStringLiteral("Показать древо разделов"));

    // The tree shows the same model through SectionFilter, so its indexes are always mapped to and
    // from the model's before ids are read or set.
    m_sections = new SectionFilter(QStringLiteral("Древо разделов"), this);
    m_sections->setSourceModel(m_model.get());
    m_tree = makeTree(m_splitter, "grRasdel");
    m_tree->setModel(m_sections);
    // The tree's current section keeps a visible highlight, taken from Mid, while focus is in the
    // list.
    QPalette treeColours = m_tree->palette();
    treeColours.setColor(QPalette::Inactive, QPalette::Highlight, treeColours.color(QPalette::Inactive, QPalette::Mid));
    m_tree->setPalette(treeColours);

    auto *listPane = new QWidget(m_splitter);
    m_searchModel = new CatalogSearchModel(this);
    m_list = makeTree(listPane, "grList");
    m_list->setModel(m_model.get());
    m_rows = new RowDelegate(m_list);
    m_list->setItemDelegate(m_rows);
    auto *listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    listLayout->addWidget(buildSearchBar());
    listLayout->addWidget(m_list, 1);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(listPane);
    m_splitter->setStretchFactor(1, 1);

    // Both views and their viewports go through eventFilter: the views for focus and keys, and the
    // viewports for mouse drags and drops.
    for (QTreeView *view : {m_tree, m_list}) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &pos) {
            const CommandSet &act = m_actions;
            QMenu menu(this);
            menu.addActions({act["btnSelect"], act["btnInsert"], act["btnEdit"], act["btnCopy"], act["btnDelete"]});
            menu.addSeparator();
            menu.addActions({act["bRefresh"], act["btnTab"]});
            menu.exec(view->viewport()->mapToGlobal(pos));
        });
    }
    connect(m_tree, &QTreeView::doubleClicked, this, &TfCatalog::goToSection);
    // A double click selects only when select is enabled, which means while choosing with a work
    // current.
    connect(m_list, &QTreeView::doubleClicked, this, [this] {
        if (m_actions["btnSelect"]->isEnabled())
            select();
    });
    connect(m_splitter, &CollapsibleSplitter::openChanged, this, &TfCatalog::updateCommands);
    // Only the selection models present now are connected. setListModel reconnects the list after
    // each model swap, because a new model brings a new selection model.
    const auto connectCursor = [this](QTreeView *view) {
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfCatalog::updateCommands);
    };
    connectCursor(m_tree);
    connectCursor(m_list);
}

QWidget *TfCatalog::buildSearchBar()
{
    m_searchBar = new QWidget(this);
    m_searchBar->setObjectName(QStringLiteral("pSearch"));
    m_searchLabel = new QLabel(QStringLiteral("Поиск по каталогу"), m_searchBar);
    m_searchLabel->setObjectName(QStringLiteral("lblSearch"));
    m_searchLabel->setTextFormat(Qt::PlainText);  // it shows section names as typed, markup and all
    QFont bold = m_searchLabel->font();
    bold.setBold(true);
    m_searchLabel->setFont(bold);
    m_searchBox = new QLineEdit(m_searchBar);
    m_searchBox->setObjectName(QStringLiteral("edSearch"));
    // The box only shows the search text. It is read-only and takes no focus, so keys stay with
    // the list, whose filter turns them into the search text.
    m_searchBox->setReadOnly(true);
    m_searchBox->setFocusPolicy(Qt::NoFocus);
    m_searchBox->setToolTip(QStringLiteral("Для выполнения поиска набирайте на клавиатуре\n"
                                           "необходимые символы. Список будет динамически\n"
                                           "отфильтровываться."));
    m_searchBox->addAction(m_actions["btnDelSearch"], QLineEdit::TrailingPosition);
    auto *layout = new QHBoxLayout(m_searchBar);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_searchLabel);
    layout->addWidget(m_searchBox, 1);
    // Hidden until search mode is switched on.
    m_searchBar->hide();
    return m_searchBar;
}

void TfCatalog::buildSettingsPanel()
{
    m_settings = new SettingsPanel(this);
    QWidget *list = m_settings->addPage("tsList", QStringLiteral("Список"));
    m_chGridLines = m_settings->addCheckBox(list, "chGridLines", QStringLiteral("Сетка"));
    QPushButton *font = m_settings->addButton(list, "btnFont", QStringLiteral("Шрифт"));
    m_chColorRows = m_settings->addCheckBox(list, "chColorRows", QStringLiteral("Цветные строки"));
    QWidget *print = m_settings->addPage("tsPrint", QStringLiteral("Печать"));
    m_chPrintTree = m_settings->addCheckBox(print, "chPrintTree", QStringLiteral("Печатать вложенные строки с отступом"));
    QWidget *bar = m_settings->addPage("tsBar", QStringLiteral("Панель управления"));
    m_chShowCaptions = m_settings->addCheckBox(bar, "chShowCaptions", QStringLiteral("Надписи под кнопками"));
    m_settings->finish(380, 160);

    // The row delegate follows the grid and coloured-rows boxes for the list.
    m_rows->follow(m_chGridLines, m_chColorRows, m_list);
    connect(m_chShowCaptions, &QCheckBox::toggled, this, &TfCatalog::showCaptions);
    connect(font, &QPushButton::clicked, this, [this] { Fonts::choose(m_list, this); });
}

void TfCatalog::showCaptions(bool on)
{
    m_toolBar->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

// ---- stored settings ------------------------------------------------------------------------

void TfCatalog::restoreSettings()
{
    IniFile &ini = m_context.ini();
    m_chGridLines->setChecked(ini.read(Settings::CatalogGridLines));
    m_chColorRows->setChecked(ini.read(Settings::CatalogColorRows));
    m_chShowCaptions->setChecked(ini.read(Settings::CatalogShowCaptions));
    m_chPrintTree->setChecked(ini.read(Settings::CatalogPrintTree));
    // Applied once here, because a restored check state that equals the current one emits no
    // toggled signal.
    showCaptions(m_chShowCaptions->isChecked());
    Fonts::restore(m_list, ini.read(Settings::CatalogListFont));
    Fonts::restore(m_tree, ini.read(Settings::CatalogTreeFont));
    restoreColumnWidths(ini, Section, m_list, ListColumns);
    m_tree->setColumnWidth(0, ini.read(Settings::CatalogTreeNameWidth));
    m_splitter->setOpenWidth(ini.read(Settings::CatalogTreeWidth));
    // Without a stored placement the window gets a default size that fits the screen and is placed
    // by default.
    if (!Placement::restore(this, ini, Section)) {
        Placement::resizeWithinScreen(this, {860, 560});
        Placement::place(this, 1, 0);
    }
    // The tree gets its stored width and the list the rest; the splitter shrinks the second size
    // to what fits.
    m_splitter->setSizes({m_splitter->openWidth(), width()});
}

void TfCatalog::storeSettings()
{
    IniFile &ini = m_context.ini();
    Placement::store(this, ini, Section);
    ini.write(Settings::CatalogGridLines, m_chGridLines->isChecked());
    ini.write(Settings::CatalogColorRows, m_chColorRows->isChecked());
    ini.write(Settings::CatalogShowCaptions, m_chShowCaptions->isChecked());
    ini.write(Settings::CatalogPrintTree, m_chPrintTree->isChecked());
    ini.write(Settings::CatalogListFont, m_list->font().toString());
    ini.write(Settings::CatalogTreeFont, m_tree->font().toString());
    storeColumnWidths(ini, Section, m_list, ListColumns);
    ini.write(Settings::CatalogTreeNameWidth, m_tree->columnWidth(0));
    ini.write(Settings::CatalogTreeWidth, m_splitter->openWidth());
}

// ---- showing, browsing, choosing ------------------------------------------------------------

void TfCatalog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Applied again on every show, so the toolbar always matches the check box.
    showCaptions(m_chShowCaptions->isChecked());
    const RunSettings &run = m_context.run();
    // The timer starts only when it is not already running, so showing the window again does not
    // restart the count. The interval is in milliseconds: a period of 30 seconds gives 30000.
    if (run.refreshOn && run.periodRefresh > 0 && !m_refreshTimer->isActive()) {
        m_refreshTimer->setInterval(run.periodRefresh * 1000);
        m_refreshTimer->start();
    }
    updateCommands();
}

void TfCatalog::done(int result)
{
    // Settings are stored on every close, accepted or rejected, before the dialog ends.
    runReporting([this] { storeSettings(); });
    QDialog::done(result);
}

void TfCatalog::showForBrowsing()
{
    m_choosing = false;
    m_actions["btnSelect"]->setVisible(false);
    updateCommands();
    // Clears any modality left from a choose, so show() opens the window modeless.
    setModal(false);
    // The one catalog window comes back also when the user minimized it.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    focusList();
}

void TfCatalog::focusList()
{
    m_treeActive = false;
    m_list->setFocus();
    updateCommands();
}

std::optional<CatalogRow> TfCatalog::choose(int itemId)
{
    // A shown browsing window is hidden first. The window flags are changed below, and exec shows
    // the window again as modal.
    if (isVisible())
        hide();
    m_choosing = true;
    m_selected = false;
    m_actions["btnSelect"]->setVisible(true);
    // With itemId 0 the current row stays where it was.
    if (itemId != 0) {
        // The found row must be the one the user sees: out of search mode when it is hidden.
        if (m_searchMode && !listIndexOf(itemId).isValid())
            setSearchMode(false);
        setCurrentListId(itemId);
    }
    focusList();
    // The dialog frame holds only for the exec; setting the browsing flags afterwards also hides
    // the window.
    setWindowFlags(frame(true));
    exec();
    setWindowFlags(frame(false));
    m_choosing = false;
    m_actions["btnSelect"]->setVisible(false);
    // The result is read from the list's current row after exec. It counts only when select ended
    // the dialog and that row is an item.
    const CatalogRow *chosen = m_model->item(currentListId());
    if (!m_selected || !chosen || !chosen->isItem())
        return std::nullopt;
    // A copy is returned, so a later reload of the model does not change it.
    return *chosen;
}

void TfCatalog::select()
{
    m_selected = true;
    accept();
}

std::optional<CatalogRow> TfCatalog::findItem(const QString &name) const
{
    return m_model->findItem(name);
}

QPoint TfCatalog::centre() const
{
    return Placement::centreOf(this);
}

// ---- the two views --------------------------------------------------------------------------

int TfCatalog::listIdAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return 0;
    // The same role is read whichever model the list shows, so this works in search mode too; an
    // invalid index gives 0.
    return index.data(CatalogModel::IdRole).toInt();
}

QModelIndex TfCatalog::listIndexOf(int id) const
{
    // In search mode an id not among the filtered rows gives an invalid index.
    if (m_searchMode) {
        const int row = m_searchModel->rowOf(id);
        return row >= 0 ? m_searchModel->index(row, 0) : QModelIndex();
    }
    return m_model->indexOf(id);
}

int TfCatalog::currentListId() const
{
    return listIdAt(m_list->currentIndex());
}

void TfCatalog::setCurrentListId(int id)
{
    const QModelIndex index = listIndexOf(id);
    // An id that is not shown leaves the cursor where it was.
    if (!index.isValid())
        return;
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
}

int TfCatalog::currentSectionId() const
{
    // The tree's index is mapped back through the filter before the model reads its id.
    return m_model->idAt(m_sections->mapToSource(m_tree->currentIndex()));
}

void TfCatalog::setCurrentSectionId(int id)
{
    // An id that the filter does not show gives an invalid index, and the tree stays as it was.
    const QModelIndex index = m_sections->mapFromSource(m_model->indexOf(id));
    if (index.isValid()) {
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
    }
}

QString TfCatalog::searchLabel() const
{
    return m_searchLabel->text();
}

void TfCatalog::takeSectionFromTree()
{
    // Commands started from the tree work on the list. Outside search mode the tree's section
    // becomes the list's current row, and focus moves to the list.
    if (!m_treeActive)
        return;
    if (!m_searchMode)
        setCurrentListId(currentSectionId());
    m_treeActive = false;
    m_list->setFocus();
}

void TfCatalog::switchPane()
{
    if (m_treeActive) {
        m_treeActive = false;
        m_list->setFocus();
    } else if (m_splitter->isOpen() && m_tree->width() > 0) {
        m_treeActive = true;
        m_tree->setFocus();
    }
    updateCommands();
}

void TfCatalog::goToSection()
{
    const CatalogRow *section = m_model->item(currentSectionId());
    if (!section)
        return;
    // In search mode the section narrows the search: the list is refilled with that section's
    // items and the label names it. Outside search mode the list just moves to the section's row.
    if (m_searchMode) {
        m_searchSection = section->id;
        m_searchLabel->setText(QStringLiteral("Поиск / ") + section->name);
        fillSearchList(m_searchSection);
    } else {
        setCurrentListId(currentSectionId());
    }
    m_treeActive = false;
    m_list->setFocus();
    updateCommands();
}

void TfCatalog::collapseBranch()
{
    QTreeView *view = m_treeActive ? m_tree : m_list;
    QModelIndex index = view->currentIndex().siblingAtColumn(0);
    if (!index.isValid())
        return;
    // On a collapsed row or a leaf, the parent's branch is collapsed instead and the parent
    // becomes current. With the cursor on a work inside section S, S collapses and is current
    // afterwards.
    if (!view->isExpanded(index))
        index = index.parent();
    if (index.isValid()) {
        collapseRecursively(view, index);
        view->setCurrentIndex(index);
    }
}

void TfCatalog::expandBranch()
{
    QTreeView *view = m_treeActive ? m_tree : m_list;
    const QModelIndex index = view->currentIndex().siblingAtColumn(0);
    // Rows without children are not expanded.
    if (index.isValid() && view->model()->hasChildren(index))
        view->expand(index);
}

void TfCatalog::updateCommands()
{
    // Add, copy, print, section print and import are off in search mode. Edit and delete stay
    // available there, since they work on a list row.
    const bool browsing = !m_searchMode;
    const CatalogRow *row = m_model->item(m_treeActive ? currentSectionId() : currentListId());
    const int id = row ? row->id : 0;
    const int tip = row ? row->tip : 0;
    if (m_treeActive) {
        m_actions.enable("btnInsert", browsing);
        m_actions.enable("btnSelect", false);
        m_actions.enable("btnCopy", false);
        // This test and the list's id > 1 are the same for integers: no row (0) and the row with
        // id 1 are never edited, deleted or printed as a section.
        m_actions.enable("btnEdit", id >= 2 && browsing);
        m_actions.enable("btnDelete", id >= 2 && browsing);
        m_actions.enable("btnPrintSection", id >= 2 && browsing);
        // Import goes only into a section of works: from the tree that section itself, from the
        // list a works section or a work inside one.
        m_actions.enable("btnImport", tip == LineKind::Works && browsing);
        m_actions["btnTab"]->setText(QStringLiteral("Перейти в содержание каталога"));
        m_actions["btnTab"]->setEnabled(true);
    } else {
        m_actions.enable("btnInsert", browsing);
        // Selecting needs choose to be running and the current row to be a work.
        m_actions.enable("btnSelect", m_choosing && tip == LineKind::Work);
        m_actions.enable("btnEdit", id > 1);
        m_actions.enable("btnDelete", id > 1);
        m_actions.enable("btnCopy", id > 1 && tip == LineKind::Work && browsing);
        m_actions.enable("btnPrintSection", id >= 2 && browsing);
        m_actions.enable("btnImport", (tip == LineKind::Works || tip == LineKind::Work) && browsing);
        m_actions["btnTab"]->setText(QStringLiteral("Перейти в Древо разделов"));
        // Moving to the tree is offered only while the splitter shows it.
        m_actions["btnTab"]->setEnabled(m_splitter->isOpen());
    }
    m_actions.enable("btnPrint", browsing);
    m_actions.enable("btnDelSearch", !m_searchText.isEmpty());
    m_actions.enable("btnBkSp", !m_searchText.isEmpty());
    m_actions["btnSearchRun"]->setChecked(m_searchMode);
    m_actions["btnSearchFirst"]->setChecked(m_prefix);
    m_actions["btnSearchIn"]->setChecked(!m_prefix);
}

// ---- adding, editing, deleting --------------------------------------------------------------

void TfCatalog::afterChange(int listId)
{
    // In search mode the filtered list is rebuilt from the model. Otherwise the tree is expanded
    // again and the changed row's parent is expanded in the list, so that a new row can be seen.
    // An id the model no longer has looks up parent 0.
    if (m_searchMode) {
        fillSearchList(m_searchSection);
    } else {
        m_tree->expandAll();
        m_list->expand(m_model->indexOf(m_model->item(listId) ? m_model->item(listId)->parentD : 0));
    }
    setCurrentListId(listId);
    updateCommands();
}

std::optional<CatalogRow> TfCatalog::rowOf(int id) const
{
    // A copy: the model's rows may be re-read (by the refresh timer) while a dialog is open.
    const CatalogRow *row = m_model->item(id);
    return row ? std::optional<CatalogRow>(*row) : std::nullopt;
}

void TfCatalog::insertRow()
{
    takeSectionFromTree();
    const std::optional<CatalogRow> current = rowOf(currentListId());
    // Nothing is added in search mode, or when the list has no current row.
    if (!current || m_searchMode)
        return;
    const QPoint at = centre();
    runReporting([&] {
        // On the root or a section of sections, a new section is added under the current row, with
        // its kind chosen in the dialog. Otherwise an item is added to the current works section
        // or, when an item is current, to that item's section.
        if (current->tip == LineKind::Root || current->tip == LineKind::Sections) {
            int tip = 0;
            QString name;
            if (ShowEditRasdel(this, m_context.db(), 0, at.x(), at.y(), tip, name) != 1)
                return;
            // The model's row is checked against the copy taken before the dialog, since the
            // refresh timer can re-read the model while the dialog is open.
            CatalogCommands::requireSameRow(m_model->item(current->id), *current);
            const int id = m_commands->addSection(current->id, name, tip);
            afterChange(id);
            // A new section is also made current in the tree.
            setCurrentSectionId(id);
            return;
        }
        const std::optional<CatalogRow> parent = rowOf(current->tip == LineKind::Works ? current->id : current->parentD);
        if (!parent)
            return;
        // The dialog edits the price as a count of units, and Money::fromUnits turns that count
        // back into an amount.
        qint64 price = 0;
        QString unit;
        QString name;
        if (ShowEditCatalog(this, m_context.db(), 0, at.x(), at.y(), price, unit, name) != 1)
            return;
        CatalogCommands::requireSameRow(m_model->item(parent->id), *parent);
        afterChange(m_commands->addItem(parent->id, {name, unit, Money::fromUnits(price)}));
    });
}

void TfCatalog::editRow()
{
    takeSectionFromTree();
    const std::optional<CatalogRow> current = rowOf(currentListId());
    // A row whose parentD is 0 is never edited.
    if (!current || current->parentD == 0)
        return;
    const QPoint at = centre();
    const int id = current->id;
    runReporting([&] {
        if (!current->isItem()) {
            int tip = current->tip;
            QString name = current->name;
            if (ShowEditRasdel(this, m_context.db(), 1, at.x(), at.y(), tip, name) == 1) {
                CatalogCommands::requireSameRow(m_model->item(id), *current);
                m_commands->renameSection(id, name);
                afterChange(id);
                setCurrentSectionId(id);
            }
            return;
        }
        // A row without a price opens the dialog at zero units.
        qint64 price = current->price.value_or(Money()).units();
        QString unit = current->edIzm;
        QString name = current->name;
        if (ShowEditCatalog(this, m_context.db(), 1, at.x(), at.y(), price, unit, name) == 1) {
            CatalogCommands::requireSameRow(m_model->item(id), *current);
            m_commands->editItem(id, {name, unit, Money::fromUnits(price)});
            afterChange(id);
        }
    });
}

void TfCatalog::copyRow()
{
    const std::optional<CatalogRow> current = rowOf(currentListId());
    // Only items are copied, and never in search mode.
    if (!current || !current->isItem() || m_searchMode)
        return;
    runReporting([&] { afterChange(m_commands->copyItem(current->id)); });
}

void TfCatalog::deleteRow()
{
    const bool fromTree = m_treeActive;
    const std::optional<CatalogRow> row = rowOf(fromTree ? currentSectionId() : currentListId());
    // The root is never deleted.
    if (!row || row->tip == LineKind::Root)
        return;
    // A section is first made current in the tree, so the user sees what the question is about
    // even when the command came from the list.
    if (!row->isItem())
        setCurrentSectionId(row->id);
    const QPoint at = centre();
    const QString question = row->isItem()
        ? QStringLiteral("Удалить \"") + row->name + QStringLiteral("\"?")
        : QStringLiteral("Раздел \"") + row->name + QStringLiteral("\" будет удален вместе с записями и подразделами. Удалить?");
    if (ShowMess(2, at.x(), at.y(), question, QStringLiteral("Удаление")) != 1)
        return;
    const int id = row->id;
    const bool section = !row->isItem();
    // The row to show afterwards, by the neighbour rule of the view it is taken in: sections in
    // the section tree, items in the list.
    int next = 0;
    if (section) {
        next = m_model->idAt(m_sections->mapToSource(
            TreeNavigation::neighbourOf(m_sections->mapFromSource(m_model->indexOf(id)))));
    } else {
        next = listIdAt(TreeNavigation::neighbourOf(listIndexOf(id)));
    }
    // Updates stay off through the removal and the refilled views; the busy cursor lasts until the
    // method returns.
    BusyCursor busy;
    setUpdatesEnabled(false);
    runReporting([&] {
        CatalogCommands::requireSameRow(m_model->item(id), *row);
        m_commands->remove(id);
        // When the neighbour went with the deleted row, for example a child of a deleted section,
        // or no neighbour existed (0), the row with id 1 is shown.
        if (!m_model->item(next))
            next = 1;
        afterChange(next);
        if (section)
            setCurrentSectionId(next);
    });
    setUpdatesEnabled(true);
}

void TfCatalog::refresh()
{
    // The current section and row are remembered by id before the reload and restored after it. A
    // section that is gone gives way to id 1, and a row that is gone gives way to the list's first
    // row.
    const int section = currentSectionId();
    const int row = currentListId();
    setUpdatesEnabled(false);
    runReporting([this] { m_commands->reload(); });
    m_tree->expandAll();
    if (m_searchMode)
        fillSearchList(m_searchSection);
    else
        m_list->expandAll();
    setCurrentSectionId(m_model->item(section) ? section : 1);
    if (listIndexOf(row).isValid())
        setCurrentListId(row);
    else if (m_list->model()->rowCount() > 0)
        m_list->setCurrentIndex(m_list->model()->index(0, 0));
    setUpdatesEnabled(true);
    updateCommands();
}

// ---- search mode ----------------------------------------------------------------------------

void TfCatalog::fillSearchList(int withinSection)
{
    const int current = currentListId();
    m_searchModel->setRows(m_model->itemsByName(withinSection));
    // The new rows are filtered with the current search text, with refusal off, so an empty result
    // is accepted.
    m_searchModel->applyFilter(m_searchText, m_prefix, false);
    // The cursor stays on the same item when it is still shown; otherwise it goes to the first
    // row.
    if (m_searchModel->rowOf(current) >= 0)
        setCurrentListId(current);
    else if (m_searchModel->rowCount() > 0)
        m_list->setCurrentIndex(m_searchModel->index(0, 0));
}

void TfCatalog::setListModel(QAbstractItemModel *model)
{
    // The old selection model is deleted after the swap, because setModel makes a new one and does
    // not delete the old. The new one is connected to updateCommands as in buildViews.
    QItemSelectionModel *old = m_list->selectionModel();
    m_list->setModel(model);
    delete old;
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfCatalog::updateCommands);
}

void TfCatalog::setSearchMode(bool on)
{
    // The checkable action calls this also when the mode is already as wanted; then only the check
    // state is set right.
    if (on == m_searchMode) {
        updateCommands();
        return;
    }
    BusyCursor busy;
    setUpdatesEnabled(false);
    if (on) {
        m_searchMode = true;
        m_searchText.clear();
        m_searchSection = 0;
        m_searchBox->clear();
        m_searchLabel->setText(QStringLiteral("Поиск по каталогу"));
        m_searchBar->show();
        setListModel(m_searchModel);
        m_list->setRootIsDecorated(false);
        fillSearchList(0);
        if (m_searchModel->rowCount() > 0)
            m_list->setCurrentIndex(m_searchModel->index(0, 0));
    } else {
        // The current item and its parent are read before the model changes back, so the full list
        // and the tree return to the same item.
        const int id = currentListId();
        const CatalogRow *row = m_model->item(id);
        const int parent = row ? row->parentD : 0;
        m_searchMode = false;
        m_searchText.clear();
        m_searchBar->hide();
        setListModel(m_model.get());
        m_list->setRootIsDecorated(true);
        m_list->expandAll();
        setCurrentListId(id);
        setCurrentSectionId(parent);
    }
    setUpdatesEnabled(true);
    m_treeActive = false;
    m_list->setFocus();
    updateCommands();
}

void TfCatalog::applyNameFilter(const QString &text, bool refuseEmpty)
{
    const int remembered = currentListId();
    // A false result from applyFilter means the text was not taken. Typing passes refuseEmpty, so
    // a character that would leave no row beeps, keeps the old text and puts the cursor back.
    if (m_searchModel->applyFilter(text, m_prefix, refuseEmpty)) {
        m_searchText = text;
        if (m_searchModel->rowCount() > 0)
            m_list->setCurrentIndex(m_searchModel->index(0, 0));
    } else {
        QApplication::beep();
        setCurrentListId(remembered);
    }
    // The box always shows the text in effect, which after a refusal is the old one.
    m_searchBox->setText(m_searchText);
    updateCommands();
}

void TfCatalog::typeCharacter(QChar c)
{
    // Typing while the list is empty is ignored. The whole text is lower-cased, so "A" typed after
    // "b" gives "ba".
    if (!m_searchMode || m_searchModel->rowCount() == 0)
        return;
    applyNameFilter((m_searchText + c).toLower(), true);
}

void TfCatalog::dropLastCharacter()
{
    if (m_searchMode)
        applyNameFilter(m_searchText.left(m_searchText.size() - 1), false);
}

void TfCatalog::clearSearch()
{
    if (m_searchMode)
        applyNameFilter(QString(), false);
}

void TfCatalog::setPrefixMode(bool prefix)
{
    // Takes effect with the next change of the search text.
    m_prefix = prefix;
    updateCommands();
}

// ---- drag and drop --------------------------------------------------------------------------

void TfCatalog::dropRow(int id, int targetId, bool onTree)
{
    const CatalogRow *target = m_model->item(targetId);
    if (!target)
        return;
    // result stays Nothing when move does not finish, so a failed move shows no refusal.
    CatalogCommands::MoveResult result = CatalogCommands::MoveResult::Nothing;
    runReporting([&] { result = m_commands->move(id, targetId, onTree); });
    QString refusal;
    switch (result) {
    case CatalogCommands::MoveResult::Moved: {
        afterChange(id);
        // A moved section is also made current in the tree.
        if (!m_model->item(id)->isItem())
            setCurrentSectionId(id);
        return;
    }
    case CatalogCommands::MoveResult::Nothing:
        return;
    case CatalogCommands::MoveResult::OnlyItemsThere:
        refusal = QStringLiteral("Раздел <") + target->name + QStringLiteral("> может содержать только значения.");
        break;
    case CatalogCommands::MoveResult::OnlySectionsThere:
        refusal = QStringLiteral("Раздел <") + target->name + QStringLiteral("> может содержать только разделы.");
        break;
    case CatalogCommands::MoveResult::OnlySubsectionsThere:
        refusal = QStringLiteral("Раздел <") + target->name + QStringLiteral("> может содержать только подразделы.");
        break;
    }
    const QPoint at = centre();
    ShowMess(1, at.x(), at.y(), refusal, QStringLiteral("Ошибка"));
}

bool TfCatalog::dragStarts(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        // A press records the point and the row under it, or 0 for another button or empty space.
        // A drag starts only once the mouse has moved the platform's start distance with the left
        // button still held.
        m_dragStart = press->position().toPoint();
        m_dragId = press->button() == Qt::LeftButton ? listIdAt(m_list->indexAt(m_dragStart)) : 0;
        return false;
    }
    auto *move = static_cast<QMouseEvent *>(event);
    // Rows with id 1 or below are never dragged.
    if (m_dragId <= 1 || !(move->buttons() & Qt::LeftButton)
        || (move->position().toPoint() - m_dragStart).manhattanLength() < QApplication::startDragDistance())
        return false;
    auto *drag = new QDrag(m_list);
    auto *mime = new QMimeData;
    // The row's id travels as decimal text in the program's own format, so drags from elsewhere
    // are ignored.
    mime->setData(DragFormat, QByteArray::number(m_dragId));
    drag->setMimeData(mime);
    // Cleared before exec, so the same press cannot start a second drag.
    m_dragId = 0;
    drag->exec(Qt::MoveAction);
    return true;
}

bool TfCatalog::handleDrop(QObject *viewport, QEvent *event)
{
    auto *drop = static_cast<QDropEvent *>(event);
    // Drags in other formats go on to the view's usual handling.
    if (!drop->mimeData()->hasFormat(DragFormat))
        return false;
    const bool onTree = viewport == m_tree->viewport();
    QTreeView *view = onTree ? m_tree : m_list;
    const QModelIndex target = view->indexAt(drop->position().toPoint());
    if (event->type() == QEvent::DragEnter) {
        // Entering anywhere keeps the drag moves coming; the rows decide while it moves.
        drop->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::DragMove) {
        drop->setDropAction(Qt::MoveAction);
        // A move is accepted only over a row, so the cursor shows where a drop would be refused.
        drop->setAccepted(target.isValid());
        return true;
    }
    drop->acceptProposedAction();
    if (target.isValid()) {
        // On the tree the row is mapped through the filter first. onTree is passed on, so move
        // knows which view took the drop.
        const int targetId = onTree ? m_model->idAt(m_sections->mapToSource(target)) : listIdAt(target);
        dropRow(drop->mimeData()->data(DragFormat).toInt(), targetId, onTree);
    }
    return true;
}

// ---- keys and focus -------------------------------------------------------------------------

bool TfCatalog::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Focus sets m_treeActive, so clicking into a view also switches panes.
    if ((watched == m_tree || watched == m_list) && type == QEvent::FocusIn) {
        m_treeActive = watched == m_tree;
        updateCommands();
    }
    if (watched == m_tree && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return in the tree is taken here and goes to the section.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            goToSection();
            return true;
        }
    }
    if (watched == m_list && type == QEvent::KeyPress && m_searchMode) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Only single printable characters become search text. Control characters below 32, DEL,
        // and keys with Ctrl, Alt or Meta go on to the list and the shortcuts.
        if (!command && typed.size() == 1 && typed.at(0).unicode() >= 32 && typed.at(0) != QChar(0x7F)) {
            typeCharacter(typed.at(0));
            return true;
        }
    }
    // A press always returns false, so the list still moves its cursor; a move returns true only
    // when it started a drag.
    if (watched == m_list->viewport() && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove))
        return dragStarts(event);
    if ((watched == m_list->viewport() || watched == m_tree->viewport())
        && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop))
        return handleDrop(watched, event);
    return QDialog::eventFilter(watched, event);
}

void TfCatalog::print(bool currentSection)
{
    std::optional<int> section;
    const bool fromTree = m_treeActive;
    if (currentSection) {
        // From the section tree its section, shown in the list meanwhile; from the list the
        // current row's own section.
        section = fromTree ? currentSectionId() : currentListId();
        // Called after the section is read, because it moves focus to the list and clears
        // m_treeActive.
        takeSectionFromTree();
    }
    bool prepared = false;
    runReporting([&] {
        BusyCursor busy;
        // The printout is kept in m_printout and shown only when it was built without error.
        m_printout.data() = CatalogPrintout::build(*m_model, section, m_chPrintTree->isChecked());
        prepared = true;
    });
    if (prepared)
        ShowReport(this, m_context, m_printout, ReportKinds::Catalog);
    // Focus goes back to the tree when a section print started there.
    if (currentSection && fromTree) {
        m_treeActive = true;
        m_tree->setFocus();
    }
    updateCommands();
}

void TfCatalog::showSettings()
{
    TfTempDialog host(this);
    host.execWith(m_settings, QStringLiteral("Настройка"), centre(), 40);
}

// ---- spreadsheet import ---------------------------------------------------------------------

void TfCatalog::importFromSpreadsheet()
{
    // Into the tree's section, or into the list's section of works and materials, or into the
    // section of the list's item.
    const CatalogRow *row = m_model->item(m_treeActive ? currentSectionId() : currentListId());
    if (!row || m_searchMode)
        return;
    const std::optional<CatalogRow> section = rowOf(row->isItem() ? row->parentD : row->id);
    // Only a works section takes an import; any other section is refused without a message.
    if (!section || section->tip != LineKind::Works)
        return;
    QList<CatalogRow> loaded;
    // The wizard returns the rows it loaded in loaded, and these go straight into the model.
    if (ShowImportExcel(this, m_context.db(), *section, &loaded) == 1)
        showImported(section->id, loaded);
    // The window manager may hand the focus to the journal when the wizard closes after its
    // message; the user goes on here, and an Esc meant for the catalog must not end the program.
    raise();
    activateWindow();
}

void TfCatalog::showImported(int sectionId, const QList<CatalogRow> &rows)
{
    // The rows as loaded go into the model at once, which costs what the list costs; re-reading
    // the whole catalog costs what the catalog costs and was slower already on an empty one.
    // Nothing else was changed by the import; changes from elsewhere come with the next refresh.
    BusyCursor busy;
    setUpdatesEnabled(false);
    // The loaded rows are added to the model as they are, without re-reading the catalog.
    m_model->insertItems(rows);
    m_tree->expandAll();
    m_list->expandAll();
    setCurrentSectionId(sectionId);
    // The list is put on the section's own row, so the new items show under it.
    setCurrentListId(sectionId);
    setUpdatesEnabled(true);
    updateCommands();
}
