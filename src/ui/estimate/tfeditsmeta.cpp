/*
 * Edits one estimate's content, a tree of sections and works, shown in two panes. The content pane
 * shows the whole tree; the collapsible section pane shows only the sections, through a
 * SectionFilter over the same model. Each command is a QAction in m_actions, built first and then
 * placed in the menus, tool bar, totals bar and context menus. Most slots read the current line,
 * ask the user through a dialog and hand the change to EstimateCommands inside run(), which
 * reports failures and then refreshes the total and the enabled commands. m_sectionPaneActive
 * decides which pane a command acts on. Settings are read from the ini file at construction and
 * written back in done().
 */
#include "tfeditsmeta.h"

#include "catalog/tfcatalog.h"
#include "catalog/tfeditrasdel.h"
#include "catalog/tfeditwork.h"
#include "common/collapsiblesplitter.h"
#include "common/fonts.h"
#include "common/rowdelegate.h"
#include "common/sectionfilter.h"
#include "common/settingspanel.h"
#include "common/storedestimate.h"
#include "common/help.h"
#include "common/icons.h"
#include "common/messages.h"
#include "common/moneyedit.h"
#include "common/placement.h"
#include "common/tfabout.h"
#include "common/tfsplash.h"
#include "common/tftempdialog.h"
#include "common/treeviews.h"
#include "estimate/calculation.h"
#include "estimate/estimatecommands.h"
#include "estimate/estimatemodel.h"
#include "estimate/presets.h"
#include "finance/tfoplata.h"
#include "finance/tfrashod.h"
#include "reports/printorder.h"
#include "reports/tfreporter.h"
#include "journal/estimateheader.h"
#include "format/formats.h"
#include "journal/tfedittitle.h"
#include "settings/appcontext.h"
#include "settings/settingkeys.h"
#include "tfkoef.h"
#include "tfpresets.h"
#include "tfsearchinsmeta.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The topic that the F1 command opens through Help::showTopic.
constexpr int HelpTopic = 11;
// The section of the settings file that holds this window's placement, panes and column widths.
const char *const Section = "EditSmeta";

// The content columns whose widths are stored. Each width here is the fallback, and
// restoreColumnWidths widens it to the caption when the caption needs more.
const ColumnWidth ContentColumns[] = {
    {LineColumns::Name, "colNameWidth", 320},    {LineColumns::EdIzm, "colEdIzmWidth", 52},
    {LineColumns::Kol, "colKolWidth", 52},       {LineColumns::PriceK, "colPriceKWidth", 67},
    {LineColumns::KoefValue, "colKoefWidth", 40}, {LineColumns::Summa, "colSummaWidth", 72},
};


} // namespace

// Runs a command with its failures reported, then refreshes the totals bar and the enabled
// commands whether or not the command succeeded.
template<typename Command>
void TfEditSmeta::run(Command &&command)
{
    runReporting(command);
    updateTotals();
    updateCommands();
}

// EstimateCommands gets the database, this estimate's id and the model it fills and changes.
TfEditSmeta::TfEditSmeta(AppContext &context, const Options &options, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_context(context), m_options(options), m_model(std::make_unique<EstimateModel>()),
      m_commands(std::make_unique<EstimateCommands>(context.db(), options.smetaId, *m_model)), m_actions(this)
{
    setObjectName(QStringLiteral("TfEditSmeta"));
    setWindowTitle(QStringLiteral("Новая смета"));
    setMinimumSize(646, 320);
    // Modal to the journal only: the catalog, a window of its own, stays usable beside it. A
    // dialog window (not a plain one) so that the window manager keeps it above the journal.
    setWindowModality(Qt::WindowModal);

    // Order matters. The menus and the totals bar look up actions that buildCommands made, and
    // buildSettingsPanel ties m_rows and m_list from buildPanes to its check boxes.
    buildCommands();
    buildMenus();
    buildPanes();
    buildSettingsPanel();

    auto *closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("btnCancelButton"));
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    // The menu bar made in buildMenus is found by its object name and placed above the tool bar.
    layout->setMenuBar(findChild<QMenuBar *>(QStringLiteral("mnuMain")));
    layout->addWidget(m_toolBar);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(buildTotalsBar());
    layout->addLayout(bottom);

    // Comes after every pane exists, because it sets their fonts, column widths and the splitter's
    // open width.
    restoreSettings();
    // The coefficients window changes lines while it stays open: the total follows every change,
    // so that the bar never shows another figure than the tree.
    connect(m_model.get(), &QAbstractItemModel::dataChanged, this, &TfEditSmeta::updateTotals);
    // Fills the model from the store; run then shows the total and the commands that the current
    // line allows.
    run([this] { m_commands->reload(); });
    // A total beyond the range of amounts is said at once, not only shown as unreadable.
    runReporting([this] { m_commands->totalAfterDiscount(); });
    // Replaces "Новая смета" with the customer, number and date once a header is loaded.
    updateCaption();
}

TfEditSmeta::~TfEditSmeta() = default;

// ---- commands and menus ---------------------------------------------------------------------

