/*
 * The journal's main window: a table of estimates read into JournalModel and shown through
 * JournalProxy's filter, with a vertical toolbar, menus, a sums footer, a filter bar and a
 * settings panel. The constructor builds the commands first, then the menus, toolbar, list and
 * settings panel, each using what the one before it made, and then restores the stored settings.
 * The rows themselves are read on the first show. Commands act on the current row's id, mostly
 * inside runReporting, and re-read the list with refreshListAt, which keeps that id current.
 * updateCommands then enables the commands and refreshes the footer sums from the proxy. Closing
 * stores the settings and may back up the database.
 */
#include "tfmain.h"

#include "common/fonts.h"
#include "common/help.h"
#include "common/icons.h"
#include "common/messages.h"
#include "common/placement.h"
#include "common/settingspanel.h"
#include "common/sparewidth.h"
#include "common/tfabout.h"
#include "common/tfsplash.h"
#include "common/tftempdialog.h"
#include "common/treeviews.h"
#include "app/tfnet.h"
#include "archivecommands.h"
#include "catalog/tfcatalog.h"
#include "catalog/tfsearchinbase.h"
#include "estimate/tfeditsmeta.h"
#include "estimate/tfpresets.h"
#include "filterheader.h"
#include "finance/tfedoplata.h"
#include "finance/tfedrashod.h"
#include "finance/tfoplata.h"
#include "finance/tfrashod.h"
#include "footerbar.h"
#include "journal/journal.h"
#include "reports/journalprintout.h"
#include "reports/tfreporter.h"
#include "journal/journalfilter.h"
#include "journal/journalmodel.h"
#include "tfmovetoserver.h"
#include "reports/tfexportdata.h"
#include "settings/appcontext.h"
#include "settings/settingkeys.h"
#include "storage/replacedestimates.h"
#include "storage/storeerror.h"
#include "tfedittitle.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The help topic opened by F1 and by the help command.
constexpr int HelpTopic = 1;
// Key in the "Main" section for the header's saved state: column order, widths and hidden columns.
const char *const LayoutKey = "ListLayout";
// The smallest window; showCaptions may raise its height, never lower it.
const QSize MinimumSize(640, 340);

} // namespace

TfMain::TfMain(AppContext &context, QWidget *parent)
    : QMainWindow(parent), m_context(context), m_model(new JournalModel(this)), m_proxy(new JournalProxy(this)), m_refreshTimer(new QTimer(this)), m_actions(this)
{
    setObjectName(QStringLiteral("TfMain"));
    setWindowTitle(QStringLiteral("Корвена 2009"));
    setMinimumSize(MinimumSize);
    // The proxy is joined to the model before buildList gives the proxy to the table.
    m_proxy->setJournalModel(m_model);

    // Order matters: the menus and the toolbar look up actions made in buildCommands, the
    // toolbar's print button needs m_printMenu from buildMenus, the settings panel connects to
    // m_header and m_footer from buildList, and restoreSettings sets the boxes the panel made.
    buildCommands();
    buildMenus();
    buildToolBar();
    buildList();
    buildSettingsPanel();
    restoreSettings();

    m_refreshTimer->setObjectName(QStringLiteral("tmRefresh"));
    // The timer is started only by openList, after the first show.
    connect(m_refreshTimer, &QTimer::timeout, this, &TfMain::onRefreshTimer);
    // Called directly: setChecked in restoreSettings emits toggled only when a box changes, so a
    // task stored as off would otherwise leave its column and commands shown.
    refreshWorks();
    updateCommands();
}

TfMain::~TfMain() = default;

// ---- commands and menus ---------------------------------------------------------------------

