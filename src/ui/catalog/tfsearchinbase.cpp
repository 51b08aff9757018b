/*
 * A window that lists the estimates holding a given line name and opens the chosen one in the
 * estimate editor. ShowSearchInBase first picks a name when none is given, then runs search.
 * search replaces the name, the list and the footer sum only after a successful read. The menu,
 * toolbar, context menu and a click on the search box share the same actions; searching again goes
 * through the pick list of line names. openEstimate hands the editor a copy of the options given
 * at construction, aimed at the current estimate and its first matching line.
 */
#include "tfsearchinbase.h"

#include "catalog/picklist.h"
#include "catalog/searchinbase.h"
#include "catalog/tfsearch.h"
#include "common/help.h"
#include "common/icons.h"
#include "common/messages.h"
#include "common/placement.h"
#include "common/tfabout.h"
#include "common/treeviews.h"
#include "journal/footerbar.h"
#include "journal/journal.h"
#include "journal/journalfilter.h"
#include "journal/journalmodel.h"
#include "settings/appcontext.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int HelpTopic = 20;
// The ini section of the window's placement: read in the constructor and written in done.
const char *const Section = "SearchInBase";

// The pick list of the line names of all estimates centred on (x, y); the chosen name, or nothing.
std::optional<QString> pickName(QWidget *owner, Database &db, int x, int y)
{
    qint64 koef = 0;
    QString name;
    int result = 0;
    // When runReporting catches a failure, result stays 0 and no name comes back.
    runReporting([&] { result = ShowSearch(owner, db, PickList::LineNames, x, y, koef, name); });
    return result == 1 ? std::optional<QString>(name) : std::nullopt;
}

} // namespace

TfSearchInBase::TfSearchInBase(AppContext &context, const TfEditSmeta::Options &editor, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint), m_context(context),
      m_editor(editor), m_model(new JournalModel(this)), m_proxy(new JournalProxy(this))
{
    setObjectName(QStringLiteral("TfSearchInBase"));
    setWindowTitle(QStringLiteral("Поиск в сметах"));
    // Modal to the window that opened it only, as the editor it opens is: the catalog, a window
    // of its own that the editor shows, must not be blocked by this one.
    setWindowModality(Qt::WindowModal);
    setMinimumSize(300, 200);
    m_proxy->setJournalModel(m_model);

    m_searchText = new QLineEdit(this);
    m_searchText->setObjectName(QStringLiteral("edSearch"));
    // The box cannot be typed into or focused. The event filter turns a left click on it into a
    // new pick.
    m_searchText->setReadOnly(true);
    m_searchText->setToolTip(QStringLiteral("Значение поиска"));
    m_searchText->setFocusPolicy(Qt::NoFocus);
    m_searchText->installEventFilter(this);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("grList"));
    m_list->setModel(m_proxy);
    setUpRowList(m_list);
    m_list->horizontalHeader()->setSectionsMovable(false);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // The id and the payment and discount columns stay hidden, since the list is for finding an
    // estimate. openEstimate still reads the id through the proxy.
    for (const int hidden : {JournalModel::ColId, JournalModel::ColRashod, JournalModel::ColOplata, JournalModel::ColSkidka})
        m_list->setColumnHidden(hidden, true);
    const std::pair<int, int> widths[] = {
        {JournalModel::ColDate, 70},     {JournalModel::ColNn, 45},      {JournalModel::ColCustomer, 140},
        {JournalModel::ColObject, 150},  {JournalModel::ColWork, 130},   {JournalModel::ColSumSmeta, 90},
        {JournalModel::ColBrigade, 100}, {JournalModel::ColContractor, 120}};
    for (const auto &[column, width] : widths)
        m_list->setColumnWidth(column, width);
    // A double click on an empty list does nothing, the same as the disabled "Открыть".
    connect(m_list, &QTableView::doubleClicked, this, [this] {
        if (m_proxy->rowCount() > 0)
            openEstimate();
    });
    // The footer takes the list's header so that its sums line up with the columns.
    m_footer = new FooterBar(m_list->horizontalHeader(), this);

    buildCommands();

    auto *searchBar = new QHBoxLayout;
    searchBar->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
    searchBar->addWidget(m_searchText, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->setSpacing(2);
    // The menu bar and toolbar made in buildCommands are found here by object name, so
    // buildCommands must run before this layout is built.
    layout->setMenuBar(findChild<QMenuBar *>(QStringLiteral("mnuMain")));
    layout->addWidget(findChild<QToolBar *>(QStringLiteral("barTools")));
    layout->addLayout(searchBar);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_footer);

    // A saved placement wins; without one the window gets a default size that fits the screen.
    if (!Placement::restore(this, m_context.ini(), Section))
        Placement::resizeWithinScreen(this, {900, 420});
    // "Открыть" starts disabled until search fills the list.
    updateCommands();
}

TfSearchInBase::~TfSearchInBase() = default;