void TfEditSmeta::buildCommands()
{
    // Connects an action to a slot and returns it, so the icon can be set in the same statement.
    const auto connectTo = [this](QAction *action, void (TfEditSmeta::*slot)()) {
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    connectTo(m_actions.add("btnInsert", QStringLiteral("Добавить"), Qt::Key_Insert), &TfEditSmeta::insertLine)
        ->setIcon(Icons::get(QStringLiteral("list-add"), QStyle::SP_FileIcon));
    connectTo(m_actions.add("btnEdit", QStringLiteral("Редакт."), Qt::Key_F9), &TfEditSmeta::editLine)
        ->setIcon(Icons::get(QStringLiteral("document-edit"), QStyle::SP_FileDialogDetailedView));
    connectTo(m_actions.add("btnDelete", QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete)),
              &TfEditSmeta::deleteLine)
        ->setIcon(Icons::get(QStringLiteral("edit-delete"), QStyle::SP_TrashIcon));
    QAction *search = connectTo(m_actions.add("bSearchRun", QStringLiteral("Искать"), QKeySequence(Qt::CTRL | Qt::Key_F)),
                                &TfEditSmeta::searchInEstimate);
    search->setToolTip(QStringLiteral("Искать в смете"));
    search->setIcon(Icons::get(QStringLiteral("edit-find"), QStyle::SP_FileDialogContentsView));
    connectTo(m_actions.add("bCopy", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_D)), &TfEditSmeta::copyLine)
        ->setIcon(Icons::get(QStringLiteral("edit-copy"), QStyle::SP_FileIcon));
    connectTo(m_actions.add("bCut", QStringLiteral("Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X)), &TfEditSmeta::cutLine)
        ->setIcon(Icons::get(QStringLiteral("edit-cut"), QStyle::SP_FileIcon));
    connectTo(m_actions.add("bPaste", QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V)), &TfEditSmeta::pasteLine)
        ->setIcon(Icons::get(QStringLiteral("edit-paste"), QStyle::SP_FileIcon));
    QAction *up = m_actions.add("btnMoveUp", QStringLiteral("Переместить вверх"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    up->setIcon(Icons::get(QStringLiteral("go-up"), QStyle::SP_ArrowUp));
    // Both directions share move(); the flag picks the direction.
    connect(up, &QAction::triggered, this, [this] { move(true); });
    QAction *down =
        m_actions.add("btnMoveDown", QStringLiteral("Переместить вниз"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    connect(down, &QAction::triggered, this, [this] { move(false); });
    down
        ->setIcon(Icons::get(QStringLiteral("go-down"), QStyle::SP_ArrowDown));
    connectTo(m_actions.add("bCollapseNode", QStringLiteral("Свернуть ветвь"), QKeySequence(Qt::SHIFT | Qt::Key_Left)),
              &TfEditSmeta::collapseBranch);
    connectTo(m_actions.add("bExpandNode", QStringLiteral("Раскрыть ветвь"), QKeySequence(Qt::SHIFT | Qt::Key_Right)),
              &TfEditSmeta::expandBranch);
    connectTo(m_actions.add("bCopyPriceFrom", QStringLiteral("Взять цену из каталога"), QKeySequence(Qt::CTRL | Qt::Key_S)),
              &TfEditSmeta::takePriceFromCatalog);
    QAction *koef = m_actions.add("bKoef", QStringLiteral("Коэф."), QKeySequence(Qt::CTRL | Qt::Key_K));
    koef->setToolTip(QStringLiteral("Коэффициенты"));
    koef->setIcon(Icons::get(QStringLiteral("accessories-calculator"), QStyle::SP_FileDialogListView));
    // Both coefficient commands go to coefficients(): mode 1 from here, mode 2 from "Добавить
    // коэффициент".
    connect(koef, &QAction::triggered, this, [this] { coefficients(1); });
    connect(m_actions.add("bAddKoef", QStringLiteral("Добавить коэффициент"), QKeySequence(Qt::ALT | Qt::Key_K)),
            &QAction::triggered, this, [this] { coefficients(2); });
    QAction *properties = connectTo(
        m_actions.add("btnProperties", QStringLiteral("Свойства"), QKeySequence(Qt::CTRL | Qt::Key_F9)),
        &TfEditSmeta::editProperties);
    properties->setToolTip(QStringLiteral("Изменить свойства сметы"));
    properties->setIcon(Icons::get(QStringLiteral("document-properties"), QStyle::SP_FileDialogInfoView));
    connect(m_actions.add("bSavePreset", QStringLiteral("Сохранить как шаблон"), QKeySequence(Qt::ALT | Qt::Key_F10)),
            &QAction::triggered, this, [this] {
                // The point is taken before the call, so the preset dialog is placed on this
                // window's centre.
                const QPoint at = centre();
                runReporting([&] { SavePresetFromEstimate(this, m_context.db(), m_options.smetaId, at.x(), at.y()); });
            });
    connectTo(m_actions.add("bRefresh", QStringLiteral("Обновить"), Qt::Key_F5), &TfEditSmeta::refresh);
    // Escape accepts rather than rejects, so exec() returns the same result as for the Закрыть
    // button.
    connect(m_actions.add("btnCancel", QStringLiteral("Закрыть"), Qt::Key_Escape), &QAction::triggered, this,
            &QDialog::accept);
    QAction *printMenu = m_actions.add("btnPrint", QStringLiteral("Печать"), QKeySequence(Qt::CTRL | Qt::Key_P));
    printMenu->setIcon(Icons::get(QStringLiteral("document-print"), QStyle::SP_FileIcon));
    // Ctrl+P only pops up the print button's menu; the four print actions do the printing.
    connect(printMenu, &QAction::triggered, this, [this] { showPrintMenu(); });
    connect(m_actions.add("bPrintSmeta", QStringLiteral("Смета"), QKeySequence(Qt::CTRL | Qt::Key_1)),
            &QAction::triggered, this, [this] { print(this, EstimatePrintout::Smeta, false); });
    connect(m_actions.add("bPrintRaschet", QStringLiteral("Расчет стоимости"), QKeySequence(Qt::CTRL | Qt::Key_2)),
            &QAction::triggered, this, [this] { print(this, EstimatePrintout::Raschet, false); });
    connect(m_actions.add("bSmetaRasdel", QStringLiteral("Смета по текущему разделу")), &QAction::triggered, this,
            [this] { print(this, EstimatePrintout::Smeta, true); });
    connect(m_actions.add("bRaschetRasdel", QStringLiteral("Расчет по текущему разделу")), &QAction::triggered, this,
            [this] { print(this, EstimatePrintout::Raschet, true); });
    connect(m_actions.add("bCatalog", QStringLiteral("Каталог"), QKeySequence(Qt::CTRL | Qt::Key_L)), &QAction::triggered,
            this, [] {
                if (TfCatalog *window = TfCatalog::current())
                    window->showForBrowsing();
            });
    // A change there may have touched the header (the planned expenses): it is read again.
    QAction *oplata = m_actions.add("bOplata", QStringLiteral("Оплата"), QKeySequence(Qt::CTRL | Qt::Key_O));
    // An invisible action cannot be triggered by its shortcut either, so with payments turned off
    // Ctrl+O does nothing.
    oplata->setVisible(m_options.paymentsVisible);
    connect(oplata, &QAction::triggered, this, [this] {
        if (ShowPayments(this, m_context, 1, m_options.smetaId) == 1)
            run([this] { m_commands->reloadHeader(); });
    });
    QAction *rashod = m_actions.add("bRashod", QStringLiteral("Расходы"), QKeySequence(Qt::CTRL | Qt::Key_R));
    rashod->setVisible(m_options.expensesVisible);
    connect(rashod, &QAction::triggered, this, [this] {
        if (ShowExpenses(this, m_context, 1, m_options.smetaId) == 1)
            run([this] { m_commands->reloadHeader(); });
    });
    // updateTotals rewrites these three captions with the current values.
    connectTo(m_actions.add("bSkidka", QStringLiteral("Скидка..")), &TfEditSmeta::editDiscount);
    connectTo(m_actions.add("bNDS", QStringLiteral(" В том числе НДС..")), &TfEditSmeta::editVat);
    connectTo(m_actions.add("bValuta", QStringLiteral("Валюта..")), &TfEditSmeta::editCurrency);
    connectTo(m_actions.add("btnNastr", QStringLiteral("Настройка"), QKeySequence(Qt::CTRL | Qt::Key_N)),
              &TfEditSmeta::showSettings);
    connectTo(m_actions.add("btnTab", QStringLiteral("Перейти в Древо разделов"), Qt::Key_Tab), &TfEditSmeta::switchPane);
    connect(m_actions.add("btnHelp", QStringLiteral("Вызвать справку"), Qt::Key_F1), &QAction::triggered, this,
            [] { Help::showTopic(HelpTopic); });
    connect(m_actions.add("btnAbout", QStringLiteral("О программе..")), &QAction::triggered, this,
            [this] { TfAbout::showModal(this); });
}

void TfEditSmeta::buildMenus()
{
    // The menus, the tool bar and the context menus share the same QAction objects, so enabling
    // one enables it everywhere.
    const CommandSet &act = m_actions;
    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnuMain"));

    // Named so that the context menus can find it with findChild.
    auto *more = new QMenu(QStringLiteral("Еще действия.."), this);
    more->setObjectName(QStringLiteral("mnuMore"));
    more->addActions({act["bCopy"], act["bCut"], act["bPaste"]});
    more->addSeparator();
    more->addActions({act["btnMoveUp"], act["btnMoveDown"], act["bCollapseNode"], act["bExpandNode"]});
    more->addSeparator();
    more->addAction(act["bCopyPriceFrom"]);
    auto *koef = new QMenu(QStringLiteral("Коэффициенты"), this);
    koef->setObjectName(QStringLiteral("mnuKoef"));
    koef->addActions({act["bKoef"], act["bAddKoef"]});

    QMenu *actions = menuBar->addMenu(QStringLiteral("Действия"));
    actions->addActions({act["btnInsert"], act["btnEdit"], act["btnDelete"], act["bSearchRun"]});
    actions->addSeparator();
    actions->addMenu(more);
    actions->addMenu(koef);
    actions->addSeparator();
    actions->addAction(act["btnProperties"]);
    actions->addSeparator();
    actions->addActions({act["bSavePreset"], act["bRefresh"]});
    actions->addSeparator();
    actions->addAction(act["btnCancel"]);

    QMenu *print = menuBar->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("mnuPrint"));
    print->addActions({act["bPrintSmeta"], act["bPrintRaschet"], act["bSmetaRasdel"], act["bRaschetRasdel"]});
    QMenu *tasks = menuBar->addMenu(QStringLiteral("Задачи"));
    tasks->addActions({act["bCatalog"], act["bOplata"], act["bRashod"]});
    QMenu *service = menuBar->addMenu(QStringLiteral("Сервис"));
    service->addAction(act["btnNastr"]);
    service->addSeparator();
    service->addActions({act["bSkidka"], act["bValuta"], act["bNDS"]});
    QMenu *help = menuBar->addMenu(QStringLiteral("Справка"));
    help->addActions({act["btnHelp"], act["btnAbout"]});

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("barTools"));
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->addActions({act["btnInsert"], act["btnEdit"], act["btnDelete"], act["bSearchRun"]});
    // The print entry is a tool button with the Печать menu as its drop-down. InstantPopup opens
    // the menu on any click instead of triggering btnPrint.
    auto *printButton = new QToolButton(m_toolBar);
    printButton->setObjectName(QStringLiteral("btnPrintButton"));
    printButton->setDefaultAction(act["btnPrint"]);
    printButton->setMenu(print);
    printButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(printButton);
    m_toolBar->addActions({act["bKoef"], act["btnProperties"]});
}

void TfEditSmeta::buildPanes()
{
    m_splitter = new CollapsibleSplitter(this);
    m_splitter->setObjectName(QStringLiteral("splRasdel"));
    m_splitter->setClosedHint(QStringLiteral("Показать древо разделов"));

    // The section pane sees the same model through a filter, so both panes change together.
    // Indexes must be mapped between the filter and the source model.
    m_sectionModel = new SectionFilter(QStringLiteral("Смета"), this);
    m_sectionModel->setSourceModel(m_model.get());
    m_sections = makeRowTree(m_splitter, "grRasdel");
    m_sections->setModel(m_sectionModel);
    QPalette sectionColours = m_sections->palette();
    // While the section pane lacks focus, its current row is drawn in the Mid colour, so it stays
    // visible but reads as inactive.
    sectionColours.setColor(QPalette::Inactive, QPalette::Highlight, sectionColours.color(QPalette::Inactive, QPalette::Mid));
    m_sections->setPalette(sectionColours);

    auto *contentPane = new QWidget(m_splitter);
    auto *band = new QLabel(QStringLiteral("Смета"), contentPane);
    band->setObjectName(QStringLiteral("lblBand"));
    band->setAlignment(Qt::AlignCenter);
    band->setFrameShape(QFrame::StyledPanel);
    m_list = makeRowTree(contentPane, "grList");
    m_list->setModel(m_model.get());
    // m_rows draws the content rows; buildSettingsPanel later ties it to the grid and colour check
    // boxes.
    m_rows = new RowDelegate(m_list);
    m_list->setItemDelegate(m_rows);
    auto *contentLayout = new QVBoxLayout(contentPane);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(band);
    contentLayout->addWidget(m_list, 1);

    m_splitter->addWidget(m_sections);
    m_splitter->addWidget(contentPane);
    // Only the content pane grows when the window widens.
    m_splitter->setStretchFactor(1, 1);

    for (QTreeView *pane : {m_sections, m_list}) {
        // The filter tracks which pane has focus and catches Enter in the section pane.
        pane->installEventFilter(this);
        // Both panes get the same context menu, built anew each time from the shared actions and
        // the two named submenus.
        connect(pane, &QWidget::customContextMenuRequested, this, [this, pane](const QPoint &pos) {
            const CommandSet &act = m_actions;
            QMenu menu(this);
            menu.addActions({act["btnInsert"], act["btnEdit"], act["btnDelete"]});
            menu.addMenu(findChild<QMenu *>(QStringLiteral("mnuKoef")));
            menu.addMenu(findChild<QMenu *>(QStringLiteral("mnuMore")));
            menu.addSeparator();
            menu.addAction(act["btnTab"]);
            menu.exec(pane->viewport()->mapToGlobal(pos));
        });
    }
    // Any change of the content pane's current row makes it the active pane.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        m_sectionPaneActive = false;
        updateCommands();
    });
    connect(m_sections->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // Only a change the user makes here counts. syncSectionPane moves this current row from
        // code while the content pane has focus, and that must not switch the active pane.
        if (m_sections->hasFocus()) {
            m_sectionPaneActive = true;
            updateCommands();
        }
    });
    connect(m_list, &QTreeView::doubleClicked, this, &TfEditSmeta::editLine);
    connect(m_sections, &QTreeView::doubleClicked, this, &TfEditSmeta::goToSection);
    connect(m_splitter, &CollapsibleSplitter::openChanged, this, [this](bool open) {
        // A closed pane cannot stay active, so the focus goes back to the content.
        if (!open && m_sectionPaneActive) {
            m_sectionPaneActive = false;
            m_list->setFocus();
        }
        updateCommands();
    });
}