void TfMain::buildCommands()
{
    QAction *create = m_actions.add("actCreate", QStringLiteral("Создать"), Qt::Key_Insert);
    create->setToolTip(QStringLiteral("Создать новую смету"));
    create->setStatusTip(create->toolTip());
    create->setIcon(Icons::get(QStringLiteral("document-new"), QStyle::SP_FileIcon));
    connect(create, &QAction::triggered, this, &TfMain::createEstimate);

    QAction *fromPreset =
        m_actions.add("actCreateFromPreset", QStringLiteral("Создать по шаблону"), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    fromPreset->setIcon(Icons::get(QStringLiteral("document-new-from-template"), QStyle::SP_FileIcon));
    connect(fromPreset, &QAction::triggered, this, &TfMain::createFromPreset);
    QAction *copy = m_actions.add("actCopy", QStringLiteral("Копир."), QKeySequence(Qt::CTRL | Qt::Key_D));
    copy->setIcon(Icons::get(QStringLiteral("edit-copy"), QStyle::SP_FileIcon));
    connect(copy, &QAction::triggered, this, &TfMain::copyEstimate);
    QAction *open = m_actions.add("actOpen", QStringLiteral("Открыть"), Qt::Key_F9);
    open->setIcon(Icons::get(QStringLiteral("document-open"), QStyle::SP_DialogOpenButton));
    connect(open, &QAction::triggered, this, &TfMain::openEstimate);
    QAction *remove = m_actions.add("actDelete", QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    remove->setIcon(Icons::get(QStringLiteral("edit-delete"), QStyle::SP_TrashIcon));
    connect(remove, &QAction::triggered, this, &TfMain::deleteEstimate);
    QAction *properties = m_actions.add("actProperties", QStringLiteral("Свойства сметы"), QKeySequence(Qt::CTRL | Qt::Key_F9));
    properties->setIcon(Icons::get(QStringLiteral("document-properties"), QStyle::SP_FileDialogInfoView));
    connect(properties, &QAction::triggered, this, &TfMain::editProperties);
    QAction *refresh = m_actions.add("actRefresh", QStringLiteral("Обновить"), Qt::Key_F5);
    refresh->setIcon(Icons::get(QStringLiteral("view-refresh"), QStyle::SP_BrowserReload));
    connect(refresh, &QAction::triggered, this, &TfMain::refreshList);
    // The export dialog is placed at the window's centre and works on the table itself.
    connect(m_actions.add("actExport", QStringLiteral("Экспорт журнала.."), QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, [this] {
                const QPoint at = centre();
                ExportGrid(this, m_context.ini(), QStringLiteral("Список смет"), *m_list, at.x(), at.y());
            });
    QAction *close = m_actions.add("actClose", QStringLiteral("Закрыть"), Qt::Key_Escape);
    close->setIcon(Icons::get(QStringLiteral("application-exit"), QStyle::SP_DialogCloseButton));
    connect(close, &QAction::triggered, this, &QWidget::close);

    QAction *print = m_actions.add("actPrint", QStringLiteral("Печать"));
    print->setIcon(Icons::get(QStringLiteral("document-print"), QStyle::SP_FileIcon));
    // The toolbar's "Печать" drops down the journal's printouts.
    connect(print, &QAction::triggered, this, [this] {
        if (auto *button = findChild<QToolButton *>(QStringLiteral("btnPrint")))
            button->showMenu();
    });
    // Printing the estimate or its cost calculation opens the editor on the current estimate, in
    // mode 2 or mode 3 respectively.
    connect(m_actions.add("actPrintSmeta", QStringLiteral("Смета"), QKeySequence(Qt::CTRL | Qt::Key_1)),
            &QAction::triggered, this, [this] { printEstimate(2); });
    connect(m_actions.add("actPrintRaschet", QStringLiteral("Расчет стоимости"), QKeySequence(Qt::CTRL | Qt::Key_2)),
            &QAction::triggered, this, [this] { printEstimate(3); });
    connect(m_actions.add("actPrintOplata", QStringLiteral("Оплата"), QKeySequence(Qt::CTRL | Qt::Key_3)),
            &QAction::triggered, this, [this] {
                // With no current row (id 0) these printouts do nothing.
                if (const int id = currentId())
                    ShowPayments(this, m_context, 2, id);
            });
    connect(m_actions.add("actPrintRashod", QStringLiteral("Расходы"), QKeySequence(Qt::CTRL | Qt::Key_4)),
            &QAction::triggered, this, [this] {
                if (const int id = currentId())
                    ShowExpenses(this, m_context, 2, id);
            });
    // Paired with printoutCaptions by position; the loop's count of 4 must match both arrays.
    const std::pair<const char *, int> printouts[] = {{"actPrintJournal", JournalPrintout::Journal},
                                                      {"actPrintRBrigada", JournalPrintout::ByBrigade},
                                                      {"actPrintRCustomer", JournalPrintout::ByCustomer},
                                                      {"actPrintOplataRashod", JournalPrintout::PaymentsAndExpenses}};
    const QString printoutCaptions[] = {QStringLiteral("Журнал смет"), QStringLiteral("Реестр по бригадам"),
                                        QStringLiteral("Реестр по заказчикам"), QStringLiteral("Оплата и расходы")};
    for (int i = 0; i < 4; ++i) {
        const int kind = printouts[i].second;
        // kind is captured by value, so each action prints its own journal printout.
        connect(m_actions.add(printouts[i].first, printoutCaptions[i]), &QAction::triggered, this,
                [this, kind] { printJournal(kind); });
    }

    QAction *catalog = m_actions.add("actCatalog", QStringLiteral("Каталог"), QKeySequence(Qt::CTRL | Qt::Key_L));
    catalog->setIcon(Icons::get(QStringLiteral("view-list-tree"), QStyle::SP_DirIcon));
    // When no catalog window exists the command does nothing.
    connect(catalog, &QAction::triggered, this, [] {
        if (TfCatalog *window = TfCatalog::current())
            window->showForBrowsing();
    });
    // The payments' sums are re-read after the payments window in every case; the rest only after
    // a change.
    QAction *payments = m_actions.add("actPayments", QStringLiteral("Оплаты"), QKeySequence(Qt::CTRL | Qt::Key_O));
    payments->setIcon(Icons::get(QStringLiteral("wallet-open"), QStyle::SP_DialogApplyButton));
    connect(payments, &QAction::triggered, this, [this] {
        if (const int id = currentId()) {
            ShowPayments(this, m_context, 1, id);
            refreshListAt(id);
        }
    });
    connect(m_actions.add("actNewPayment", QStringLiteral("Новая оплата"), QKeySequence(Qt::ALT | Qt::Key_O)),
            &QAction::triggered, this, [this] {
                // un only receives EditPayment's out-value; nothing here reads it.
                // m_replacementsSeen is the count taken when the list was last read.
                int un = 0;
                const QPoint at = centre();
                // The list is read again also after a refusal: the estimate may be gone or replaced.
                if (const int id = currentId()) {
                    EditPayment(this, m_context.db(), 0, at.x(), at.y(), un, id, m_replacementsSeen);
                    refreshListAt(id);
                }
            });
    QAction *expenses = m_actions.add("actExpenses", QStringLiteral("Расходы"), QKeySequence(Qt::CTRL | Qt::Key_R));
    expenses->setIcon(Icons::get(QStringLiteral("wallet-closed"), QStyle::SP_DialogResetButton));
    connect(expenses, &QAction::triggered, this, [this] {
        if (const int id = currentId(); id && ShowExpenses(this, m_context, 1, id) == 1)
            refreshListAt(id);
    });
    connect(m_actions.add("actNewExpense", QStringLiteral("Новый расход"), QKeySequence(Qt::ALT | Qt::Key_R)),
            &QAction::triggered, this, [this] {
                int un = 0;
                const QPoint at = centre();
                if (const int id = currentId()) {
                    EditExpense(this, m_context.db(), 0, at.x(), at.y(), un, id, m_replacementsSeen);
                    refreshListAt(id);
                }
            });
    QAction *search = m_actions.add("actSearch", QStringLiteral("Поиск в сметах"), QKeySequence(Qt::CTRL | Qt::Key_F));
    search->setIcon(Icons::get(QStringLiteral("edit-find"), QStyle::SP_FileDialogContentsView));
    connect(search, &QAction::triggered, this, [this] {
        // The editor opened from a search shows payments and expenses as the task boxes set them.
        TfEditSmeta::Options editor;
        editor.paymentsVisible = paymentTask();
        editor.expensesVisible = expenseTask();
        const QPoint at = centre();
        ShowSearchInBase(this, m_context, at.x(), at.y(), QString(), editor);
    });

    QAction *settings = m_actions.add("actSettings", QStringLiteral("Настройка"), QKeySequence(Qt::CTRL | Qt::Key_N));
    settings->setIcon(Icons::get(QStringLiteral("configure"), QStyle::SP_FileDialogDetailedView));
    connect(settings, &QAction::triggered, this, &TfMain::showSettings);
    QAction *network = m_actions.add("actNetwork", QStringLiteral("Параметры работы в сети"));
    connect(network, &QAction::triggered, this, [this] {
        const RunSettings &run = m_context.run();
        // The network dialog gets the database folder, the refresh flags of the running program
        // and the server settings read from the ini file.
        ShowNetSettings(this, m_context.ini(), NetSettings{m_context.folders().databaseDir, run.refreshOn,
                                                           run.periodRefresh, ServerSettings::read(m_context.ini())});
    });
    QAction *moveToServer = m_actions.add("actMoveToServer", QStringLiteral("Перенести базу на сервер"));
    connect(moveToServer, &QAction::triggered, this, [this] {
        // After a successful move the window closes, which runs closeEvent: settings are stored
        // and the backup on exit may follow.
        if (MoveDatabaseToServer(this, m_context))
            this->close();
    });
    // Each archive command receives this window and the context; the function pointer is captured
    // by value in the slot.
    const auto archiveCommand = [this](const char *name, const QString &caption, const QKeySequence &key,
                                       void (*command)(TfMain &, AppContext &)) {
        connect(m_actions.add(name, caption, key), &QAction::triggered, this, [this, command] { command(*this, m_context); });
    };
    archiveCommand("actBackup", QStringLiteral("Резервная копия базы данных"), QKeySequence(Qt::CTRL | Qt::Key_S),
                   ArchiveCommands::backup);
    archiveCommand("actRestore", QStringLiteral("Восстановить базу данных"), {}, ArchiveCommands::restore);
    archiveCommand("actLoadOld", QStringLiteral("Загрузить базу данных 'Корвена 2006'"), {}, ArchiveCommands::loadOlder);
    archiveCommand("actExportCatalog", QStringLiteral("Выгрузить справочники"), {}, ArchiveCommands::exportCatalog);
    archiveCommand("actImportCatalog", QStringLiteral("Загрузить справочники"), {}, ArchiveCommands::importCatalog);

    QAction *help = m_actions.add("actHelp", QStringLiteral("Вызвать справку"), Qt::Key_F1);
    help->setIcon(Icons::get(QStringLiteral("help-contents"), QStyle::SP_DialogHelpButton));
    connect(help, &QAction::triggered, this, [] { Help::showTopic(HelpTopic); });
    QAction *about = m_actions.add("actAbout", QStringLiteral("О программе.."));
    connect(about, &QAction::triggered, this, [this] { TfAbout::showModal(this); });
}

void TfMain::buildMenus()
{
    // Read through a const reference, so every lookup with operator[] uses the const overload.
    const CommandSet &act = m_actions;

    QMenu *actions = menuBar()->addMenu(QStringLiteral("Действия"));
    actions->addActions({act["actCreate"], act["actCreateFromPreset"], act["actCopy"], act["actOpen"],
                         act["actDelete"], act["actProperties"]});
    actions->addSeparator();
    actions->addActions({act["actRefresh"], act["actExport"]});
    actions->addSeparator();
    actions->addAction(act["actClose"]);

    // Kept as a member: the toolbar's print button drops it down and updateCommands enables it.
    m_printMenu = menuBar()->addMenu(QStringLiteral("Печать"));
    m_printMenu->setObjectName(QStringLiteral("mnuPrint"));
    m_printMenu->addActions({act["actPrintSmeta"], act["actPrintRaschet"], act["actPrintOplata"], act["actPrintRashod"]});
    m_printMenu->addSeparator();
    m_printMenu->addActions({act["actPrintJournal"], act["actPrintRBrigada"], act["actPrintRCustomer"],
                             act["actPrintOplataRashod"]});

    QMenu *tasks = menuBar()->addMenu(QStringLiteral("Задачи"));
    tasks->addAction(act["actCatalog"]);
    tasks->addSeparator();
    // The two submenus are kept so that refreshWorks can hide them and updateCommands can disable
    // them along with their actions.
    m_paymentsMenu = tasks->addMenu(QStringLiteral("Оплаты"));
    m_paymentsMenu->setObjectName(QStringLiteral("mnuPayments"));
    m_paymentsMenu->addActions({act["actPayments"], act["actNewPayment"]});
    m_expensesMenu = tasks->addMenu(QStringLiteral("Расходы"));
    m_expensesMenu->setObjectName(QStringLiteral("mnuExpenses"));
    m_expensesMenu->addActions({act["actExpenses"], act["actNewExpense"]});
    tasks->addSeparator();
    tasks->addAction(act["actSearch"]);

    QMenu *service = menuBar()->addMenu(QStringLiteral("Сервис"));
    service->addActions({act["actSettings"], act["actNetwork"], act["actMoveToServer"]});
    service->addSeparator();
    service->addActions({act["actBackup"], act["actRestore"]});
    service->addSeparator();
    service->addAction(act["actLoadOld"]);
    QMenu *exchange = service->addMenu(QStringLiteral("Обмен данных"));
    exchange->setObjectName(QStringLiteral("mnuExchange"));
    exchange->addActions({act["actExportCatalog"], act["actImportCatalog"]});

    QMenu *help = menuBar()->addMenu(QStringLiteral("Помощь"));
    help->addAction(act["actHelp"]);
    help->addSeparator();
    help->addAction(act["actAbout"]);
}

void TfMain::buildToolBar()
{
    const CommandSet &act = m_actions;
    m_toolBar = new QToolBar(QStringLiteral("Команды"), this);
    m_toolBar->setObjectName(QStringLiteral("barMain"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setOrientation(Qt::Vertical);
    m_toolBar->setIconSize(QSize(32, 32));
    // Stops the right-click menu that would let the user hide the toolbar.
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    // Compact, so that all buttons, "Закрыть" last, fit the window's smallest height.
    m_toolBar->layout()->setSpacing(0);
    m_toolBar->layout()->setContentsMargins(1, 1, 1, 1);
    addToolBar(Qt::LeftToolBarArea, m_toolBar);

    m_toolBar->addAction(act["actCreate"]);
    m_toolBar->addAction(act["actOpen"]);
    m_toolBar->addAction(act["actDelete"]);
    auto *print = new QToolButton(m_toolBar);
    print->setObjectName(QStringLiteral("btnPrint"));
    // The default action gives the button its caption, icon and enabled state; InstantPopup shows
    // m_printMenu on any click.
    print->setDefaultAction(act["actPrint"]);
    print->setMenu(m_printMenu);
    print->setPopupMode(QToolButton::InstantPopup);
    // Like the bar's other buttons it takes no focus: the list holds it from the start.
    print->setFocusPolicy(Qt::NoFocus);
    // A button added as a widget follows the bar's captions like the others.
    connect(m_toolBar, &QToolBar::toolButtonStyleChanged, print, &QToolButton::setToolButtonStyle);
    // Added as a widget, so that the toolbar shows this button and not a plain action button.
    m_toolBar->addWidget(print);
    m_toolBar->addAction(act["actCatalog"]);
    m_toolBar->addAction(act["actPayments"]);
    m_toolBar->addAction(act["actExpenses"]);
    auto *spacer = new QWidget(m_toolBar);
    // The expanding spacer pushes "Закрыть" to the bottom of the bar.
    spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_toolBar->addWidget(spacer);
    m_toolBar->addAction(act["actClose"]);
}

void TfMain::buildList()
{
    auto *container = new QWidget(this);
    m_list = new QTableView(container);
    m_list->setObjectName(QStringLiteral("grList"));
    m_header = new FilterHeader(m_list);
    m_header->setObjectName(QStringLiteral("grListHeader"));
    // The filter header replaces the default one before the model is set, so it receives the
    // proxy's columns from the view.
    m_list->setHorizontalHeader(m_header);
    m_list->setModel(m_proxy);
    setUpRowList(m_list);

    QSet<int> filterable;
    for (int column = 0; column < JournalModel::ColumnCount; ++column) {
        if (JournalFilter::isFilterable(column))
            filterable.insert(column);
    }
    m_header->setFilterableColumns(filterable);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    // No stretched last section: the spare width is shared out by SpareWidth instead.
    m_header->setStretchLastSection(false);
    m_list->setColumnHidden(JournalModel::ColId, true);
    m_list->setColumnHidden(JournalModel::ColSkidka, true);
    // The first widths, each at least as wide as its caption beside the filter button.
    const std::pair<int, int> widths[] = {
        {JournalModel::ColDate, 70},     {JournalModel::ColNn, 45},        {JournalModel::ColCustomer, 150},
        {JournalModel::ColObject, 160},  {JournalModel::ColWork, 140},     {JournalModel::ColSumSmeta, 90},
        {JournalModel::ColBrigade, 110}, {JournalModel::ColRashod, 80},    {JournalModel::ColOplata, 80},
        {JournalModel::ColContractor, 130}};
    for (const auto &[column, width] : widths)
        m_list->setColumnWidth(column, std::max(width, m_header->sectionSizeHint(column)));
    // A wider window widens the text columns, not the numbers.
    m_spareWidth = new SpareWidth(m_list, {JournalModel::ColCustomer, JournalModel::ColObject, JournalModel::ColWork,
                                           JournalModel::ColBrigade, JournalModel::ColContractor});

    connect(m_header, &FilterHeader::filterButtonClicked, this, &TfMain::showFilterMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showColumnChooser(m_header->mapToGlobal(pos)); });
    // A double-click goes through the Open action, so with no current row (the action disabled) it
    // does nothing.
    connect(m_list, &QTableView::doubleClicked, this, [this] {
        QAction *open = m_actions["actOpen"];
        if (open->isEnabled())
            open->trigger();
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const CommandSet &act = m_actions;
        QMenu menu(this);
        // The same actions as the menus, so the entries are enabled and hidden exactly as there.
        menu.addActions({act["actCreate"], act["actCreateFromPreset"], act["actCopy"], act["actOpen"], act["actDelete"]});
        menu.addSeparator();
        menu.addActions({act["actPayments"], act["actExpenses"]});
        menu.addSeparator();
        menu.addAction(act["actExport"]);
        menu.exec(m_list->viewport()->mapToGlobal(pos));
    });
    // The commands follow the current row and every reset of the proxy, such as a re-read or a
    // change of filter.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfMain::updateCommands);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &TfMain::updateCommands);

    m_footer = new FooterBar(m_header, container);
    // The footer and the filter bar start hidden; restoreSettings and updateFilterViews show them
    // as needed.
    m_footer->hide();

    m_filterBar = new QWidget(container);
    m_filterBar->setObjectName(QStringLiteral("pFilter"));
    m_filterLabel = new QLabel(m_filterBar);
    m_filterLabel->setObjectName(QStringLiteral("lblFilter"));
    m_filterLabel->setTextFormat(Qt::PlainText);  // the filter holds what the user typed
    auto *clearFilter = new QToolButton(m_filterBar);
    clearFilter->setObjectName(QStringLiteral("btnClearFilter"));
    clearFilter->setIcon(Icons::get(QStringLiteral("edit-clear"), QStyle::SP_LineEditClearButton));
    clearFilter->setToolTip(QStringLiteral("Снять фильтр"));
    clearFilter->setAutoRaise(true);
    // An empty JournalFilter clears the conditions of every column at once.
    connect(clearFilter, &QToolButton::clicked, this, [this] { applyFilter(JournalFilter()); });
    auto *filterLayout = new QHBoxLayout(m_filterBar);
    filterLayout->setContentsMargins(4, 2, 4, 2);
    filterLayout->addWidget(clearFilter);
    filterLayout->addWidget(m_filterLabel, 1);
    m_filterBar->hide();

    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The list takes all the height the footer and the filter bar leave below it.
    layout->addWidget(m_list, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_filterBar);
    setCentralWidget(container);
}

void TfMain::buildSettingsPanel()
{
    m_settings = new SettingsPanel(this);
    QWidget *table = m_settings->addPage("tsTable", QStringLiteral("Таблица"));
    m_chFiltering = m_settings->addCheckBox(table, "chFiltering", QStringLiteral("Фильтрация"));
    m_chListFields = m_settings->addCheckBox(table, "chListFields", QStringLiteral("Настройка списка полей"));
    m_chItogo = m_settings->addCheckBox(table, "chItogo", QStringLiteral("Панель \"Итого\""));
    QPushButton *font = m_settings->addButton(table, "btnFont", QStringLiteral("Шрифт"));
    QWidget *tasks = m_settings->addPage("tsTasks", QStringLiteral("Задачи"));
    m_chOplata = m_settings->addCheckBox(tasks, "chOplata", QStringLiteral("Учет оплат по смете"));
    m_chRashod = m_settings->addCheckBox(tasks, "chRashod", QStringLiteral("Учет расходов по смете"));
    QWidget *more = m_settings->addPage("tsMore", QStringLiteral("Дополнительно"));
    m_chShowCaptions = m_settings->addCheckBox(more, "chShowCaptions", QStringLiteral("Надписи под кнопками"));
    m_chSaveDB = m_settings->addCheckBox(more, "chSaveDB", QStringLiteral("Резервное копирование при выходе из программы"));
    // Ends building the panel.
    m_settings->finish(380, 190);

    // These toggles take effect at once, not only when the settings are stored.
    connect(m_chFiltering, &QCheckBox::toggled, m_header, &FilterHeader::setFilterButtonsShown);
    connect(m_chItogo, &QCheckBox::toggled, m_footer, &QWidget::setVisible);
    // Switching a task on or off shows or hides its column, menus and commands.
    connect(m_chOplata, &QCheckBox::toggled, this, &TfMain::refreshWorks);
    connect(m_chRashod, &QCheckBox::toggled, this, &TfMain::refreshWorks);
    connect(m_chShowCaptions, &QCheckBox::toggled, this, [this](bool on) {
        showCaptions(on);
    });
    connect(font, &QPushButton::clicked, this, &TfMain::chooseFont);
}

QWidget *TfMain::settingsPanel() const
{
    return m_settings;
}

// ---- stored settings ------------------------------------------------------------------------

void TfMain::restoreSettings()
{
    IniFile &ini = m_context.ini();
    m_chFiltering->setChecked(ini.read(Settings::MainFiltering));
    m_chListFields->setChecked(ini.read(Settings::MainListFields));
    m_chItogo->setChecked(ini.read(Settings::MainItogo));
    m_chOplata->setChecked(ini.read(Settings::MainOplata));
    m_chRashod->setChecked(ini.read(Settings::MainRashod));
    m_chShowCaptions->setChecked(ini.read(Settings::MainShowCaptions));
    m_chSaveDB->setChecked(ini.read(Settings::MainSaveDB));
    // The initial states take effect as well as the stored ones.
    m_header->setFilterButtonsShown(m_chFiltering->isChecked());
    m_footer->setVisible(m_chItogo->isChecked());
    showCaptions(m_chShowCaptions->isChecked());

    // The font is set before fitRowsToFont, so the row height matches it.
    Fonts::restore(m_list, ini.read(Settings::MainListFont));
    fitRowsToFont(m_list);
    const QByteArray layout = ini.readBytes("Main", LayoutKey);
    // Nothing stored (a first run) keeps the widths set in buildList.
    if (!layout.isEmpty())
        m_header->restoreState(layout);
    // Hidden again after restoreState, which brings back the stored hidden columns.
    m_list->setColumnHidden(JournalModel::ColId, true);
    // Without a stored placement the window takes firstSize, kept within the screen.
    if (!Placement::restore(this, ini, "Main"))
        Placement::resizeWithinScreen(this, firstSize());
    // Run last, when the widths and the window size are final.
    m_spareWidth->fit();
}

void TfMain::showCaptions(bool on)
{
    m_toolBar->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // The window is never lower than its buttons: "Закрыть" at the bottom stays in reach.
    const int needed = menuBar()->sizeHint().height() + m_toolBar->sizeHint().height() + 4;
    setMinimumHeight(std::max(MinimumSize.height(), needed));
}

QSize TfMain::firstSize() const
{
    // Wide enough for every column without a horizontal scroll bar.
    int columns = 0;
    // Only the visible columns count; with a task switched off its column adds nothing.
    for (int column = 0; column < JournalModel::ColumnCount; ++column) {
        if (!m_list->isColumnHidden(column))
            columns += m_list->columnWidth(column);
    }
    const int width = columns + m_toolBar->sizeHint().width() + m_list->verticalScrollBar()->sizeHint().width()
        + 2 * m_list->frameWidth() + 24;
    // The height is a fixed 620; the caller fits the whole size within the screen.
    return {width, 620};
}

void TfMain::storeSettings()
{
    IniFile &ini = m_context.ini();
    // The header's state is saved between takeBack and fit, so the width SpareWidth added to the
    // text columns is not stored as part of them, and the window keeps its look afterwards.
    m_spareWidth->takeBack();
    ini.writeBytes("Main", LayoutKey, m_header->saveState());
    m_spareWidth->fit();
    Placement::store(this, ini, "Main");
    ini.write(Settings::MainFiltering, m_chFiltering->isChecked());
    ini.write(Settings::MainListFields, m_chListFields->isChecked());
    ini.write(Settings::MainItogo, m_chItogo->isChecked());
    ini.write(Settings::MainOplata, m_chOplata->isChecked());
    ini.write(Settings::MainRashod, m_chRashod->isChecked());
    ini.write(Settings::MainShowCaptions, m_chShowCaptions->isChecked());
    ini.write(Settings::MainSaveDB, m_chSaveDB->isChecked());
    // The font is stored as QFont's string form, which Fonts::restore reads back at the next
    // start.
    ini.write(Settings::MainListFont, m_list->font().toString());
}

// ---- start and exit -------------------------------------------------------------------------

void TfMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_listOpened makes the first show the only one that reads the list and starts the timer;
    // showing the window again does not.
    if (!m_listOpened) {
        m_listOpened = true;
        openList();
    }
}

void TfMain::readList()
{
    // The count first: a restore between the two reads refuses a new payment needlessly, never
    // lets one go to an estimate the list did not show.
    m_replacementsSeen = ReplacedEstimates::count(m_context.db());
    m_model->setRows(Journal::load(m_context.db()));
}

void TfMain::openList()
{
    runReporting([this] {
        readList();
        // On opening, the last row of the proxy becomes current.
        if (m_proxy->rowCount() > 0)
            setCurrentId(m_proxy->idAt(m_proxy->rowCount() - 1));
    });
    refreshWorks();
    updateCommands();
    const RunSettings &run = m_context.run();
    // A period of 0 seconds means a timer that never fires.
    if (run.refreshOn && run.periodRefresh > 0) {
        // The period is in seconds: 30, for instance, gives 30000 ms.
        m_refreshTimer->setInterval(run.periodRefresh * 1000);
        m_refreshTimer->start();
    }
}

void TfMain::closeEvent(QCloseEvent *event)
{
    // Stopped first, so no timed refresh runs during the steps of closing, such as the backup's
    // dialog.
    m_refreshTimer->stop();
    // Closing the journal ends the program: the catalog window goes with it, its settings kept.
    if (TfCatalog *catalog = TfCatalog::current())
        catalog->close();
    Help::closeWindow();
    try {
        // A failure to store settings is reported, but closing and the backup go on.
        storeSettings();
    } catch (const StoreError &error) {
        showError(error.fullText());
    }
    if (m_chSaveDB->isChecked())
        ArchiveCommands::backupOnExit(*this, m_context);
    // The close is accepted in every case, also when the backup was cancelled.
    event->accept();
}

// ---- the list -------------------------------------------------------------------------------

int TfMain::currentId() const
{
    const QModelIndex current = m_list->currentIndex();
    // 0 stands for no current row; every command that reads it treats 0 as nothing to act on.
    return current.isValid() ? m_proxy->idAt(current.row()) : 0;
}

void TfMain::setCurrentId(int id)
{
    // An id not in the proxy (0, deleted, or filtered out) falls back to the first row; with no
    // rows nothing is selected, and only the commands are updated.
    int row = m_proxy->rowOfId(id);
    if (row < 0)
        row = 0;
    if (row < m_proxy->rowCount()) {
        m_list->setCurrentIndex(m_proxy->index(row, JournalModel::ColDate));
        m_list->selectRow(row);
        m_list->scrollTo(m_proxy->index(row, JournalModel::ColDate));
    }
    updateCommands();
}

void TfMain::refreshList()
{
    refreshListAt(currentId());
}

void TfMain::refreshListAt(int id)
{
    // Updates are held off so that the re-read and the re-selection show as one change.
    setUpdatesEnabled(false);
    runReporting([this, id] {
        readList();
        setCurrentId(id);
    });
    updateCommands();
    setUpdatesEnabled(true);
}

void TfMain::onRefreshTimer()
{
    // Stopped while the list is read, so the timer cannot fire again inside the refresh, for
    // instance while a message box runs its own event loop. Restarting makes the full period count
    // from the end of the refresh.
    m_refreshTimer->stop();
    refreshList();
    m_refreshTimer->start();
}

QPoint TfMain::centre() const
{
    return Placement::centreOf(this);
}

// ---- estimate commands ----------------------------------------------------------------------

void TfMain::createEstimate()
{
    runReporting([this] {
        int key = 0;
        const QPoint at = centre();
        // A header dialog that was not saved (result 2) creates nothing, so neither the editor nor
        // a re-read follows.
        if (ShowEditTitle(this, m_context.db(), 0, at.x(), at.y(), key, m_context.run().valutaDefault) != 1)
            return;
        openEditor(0, key);
        // The list is re-read with the new estimate current.
        refreshListAt(key);
    });
}

void TfMain::createFromPreset()
{
    runReporting([this] {
        const QPoint at = centre();
        Preset preset;
        if (ShowPresets(this, m_context.db(), at.x(), at.y(), preset) != 1)
            return;
        int key = 0;
        // No estimate to copy (0); the content comes from the chosen preset.
        if (ShowEditTitle(this, m_context.db(), 0, at.x(), at.y(), key, m_context.run().valutaDefault,
                          NewEstimateSource{0, preset}) != 1)
            return;
        openEditor(0, key);
        refreshListAt(key);
    });
}

void TfMain::copyEstimate()
{
    const int source = currentId();
    if (source == 0)
        return;
    runReporting([this, source] {
        int key = 0;
        // Placed beside the window's centre rather than on it.
        const QPoint at = Placement::besideCentreOf(this);
        // The current estimate supplies the new one's content, with no preset.
        if (ShowEditTitle(this, m_context.db(), 0, at.x(), at.y(), key, m_context.run().valutaDefault,
                          NewEstimateSource{source, {}}) != 1)
            return;
        openEditor(0, key);
        refreshListAt(key);
    });
}

void TfMain::openEstimate()
{
    const int id = currentId();
    if (id == 0)
        return;
    openEditor(1, id);
    // Re-read after the editor closes, so the row shows what was saved, with the same estimate
    // current.
    refreshListAt(id);
}

void TfMain::openEditor(int mode, int smetaId)
{
    TfEditSmeta::Options options;
    options.mode = mode;
    options.smetaId = smetaId;
    options.paymentsVisible = paymentTask();
    options.expensesVisible = expenseTask();
    // The editor shows payments and expenses as the task boxes set them.
    ShowEditSmeta(this, m_context, options);
}

// ---- printing -------------------------------------------------------------------------------

void TfMain::printEstimate(int mode)
{
    const int id = currentId();
    if (id != 0)
        openEditor(mode, id);
}

void TfMain::printJournal(int kind)
{
    // The estimates the list shows, its filter applied; the paper orders them itself.
    QList<int> shown;
    // Ids in the proxy's order, so only rows that pass the filter are printed.
    shown.reserve(m_proxy->rowCount());
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        shown.append(m_proxy->idAt(row));
    const int current = currentId();
    auto report = m_printouts.find(kind);
    // One ReportObject per kind, made on first use and kept in m_printouts for later printouts of
    // that kind.
    if (report == m_printouts.end())
        report = m_printouts.emplace(kind, ReportObject::ofKind(kind)).first;
    bool prepared = false;
    // Runs at once, so capturing by reference is fine; prepared stays false when build does not
    // finish, and then no report window opens.
    runReporting([&] {
        BusyCursor busy;
        // The filter's text goes with the data, so the printout can state which estimates it
        // covers.
        report->second.data() = JournalPrintout::build(m_context.db(), kind, shown, filterText());
        prepared = true;
    });
    if (prepared)
        ShowReport(this, m_context, report->second, kind);
    // The estimate that was current before printing is made current again.
    setCurrentId(current);
}

void TfMain::editProperties()
{
    const int id = currentId();
    if (id == 0)
        return;
    runReporting([this, id] {
        // A copy of the id, because ShowEditTitle takes key by reference; in mode 1 it leaves it
        // unchanged.
        int key = id;
        const QPoint at = centre();
        if (ShowEditTitle(this, m_context.db(), 1, at.x(), at.y(), key, m_context.run().valutaDefault) == 1)
            refreshListAt(id);
    });
}

void TfMain::deleteEstimate()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    // What the user chose, kept as shown: the list may be read again while the question is open.
    const JournalRow shown = m_proxy->rowAt(current.row());
    const QPoint at = centre();
    if (ShowMess(2, at.x(), at.y(), QStringLiteral("Вы действительно хотите удалить смету?"),
                 QStringLiteral("Удаление")) != 1)
        return;
    // The row is read again after the question.
    const int row = m_list->currentIndex().row();
    const int lastRow = m_proxy->rowCount() - 1;
    // The row below becomes current, or the row above when the last one goes. With 5 rows,
    // deleting row 4 selects row 3, and deleting row 2 selects the estimate of row 3. With one row
    // nextRow is -1, nextId 0, and setCurrentId falls back to the first row.
    const int nextRow = row == lastRow ? row - 1 : row + 1;
    const int nextId = nextRow >= 0 ? m_proxy->idAt(nextRow) : 0;
    try {
        // The row kept before the question is what gets deleted.
        Journal::deleteEstimate(m_context.db(), shown);
    } catch (const StoreError &error) {
        showError(error.fullText());
        return;
    }
    refreshListAt(nextId);
}

// ---- enabling and tasks ---------------------------------------------------------------------

bool TfMain::paymentTask() const
{
    return m_chOplata->isChecked();
}

bool TfMain::expenseTask() const
{
    return m_chRashod->isChecked();
}

void TfMain::updateCommands()
{
    // Both a row and a current index are needed, since the commands act on the current estimate.
    const bool hasRows = m_proxy->rowCount() > 0 && m_list->currentIndex().isValid();
    const auto enable = [this](const char *name, bool on) { m_actions.enable(name, on); };
    for (const char *name : {"actOpen", "actCopy", "actDelete", "actProperties", "actExport", "actPrint",
                             "actPrintSmeta", "actPrintRaschet", "actPrintJournal", "actPrintRBrigada",
                             "actPrintRCustomer"})
        enable(name, hasRows);
    m_printMenu->setEnabled(hasRows);
    // Payment commands also need the payment task switched on; the expense ones below follow the
    // expense task in the same way.
    m_paymentsMenu->setEnabled(hasRows && paymentTask());
    for (const char *name : {"actPayments", "actNewPayment", "actPrintOplata"})
        enable(name, hasRows && paymentTask());
    m_expensesMenu->setEnabled(hasRows && expenseTask());
    for (const char *name : {"actExpenses", "actNewExpense", "actPrintRashod"})
        enable(name, hasRows && expenseTask());
    // The combined printout needs either task.
    enable("actPrintOplataRashod", hasRows && (paymentTask() || expenseTask()));

    // Every path ending here refreshes the "Итого" sums from the proxy, that is, over the filtered
    // rows; the footer skips a sum whose column is hidden.
    m_footer->setSums({{JournalModel::ColSumSmeta, m_proxy->sumText(JournalModel::ColSumSmeta)},
                       {JournalModel::ColRashod, m_proxy->sumText(JournalModel::ColRashod)},
                       {JournalModel::ColOplata, m_proxy->sumText(JournalModel::ColOplata)}});
}

void TfMain::refreshWorks()
{
    const CommandSet &act = m_actions;
    const bool expenses = expenseTask();
    // refreshWorks sets only visibility; updateCommands, called at the end, sets enabling.
    act["actExpenses"]->setVisible(expenses);
    m_expensesMenu->menuAction()->setVisible(expenses);
    act["actPrintRashod"]->setVisible(expenses);
    const bool payments = paymentTask();
    act["actPayments"]->setVisible(payments);
    m_paymentsMenu->menuAction()->setVisible(payments);
    act["actPrintOplata"]->setVisible(payments);
    act["actPrintOplataRashod"]->setVisible(payments || expenses);
    m_list->setColumnHidden(JournalModel::ColRashod, !expenses);
    m_list->setColumnHidden(JournalModel::ColOplata, !payments);
    // Column hiding changed, so the spare width is shared out again.
    m_spareWidth->fit();
    updateCommands();
}

// ---- filter, columns, font, settings --------------------------------------------------------

void TfMain::setColumnCondition(const ColumnCondition &condition)
{
    // The whole filter is copied, changed in one column and applied again, so the other columns
    // keep their conditions.
    JournalFilter filter = m_proxy->filter();
    filter.set(condition);
    applyFilter(filter);
}

void TfMain::clearColumnFilter(int column)
{
    JournalFilter filter = m_proxy->filter();
    filter.clear(column);
    applyFilter(filter);
}

void TfMain::applyFilter(const JournalFilter &filter)
{
    // The current estimate stays current if it still passes the filter; otherwise setCurrentId
    // takes the first row.
    const int id = currentId();
    m_proxy->setFilter(filter);
    setCurrentId(id);
    updateFilterViews();
}

QString TfMain::filterText() const
{
    return m_proxy->filter().text();
}

QString TfMain::footerText(int column) const
{
    return m_footer->sumText(column);
}

void TfMain::updateFilterViews()
{
    QSet<int> filtered;
    for (int column = 0; column < JournalModel::ColumnCount; ++column) {
        // A column counts as filtered when it has a condition, whatever its kind.
        if (m_proxy->filter().conditionOf(column))
            filtered.insert(column);
    }
    m_header->setFilteredColumns(filtered);
    m_filterLabel->setText(filterText());
    // The bar showing the filter's text and the clear button appears only while some condition is
    // set.
    m_filterBar->setVisible(!m_proxy->filter().isEmpty());
    if (m_proxy->rowCount() > 0 && !m_list->currentIndex().isValid())
        setCurrentId(m_proxy->idAt(0));
    updateCommands();
}

void TfMain::showFilterMenu(int column, const QPoint &globalPos)
{
    // The column's present condition, used below to check the item of the chosen value.
    const ColumnCondition *current = m_proxy->filter().conditionOf(column);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuFilter"));
    menu.addAction(QStringLiteral("(Все)"), this, [this, column] { clearColumnFilter(column); });
    menu.addAction(QStringLiteral("(Пустые)"), this, [this, column] {
        setColumnCondition({column, ColumnCondition::Kind::Blank, QString()});
    });
    menu.addAction(QStringLiteral("(Непустые)"), this, [this, column] {
        setColumnCondition({column, ColumnCondition::Kind::NonBlank, QString()});
    });
    menu.addSeparator();
    // The values come from the model, not the proxy, so values hidden by the other columns'
    // filters are offered too.
    for (const QString &value : JournalFilter::valuesOf(*m_model, column)) {
        // A menu takes "&" for the mark of a shortcut key and a tab for the start of its column:
        // the value is shown as typed, and filtered on as stored.
        QString shown = value;
        shown.replace(u'&', QStringLiteral("&&")).replace(u'\t', u' ');
        QAction *item = menu.addAction(shown, this, [this, column, value] {
            setColumnCondition({column, ColumnCondition::Kind::Equals, value});
        });
        item->setCheckable(true);
        // Only an Equals condition checks an item; with Blank or NonBlank no value is checked.
        item->setChecked(current && current->kind == ColumnCondition::Kind::Equals && current->value == value);
    }
    menu.exec(globalPos);
}

void TfMain::showColumnChooser(const QPoint &globalPos)
{
    // The chooser opens only when "Настройка списка полей" is on.
    if (!m_chListFields->isChecked())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuColumns"));
    // Columns before ColDate are never offered.
    for (int column = JournalModel::ColDate; column < JournalModel::ColumnCount; ++column) {
        // A task's column is not offered while the task is off, because refreshWorks keeps it
        // hidden.
        if ((column == JournalModel::ColRashod && !expenseTask()) || (column == JournalModel::ColOplata && !paymentTask()))
            continue;
        QAction *item = menu.addAction(JournalModel::caption(column));
        item->setCheckable(true);
        item->setChecked(!m_list->isColumnHidden(column));
        // toggled is connected, so each check applies at once, and the spare width follows.
        connect(item, &QAction::toggled, this, [this, column](bool shown) {
            m_list->setColumnHidden(column, !shown);
            m_spareWidth->fit();
        });
    }
    menu.exec(globalPos);
}

void TfMain::chooseFont()
{
    // Row heights are refitted only when a font was chosen.
    if (Fonts::choose(m_list, this))
        fitRowsToFont(m_list);
}

void TfMain::showSettings()
{
    TfTempDialog host(this);
    // The settings panel is lent to a temporary dialog at the window's centre.
    host.execWith(m_settings, QStringLiteral("Настройка"), centre(), 40);
}