void TfSearchInBase::buildCommands()
{
    // Each action is added to the window with a window-wide shortcut, so its key works wherever
    // the focus is in this window.
    const auto command = [this](const char *name, const QString &caption, const QKeySequence &key) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        addAction(action);
        return action;
    };
    QAction *search = command("bSearch", QStringLiteral("Поиск"), QKeySequence(Qt::CTRL | Qt::Key_F));
    search->setIcon(Icons::get(QStringLiteral("edit-find"), QStyle::SP_FileDialogContentsView));
    connect(search, &QAction::triggered, this, &TfSearchInBase::searchAgain);
    QAction *select = command("btnSelect", QStringLiteral("Открыть"), Qt::Key_Return);
    // Both the main Return key and the keypad's Enter open the estimate.
    select->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    select->setToolTip(QStringLiteral("Открыть смету"));
    select->setIcon(Icons::get(QStringLiteral("document-open"), QStyle::SP_DialogOpenButton));
    connect(select, &QAction::triggered, this, &TfSearchInBase::openEstimate);
    QAction *close = command("btnClose", QStringLiteral("Выход"), Qt::Key_Escape);
    close->setIcon(Icons::get(QStringLiteral("application-exit"), QStyle::SP_DialogCloseButton));
    // Escape and "Выход" go through reject, which closes with 2.
    connect(close, &QAction::triggered, this, &TfSearchInBase::reject);
    QAction *help = command("btnHelp", QStringLiteral("Вызвать справку"), Qt::Key_F1);
    help->setIcon(Icons::get(QStringLiteral("help-contents"), QStyle::SP_DialogHelpButton));
    connect(help, &QAction::triggered, this, [] { Help::showTopic(HelpTopic); });
    QAction *about = command("btnAbout", QStringLiteral("О программе.."), {});
    connect(about, &QAction::triggered, this, [this] { TfAbout::showModal(this); });

    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnuMain"));
    QMenu *actions = menuBar->addMenu(QStringLiteral("Действия"));
    actions->addActions({search, select});
    actions->addSeparator();
    actions->addAction(close);
    QMenu *helpMenu = menuBar->addMenu(QStringLiteral("Помощь"));
    helpMenu->addAction(help);
    helpMenu->addSeparator();
    helpMenu->addAction(about);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("barTools"));
    toolBar->setIconSize(QSize(24, 24));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addActions({search, select});
    toolBar->addSeparator();
    toolBar->addAction(close);

    // The context menu is built anew on each request, from the same actions as the menu bar.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this, search, select, close](const QPoint &pos) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("mnuList"));
        menu.addActions({search, select, close});
        menu.exec(m_list->viewport()->mapToGlobal(pos));
    });
}

bool TfSearchInBase::search(const QString &name)
{
    // The window changes only once the estimates are read: after a failed read it goes on
    // showing the last search whole, its name and its list together.
    std::optional<QList<JournalRow>> rows;
    // On a failed read rows stays empty, and the function returns before anything in the window
    // changes.
    runReporting([&] { rows = Journal::loadHolding(m_context.db(), name); });
    if (!rows)
        return false;
    m_name = name;
    m_searchText->setText(name);
    m_model->setRows(*rows);
    // The first row becomes current so that Enter can open it at once.
    if (m_proxy->rowCount() > 0)
        m_list->setCurrentIndex(m_proxy->index(0, JournalModel::ColDate));
    // The footer shows the estimate-sum total of the rows the proxy shows.
    m_footer->setSums({{JournalModel::ColSumSmeta, m_proxy->sumText(JournalModel::ColSumSmeta)}});
    updateCommands();
    return true;
}

void TfSearchInBase::searchAgain()
{
    const QPoint at = Placement::centreOf(this);
    // A cancelled or failed pick leaves the current search as it was.
    if (const std::optional<QString> name = pickName(this, m_context.db(), at.x(), at.y()))
        search(*name);
}

int TfSearchInBase::currentId() const
{
    const QModelIndex current = m_list->currentIndex();
    // 0 stands for no current row, and openEstimate then does nothing.
    return current.isValid() ? m_proxy->idAt(current.row()) : 0;
}

void TfSearchInBase::openEstimate()
{
    const int id = currentId();
    if (id == 0)
        return;
    TfEditSmeta::Options options = m_editor;
    options.mode = 1;
    options.smetaId = id;
    options.locateLineId = 0;
    // locateLineId stays 0 when this read fails. The editor still opens, only without a line to go
    // to.
    runReporting([&] { options.locateLineId = SearchInBase::firstLine(m_context.db(), id, m_name); });
    ShowEditSmeta(this, m_context, options);
}

QString TfSearchInBase::footerText() const
{
    return m_footer->sumText(JournalModel::ColSumSmeta);
}

void TfSearchInBase::updateCommands()
{
    findChild<QAction *>(QStringLiteral("btnSelect"))->setEnabled(m_proxy->rowCount() > 0);
}

bool TfSearchInBase::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the searched name picks another one.
    if (watched == m_searchText && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        searchAgain();
        // Returning true consumes the release, so the box does not handle it too.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfSearchInBase::reject()
{
    // Escape and the window's close button return 2, not QDialog's 0, and go through done so the
    // placement is stored.
    done(2);
}

void TfSearchInBase::done(int result)
{
    // A failure to store the placement is reported but does not stop the window from closing.
    runReporting([this] { Placement::store(this, m_context.ini(), Section); });
    QDialog::done(result);
}

int ShowSearchInBase(QWidget *owner, AppContext &context, int x, int y, const QString &name,
                     const TfEditSmeta::Options &editor)
{
    TfSearchInBase window(context, editor, owner);
    Placement::place(&window, x, y);
    QString searched = name;
    // With no name given, one is picked first. A cancelled pick returns 0 before the window is
    // ever shown.
    if (searched.isEmpty()) {
        const std::optional<QString> picked = pickName(owner, context.db(), x, y);
        if (!picked)
            return 0;
        searched = *picked;
    }
    if (!window.search(searched))
        return 0;
    if (window.listModel()->rowCount() == 0) {
        // When no estimate holds the name, the user is told and 0 is returned, without showing the
        // window.
        ShowMess(3, 0, 0, QStringLiteral("Значения отсутствуют."), QStringLiteral("Список пуст"));
        return 0;
    }
    // exec returns what done receives: 2 from reject and the close commands.
    return window.exec();
}