QWidget *TfEditSmeta::buildTotalsBar()
{
    const CommandSet &act = m_actions;
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pItogo"));
    auto *caption = new QLabel(QStringLiteral("По смете"), bar);
    m_total = new QLabel(bar);
    m_total->setObjectName(QStringLiteral("lSumItogo"));
    m_total->setFont(Fonts::heading(15));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(caption);
    layout->addWidget(m_total);
    // Flat tool buttons that show shared actions; updateTotals sets the discount button's text.
    const auto addButton = [bar, layout](QAction *action, Qt::ToolButtonStyle style) {
        auto *button = new QToolButton(bar);
        button->setDefaultAction(action);
        button->setToolButtonStyle(style);
        button->setAutoRaise(true);
        layout->addWidget(button);
    };
    addButton(act["bSkidka"], Qt::ToolButtonTextOnly);
    layout->addStretch();
    for (const char *name : {"bCopy", "bCut", "bPaste", "btnMoveUp", "btnMoveDown"})
        addButton(act[name], Qt::ToolButtonIconOnly);
    return bar;
}

void TfEditSmeta::buildSettingsPanel()
{
    // Created hidden; showSettings lends it to a host only while the settings are open.
    m_settings = new SettingsPanel(this);
    QWidget *table = m_settings->addPage("tsTable", QStringLiteral("Таблица"));
    m_chGridLines = m_settings->addCheckBox(table, "chGridLines", QStringLiteral("Сетка"));
    m_chColorRows = m_settings->addCheckBox(table, "chColorRows", QStringLiteral("Цветные строки"));
    QPushButton *font = m_settings->addButton(table, "Button1", QStringLiteral("Шрифт"));
    QWidget *print = m_settings->addPage("tsPrint", QStringLiteral("Печать"));
    m_chPrintTree = m_settings->addCheckBox(print, "chPrintTree", QStringLiteral("Печатать вложенные строки с отступом"));
    m_chSumPropis = m_settings->addCheckBox(print, "chSumPropis", QStringLiteral("Сумма прописью в смете"));
    QWidget *more = m_settings->addPage("tsMore", QStringLiteral("Дополнительно"));
    m_chShowCaptions = m_settings->addCheckBox(more, "chShowCaptions", QStringLiteral("Надписи под кнопками"));
    m_chCallCatalog = m_settings->addCheckBox(more, "chCallCatalog",
                                              QStringLiteral("При добавлении работы или материала вызывать каталог"));
    // Comes after the last box, so each page's stretch falls below its widgets.
    m_settings->finish(420, 170);

    // Grid lines and coloured rows follow the two check boxes.
    m_rows->follow(m_chGridLines, m_chColorRows, m_list);
    connect(m_chShowCaptions, &QCheckBox::toggled, this, &TfEditSmeta::showCaptions);
    // The chosen font goes to the content pane only; storeSettings saves it from there.
    connect(font, &QPushButton::clicked, this, [this] { Fonts::choose(m_list, this); });
}

void TfEditSmeta::showCaptions(bool on)
{
    // The large buttons show their captions under the picture only when asked to; "Свойства"
    // always shows its caption, beside the picture or under it.
    for (QToolButton *button : m_toolBar->findChildren<QToolButton *>()) {
        // Recognised by the action the tool button shows.
        const bool properties = button->defaultAction() == m_actions["btnProperties"];
        if (on)
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        else
            button->setToolButtonStyle(properties ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
}

// ---- stored settings ------------------------------------------------------------------------

void TfEditSmeta::restoreSettings()
{
    IniFile &ini = m_context.ini();
    m_chGridLines->setChecked(ini.read(Settings::EditGridLines));
    m_chColorRows->setChecked(ini.read(Settings::EditColorRows));
    m_chPrintTree->setChecked(ini.read(Settings::EditPrintTree));
    m_chSumPropis->setChecked(ini.read(Settings::EditSumPropis));
    m_chShowCaptions->setChecked(ini.read(Settings::EditShowCaptions));
    m_chCallCatalog->setChecked(ini.read(Settings::EditCallCatalog));
    // setChecked emits toggled only on a change, so the button style is applied here once in every
    // case.
    showCaptions(m_chShowCaptions->isChecked());
    Fonts::restore(m_list, ini.read(Settings::EditListFont));
    Fonts::restore(m_sections, ini.read(Settings::EditRasdelFont));
    restoreColumnWidths(ini, Section, m_list, ContentColumns);
    m_sections->setColumnWidth(0, ini.read(Settings::EditRasdelNameWidth));
    // The open width is kept apart from whether the pane is open, which waits for the first show.
    m_splitter->setOpenWidth(ini.read(Settings::EditRasdelWidth));
    // Without a stored placement, the window falls back to 900 by 600 through
    // Placement::resizeWithinScreen.
    if (!Placement::restore(this, ini, Section))
        Placement::resizeWithinScreen(this, {900, 600});
    // The pane gets its stored width once the window is laid out (the first show).
    m_openSectionPaneAtShow = ini.read(Settings::OpenSplitter);
}

void TfEditSmeta::storeSettings()
{
    IniFile &ini = m_context.ini();
    Placement::store(this, ini, Section);
    ini.write(Settings::EditGridLines, m_chGridLines->isChecked());
    ini.write(Settings::EditColorRows, m_chColorRows->isChecked());
    ini.write(Settings::EditPrintTree, m_chPrintTree->isChecked());
    ini.write(Settings::EditSumPropis, m_chSumPropis->isChecked());
    ini.write(Settings::EditShowCaptions, m_chShowCaptions->isChecked());
    ini.write(Settings::EditCallCatalog, m_chCallCatalog->isChecked());
    ini.write(Settings::EditListFont, m_list->font().toString());
    ini.write(Settings::EditRasdelFont, m_sections->font().toString());
    // A column stretched to the edge is skipped, so the width a wide window gave it is not kept.
    storeColumnWidths(ini, Section, m_list, ContentColumns);
    ini.write(Settings::EditRasdelNameWidth, m_sections->columnWidth(0));
    ini.write(Settings::EditRasdelWidth, m_splitter->openWidth());
    // Read back in restoreSettings and applied at the first show.
    ini.write(Settings::OpenSplitter, m_splitter->isOpen());
}

void TfEditSmeta::done(int result)
{
    // Failures are reported and passed over, so a settings file that cannot be written never keeps
    // the window from closing.
    runReporting([this] { storeSettings(); });
    QDialog::done(result);
}

// ---- showing --------------------------------------------------------------------------------

void TfEditSmeta::showEvent(QShowEvent *event)
{
    // Both trees are expanded on every show, so a window shown again shows the whole tree; the
    // rest runs only once.
    QDialog::showEvent(event);
    m_list->expandAll();
    m_sections->expandAll();
    if (m_shown)
        return;
    m_shown = true;
    m_splitter->setOpen(m_openSectionPaneAtShow);
    m_sections->setCurrentIndex(m_sectionModel->index(0, 0));
    // A line to locate is used only if the model has it; otherwise the first row becomes current.
    if (m_options.locateLineId != 0 && m_model->item(m_options.locateLineId))
        setCurrentLineId(m_options.locateLineId);
    else
        m_list->setCurrentIndex(m_model->index(0, 0));
    m_list->setFocus();
    updateCommands();
}

void TfEditSmeta::updateCaption()
{
    const EstimateHeader &h = m_commands->header();
    // A header with id 0 means none is loaded, and the title stays as it is.
    if (h.id == 0)
        return;
    // Example: number 15 gives the customer, then " / #15 от " and the short date; without a
    // number, the "#" stands alone.
    setWindowTitle(h.customer + QStringLiteral(" / #") + (h.nn ? QString::number(*h.nn) : QString())
                   + QStringLiteral(" от ") + Formats::shortDate(h.dateD));
}

void TfEditSmeta::updateTotals()
{
    const EstimateHeader &h = m_commands->header();
    // totalAfterDiscount throws MoneyError when the total leaves the range of amounts. The bar
    // then shows the unreadable text, with the error as its tooltip.
    try {
        m_total->setText(Calculation::totalText(m_commands->totalAfterDiscount(), h.valuta));
        m_total->setToolTip(QString());
    } catch (const MoneyError &error) {
        m_total->setText(Calculation::unreadableTotalText());
        m_total->setToolTip(error.message());
    }
    // The three command captions carry the current values, so they are refreshed together with the
    // total.
    m_actions["bSkidka"]->setText(Calculation::discountCaption(h.skidka));
    m_actions["bNDS"]->setText(Calculation::vatCaption(h.nds));
    m_actions["bValuta"]->setText(Calculation::currencyCaption(h.valuta));
}

// Returns the bar's text as shown, the unreadable text included.
QString TfEditSmeta::totalText() const
{
    return m_total->text();
}

QPoint TfEditSmeta::centre() const
{
    return Placement::centreOf(this);
}

// ---- the two panes --------------------------------------------------------------------------

int TfEditSmeta::currentLineId() const
{
    return m_model->idAt(m_list->currentIndex());
}

void TfEditSmeta::setCurrentLineId(int id)
{
    const QModelIndex index = m_model->indexOf(id);
    // An id not in the model leaves both panes as they were.
    if (!index.isValid())
        return;
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
    syncSectionPane();
}

int TfEditSmeta::currentSectionId() const
{
    // Section indexes belong to the filter and must be mapped to the source model before an id is
    // asked for.
    return m_model->idAt(m_sectionModel->mapToSource(m_sections->currentIndex()));
}

bool TfEditSmeta::sectionPaneOpen() const
{
    return m_splitter->isOpen();
}

void TfEditSmeta::setSectionPaneOpen(bool open)
{
    m_splitter->setOpen(open);
    // The Tab entry depends on whether the pane is open, so the commands are updated.
    updateCommands();
}

void TfEditSmeta::syncSectionPane()
{
    const ContentLine *line = m_model->item(currentLineId());
    if (!line)
        return;
    // A work's section is its parent, and any other line is a section itself. Example: a work with
    // parentD 12 makes section 12 current in the section pane.
    const int sectionId = line->tip == LineKind::Work ? line->parentD : line->id;
    // Set only on a change, to spare a needless currentChanged.
    if (currentSectionId() != sectionId)
        m_sections->setCurrentIndex(m_sectionModel->mapFromSource(m_model->indexOf(sectionId)));
    m_sections->expandAll();
}

void TfEditSmeta::goToSection()
{
    // Id 0 means no section is current; then only the focus moves.
    const int section = currentSectionId();
    if (section != 0)
        setCurrentLineId(section);
    m_sectionPaneActive = false;
    m_list->setFocus();
    updateCommands();
}

void TfEditSmeta::switchPane()
{
    if (m_sections->hasFocus()) {
        m_sectionPaneActive = false;
        m_list->setFocus();
    } else if (m_splitter->isOpen() && m_sections->width() > 0) {
        m_sectionPaneActive = true;
        m_sections->setFocus();
    }
    updateCommands();
}

std::optional<ContentLine> TfEditSmeta::lineCopy(int id) const
{
    // A copy: commands keep what they act on while their dialogs are open.
    const ContentLine *line = m_model->item(id);
    return line ? std::optional<ContentLine>(*line) : std::nullopt;
}

int TfEditSmeta::lineForCommand()
{
    // From the section pane, the content pane first moves to that section, so the command acts on
    // the section line and the content pane becomes active.
    if (m_sectionPaneActive)
        goToSection();
    return currentLineId();
}

bool TfEditSmeta::eventFilter(QObject *watched, QEvent *event)
{
    // Focus decides the active pane, however it arrives: a click, Tab or setFocus.
    if (event->type() == QEvent::FocusIn && (watched == m_list || watched == m_sections)) {
        m_sectionPaneActive = watched == m_sections;
        updateCommands();
    }
    if (watched == m_sections && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the section pane jumps to the section and is swallowed, so the tree does not
        // handle it as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            goToSection();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfEditSmeta::updateCommands()
{
    const auto enable = [this](const char *name, bool on) { m_actions.enable(name, on); };
    const bool fromSections = m_sectionPaneActive;
    // Reads the current line of the active pane. With no line the kind is 0, which enables none of
    // the line commands.
    const ContentLine *line = m_model->item(fromSections ? currentSectionId() : currentLineId());
    const int tip = line ? line->tip : 0;
    // The root is excluded: lines can be added under it, but it cannot be edited, deleted or
    // moved.
    const bool notRoot = tip == LineKind::Sections || tip == LineKind::Works || tip == LineKind::Work;
    enable("btnInsert", line != nullptr);
    enable("btnEdit", notRoot);
    enable("btnDelete", notRoot);
    QAction *tab = m_actions["btnTab"];
    // From the section pane, only insert, edit, delete and the Tab entry are updated; copy, paste,
    // moving and the price command keep their former state.
    if (fromSections) {
        tab->setText(QStringLiteral("Перейти в содержание сметы"));
        tab->setEnabled(true);
        return;
    }
    const bool work = tip == LineKind::Work;
    enable("bCopy", work);
    enable("bCut", work);
    // Paste needs a work as its target and something in the clipboard.
    enable("bPaste", work && !m_commands->clipboard().isEmpty());
    enable("btnMoveUp", notRoot);
    enable("btnMoveDown", notRoot);
    enable("bCopyPriceFrom", work);
    tab->setText(QStringLiteral("Перейти в Древо разделов"));
    tab->setEnabled(m_splitter->isOpen());
}

// ---- line commands --------------------------------------------------------------------------

void TfEditSmeta::insertLine()
{
    const int id = lineForCommand();
    // A copy, so it stays valid while the dialogs below run and the model may change.
    const std::optional<ContentLine> current = lineCopy(id);
    if (!current)
        return;
    const QPoint at = centre();
    run([&] {
        // From the root or a line of kind Sections, a section is added below it. From any other
        // line, a work is added, with that line's id passed to addWork.
        if (current->tip == LineKind::Root || current->tip == LineKind::Sections) {
            int tip = 0;
            QString name;
            // Called with 0 and empty values here, and with 1 and the line's values in editLine;
            // tip and name come back from the dialog.
            if (ShowEditRasdel(this, m_context.db(), 0, at.x(), at.y(), tip, name) == 1)
                setCurrentLineId(m_commands->addSection(id, name, tip));
            return;
        }
        qint64 price = 0;
        qint64 kol = 0;
        QString unit;
        QString name;
        // kol and price come back in raw units. The last argument asks the dialog to call the
        // catalog first when the check box is on.
        if (ShowEditWork(this, m_context.db(), 0, at.x(), at.y(), price, kol, unit, name, m_chCallCatalog->isChecked()) == 1)
            setCurrentLineId(m_commands->addWork(id, {name, unit, Money::fromUnits(kol), Money::fromUnits(price)}));
    });
}

void TfEditSmeta::editLine()
{
    const int id = lineForCommand();
    const std::optional<ContentLine> current = lineCopy(id);
    if (!current || current->tip == LineKind::Root)
        return;
    const QPoint at = centre();
    run([&] {
        if (current->tip == LineKind::Sections || current->tip == LineKind::Works) {
            int tip = current->tip;
            QString name = current->name;
            if (ShowEditRasdel(this, m_context.db(), 1, at.x(), at.y(), tip, name) == 1) {
                // Only the name is stored; syncSectionPane then shows the renamed section as
                // current.
                m_commands->editSection(id, name);
                syncSectionPane();
            }
            return;
        }
        // A missing price or quantity goes to the dialog as zero.
        qint64 price = current->price.value_or(Money()).units();
        qint64 kol = current->kol.value_or(Money()).units();
        QString unit = current->edIzm;
        QString name = current->name;
        if (ShowEditWork(this, m_context.db(), 1, at.x(), at.y(), price, kol, unit, name, false) == 1)
            m_commands->editWork(id, {name, unit, Money::fromUnits(kol), Money::fromUnits(price)});
    });
}

void TfEditSmeta::deleteLine()
{
    const int id = lineForCommand();
    const std::optional<ContentLine> current = lineCopy(id);
    if (!current || current->tip == LineKind::Root)
        return;
    const QPoint at = centre();
    // Only the answer 1 deletes.
    if (ShowMess(2, at.x(), at.y(), QStringLiteral("Удалить \"") + current->name + QStringLiteral("\"?"),
                 QStringLiteral("Удаление")) != 1)
        return;
    // The commands return the id that becomes current after the deletion.
    run([&] { setCurrentLineId(m_commands->deleteLine(id)); });
}

void TfEditSmeta::copyLine()
{
    const std::optional<ContentLine> current = lineCopy(currentLineId());
    if (!current || current->tip != LineKind::Work)
        return;
    run([&] { m_commands->copy(current->id); });
}

void TfEditSmeta::cutLine()
{
    const std::optional<ContentLine> current = lineCopy(currentLineId());
    if (!current || current->tip != LineKind::Work)
        return;
    run([&] { setCurrentLineId(m_commands->cut(current->id)); });
}

void TfEditSmeta::pasteLine()
{
    const std::optional<ContentLine> current = lineCopy(currentLineId());
    if (!current || current->tip != LineKind::Work || m_commands->clipboard().isEmpty())
        return;
    run([&] { setCurrentLineId(m_commands->paste(current->id)); });
}

void TfEditSmeta::move(bool up)
{
    // Moves whichever line the active pane shows; it is made current again only when it actually
    // moved.
    const int id = m_sectionPaneActive ? currentSectionId() : currentLineId();
    run([&] {
        if (up ? m_commands->moveUp(id) : m_commands->moveDown(id))
            setCurrentLineId(id);
    });
}

void TfEditSmeta::collapseBranch()
{
    QTreeView *view = m_sectionPaneActive ? m_sections : m_list;
    QModelIndex index = view->currentIndex();
    if (!index.isValid())
        return;
    // On a leaf, the branch is its parent. Collapsing there makes the parent current, so the
    // current row never hides inside a collapsed branch.
    if (!view->model()->hasChildren(index))
        index = index.parent();
    if (index.isValid()) {
        collapseRecursively(view, index);
        view->setCurrentIndex(index);
    }
}

void TfEditSmeta::expandBranch()
{
    QTreeView *view = m_sectionPaneActive ? m_sections : m_list;
    const QModelIndex index = view->currentIndex();
    // Only this node opens; the nodes below it keep their state.
    if (index.isValid() && view->model()->hasChildren(index))
        view->expand(index);
}

void TfEditSmeta::takePriceFromCatalog()
{
    const std::optional<ContentLine> line = lineCopy(currentLineId());
    if (!line || line->tip != LineKind::Work)
        return;
    const QPoint at = centre();
    TfCatalog *catalog = TfCatalog::current();
    // With no catalog window open, the name counts as not found.
    const std::optional<CatalogRow> found = catalog ? catalog->findItem(line->name) : std::nullopt;
    if (!found) {
        ShowMess(3, at.x(), at.y(), u'<' + line->name + QStringLiteral("> в каталоге не найдено."),
                 QStringLiteral("Ошибка"));
        return;
    }
    // A catalog row without a price offers zero.
    const Money price = found->price.value_or(Money());
    if (ShowMess(4, at.x(), at.y(),
                 QStringLiteral("Цена в каталоге для <") + line->name + QStringLiteral("> равна ")
                     + Formats::Amount(price) + QStringLiteral(". Текущая цена - ")
                     + Formats::Amount(line->price.value_or(Money())) + QStringLiteral(". Заменить?"),
                 QStringLiteral("Взять цену из каталога")) != 1)
        return;
    // The id is taken from the copy before run, so it does not depend on the current row.
    const int id = line->id;
    run([&] { m_commands->setPrice(id, price); });
}

void TfEditSmeta::coefficients(int mode)
{
    const int id = currentLineId();
    if (!m_model->item(id))
        return;
    run([&] {
        // The coefficients window changes lines through the same EstimateCommands; the answer 1
        // reselects the line.
        if (ShowKoef(this, *m_commands, m_context.ini(), mode, id) == 1)
            setCurrentLineId(id);
    });
}

// ---- printing -------------------------------------------------------------------------------

void TfEditSmeta::showPrintMenu()
{
    auto *button = findChild<QToolButton *>(QStringLiteral("btnPrintButton"));
    // The menu can pop up only from a visible button.
    if (button && button->isVisible())
        button->showMenu();
}

int TfEditSmeta::sectionToPrint()
{
    // From the section pane: its section, which becomes the content pane's current line.
    if (m_sectionPaneActive) {
        goToSection();
        // goToSection has made the section the content pane's current line, so its id is read from
        // there.
        return currentLineId();
    }
    return PrintOrder::sectionOf(*m_model, currentLineId(), LineKind::Work);
}

void TfEditSmeta::print(QWidget *owner, EstimatePrintout::Kind kind, bool currentSection)
{
    EstimatePrintout::Options options;
    options.kind = kind;
    if (currentSection)
        options.sectionId = sectionToPrint();
    options.isTree = m_chPrintTree->isChecked();
    options.sumInWords = m_chSumPropis->isChecked();
    // Each printout kind keeps its own report object, reused from one print to the next.
    ReportObject &report = kind == EstimatePrintout::Smeta ? m_smetaReport : m_raschetReport;
    bool prepared = false;
    runReporting([&] {
        // Inside the reported call, so the cursor comes back even when building fails.
        BusyCursor busy;
        report.data() = EstimatePrintout::build(m_context.db(), m_options.smetaId, options);
        prepared = true;
    });
    // Nothing is shown when building failed.
    if (prepared)
        ShowReport(owner, m_context, report, kind);
}

void TfEditSmeta::searchInEstimate()
{
    const QPoint at = centre();
    run([&] {
        int lineId = 0;
        // lineId comes back from the search, and the answer 1 means a line was chosen.
        if (ShowSearchInSmeta(this, m_context.db(), m_context.ini(), at.x(), at.y(), m_options.smetaId, lineId) == 1)
            setCurrentLineId(lineId);
    });
}

void TfEditSmeta::editProperties()
{
    const QPoint at = centre();
    run([&] {
        int key = m_options.smetaId;
        // key is passed by reference to the title dialog. On the answer 1, the header is read
        // again and the window retitled, and run then refreshes the totals bar.
        if (ShowEditTitle(this, m_context.db(), 1, at.x(), at.y(), key, m_context.run().valutaDefault) == 1) {
            m_commands->reloadHeader();
            updateCaption();
        }
    });
}

void TfEditSmeta::refresh()
{
    // Both ids are kept before the reload and looked up after it. A vanished line falls back to
    // the first row, and a vanished section leaves no section current.
    const int section = currentSectionId();
    const int line = currentLineId();
    run([this] { m_commands->reload(); });
    m_list->expandAll();
    m_sections->expandAll();
    m_sections->setCurrentIndex(m_sectionModel->mapFromSource(m_model->indexOf(section)));
    const QModelIndex index = m_model->indexOf(line);
    m_list->setCurrentIndex(index.isValid() ? index : m_model->index(0, 0));
    updateCaption();
}

// ---- discount, VAT, currency, settings ------------------------------------------------------

bool TfEditSmeta::askPercent(const QString &title, const QString &label, std::optional<Money> &value)
{
    // A panel on the stack. When execWith returns, the finished signal has already handed it back
    // to its null parent, so destroying the host never deletes it.
    QWidget panel;
    panel.setObjectName(QStringLiteral("pPercent"));
    auto *box = new MoneyEdit(Formats::Rate, &panel);
    box->setObjectName(QStringLiteral("edPercent"));
    // Rates from 0 to 100.
    box->setRange(Money(), Money::fromInt(100));
    box->setValue(value);
    auto *layout = new QFormLayout(&panel);
    layout->addRow(label, box);
    panel.resize(220, 50);
    TfTempDialog host(this);
    // Enter closes this host instead of moving on; the flag is switched off again afterwards for
    // other hosts.
    TfTempDialog::EnterCloses = true;
    box->setFocus();
    host.execWith(&panel, title, centre(), 40);
    TfTempDialog::EnterCloses = false;
    // A text left unfinished ("-", ",") is no value; only an empty box clears the rate.
    if (!box->hasAcceptableInput() || box->value() == value)
        return false;
    // value may become empty: an empty box clears the rate.
    value = box->value();
    return true;
}

void TfEditSmeta::editDiscount()
{
    std::optional<Money> percent = m_commands->header().skidka;
    if (askPercent(QStringLiteral("Скидка"), QStringLiteral("Скидка %"), percent))
        run([&] { m_commands->setDiscount(percent); });
}

void TfEditSmeta::editVat()
{
    std::optional<Money> percent = m_commands->header().nds;
    if (askPercent(QStringLiteral("НДС"), QStringLiteral("НДС %"), percent))
        run([&] { m_commands->setVat(percent); });
}

void TfEditSmeta::editCurrency()
{
    QWidget panel;
    panel.setObjectName(QStringLiteral("pValuta"));
    auto *list = new QComboBox(&panel);
    list->setObjectName(QStringLiteral("cbValuta"));
    list->addItems(Calculation::currencyNames());
    // A header without a currency leaves the list without a choice, and then nothing is written.
    const int valuta = m_commands->header().valuta.value_or(0);
    // Stored currencies count from 1 and list rows from 0, so currency 2 selects row 1. A value
    // out of range selects nothing.
    list->setCurrentIndex(valuta >= 1 && valuta <= list->count() ? valuta - 1 : -1);
    auto *layout = new QFormLayout(&panel);
    layout->addRow(QStringLiteral("Валюта"), list);
    panel.resize(240, 50);
    TfTempDialog host(this);
    TfTempDialog::EnterCloses = true;
    list->setFocus();
    host.execWith(&panel, QStringLiteral("Валюта"), centre(), 40);
    TfTempDialog::EnterCloses = false;
    if (list->currentIndex() < 0)
        return;
    const int chosen = list->currentIndex() + 1;
    run([&] {
        m_commands->setValuta(chosen);
        // The chosen number is also passed to setValutaDefault.
        m_context.setValutaDefault(chosen);
    });
}

void TfEditSmeta::showSettings()
{
    TfTempDialog host(this);
    // The settings panel is lent, not copied. It returns hidden to this window when the host
    // closes, and its check boxes keep what was changed.
    host.execWith(m_settings, QStringLiteral("Настройка"), centre(), 40);
}

// ---- opening --------------------------------------------------------------------------------

int ShowEditSmeta(QWidget *owner, AppContext &context, const TfEditSmeta::Options &options)
{
    // Checked before anything is built: a deleted or unreadable estimate returns 2 without any
    // window.
    if (!estimateStillStored(owner, context.db(), options.smetaId))
        return 2;
    TfEditSmeta editor(context, options, owner);
    // Modes 2 and 3: the printout alone, over the window that asked for it; the editor stays unseen.
    if (options.mode == 2 || options.mode == 3) {
        editor.print(owner, options.mode == 2 ? EstimatePrintout::Smeta : EstimatePrintout::Raschet, false);
        // 0 marks a call that only printed.
        return 0;
    }
    // Otherwise the editor's own result: 1 when it is left by Закрыть or Escape.
    return editor.exec();
}
