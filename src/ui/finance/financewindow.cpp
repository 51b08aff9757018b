/*
 * Lists an estimate's payments or expenses in a table, shows totals in the status bar and runs the
 * add, edit, delete and print commands. open records the replacement count, then reads the
 * estimate and its rows. Each command writes through Finance or editFinanceRow, passing that
 * count, and then calls reloadAt. reloadAt re-reads the rows unless the estimate was replaced
 * meanwhile, sets the current row, then calls calcItog for the totals and updateCommands for the
 * enabled state. m_changed collects every successful write and becomes the window's result when it
 * closes.
 */
#include "financewindow.h"

#include "common/help.h"
#include "common/icons.h"
#include "common/messages.h"
#include "common/placement.h"
#include "common/tfabout.h"
#include "common/treeviews.h"
#include "finance/financelistmodel.h"
#include "financedialog.h"
#include "financeprint.h"
#include "storage/replacedestimates.h"
#include "format/formats.h"
#include "settings/appcontext.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QSize MinimumSize(500, 300);

bool isPayments(Finance::Book book)
{
    return book == Finance::Book::Payments;
}

} // namespace

FinanceWindow::FinanceWindow(AppContext &context, Finance::Book book, int smetaId, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint), m_context(context),
      m_book(book), m_smetaId(smetaId), m_model(new FinanceListModel(this))
{
    setMinimumSize(MinimumSize);

    // The table must exist before buildCommands, whose context-menu connection uses m_list.
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("grList"));
    m_list->setModel(m_model);
    setUpRowList(m_list);
    m_list->horizontalHeader()->setSectionsMovable(false);
    m_list->horizontalHeader()->setSectionResizeMode(FinanceListModel::ColPrim, QHeaderView::Stretch);
    m_list->setColumnWidth(FinanceListModel::ColDate, 80);
    m_list->setColumnWidth(FinanceListModel::ColSumma, 110);
    connect(m_list, &QTableView::doubleClicked, this, &FinanceWindow::edit);
    // After every reset, the commands that need a row follow whether the list is empty.
    connect(m_model, &QAbstractItemModel::modelReset, this, &FinanceWindow::updateCommands);

    // Must run before the layout is built, which looks up the menu bar and tool bar by the object
    // names buildCommands gives them.
    buildCommands();
    m_statusBar = buildStatusBar();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setMenuBar(findChild<QMenuBar *>(QStringLiteral("mnuMain")));
    layout->addWidget(findChild<QToolBar *>(QStringLiteral("barTools")));
    layout->addWidget(m_list, 1);
    layout->addWidget(m_statusBar);

    // Without stored placement the window gets a default size and is centred on its owner, or
    // placed by Placement::place with (1, 0) when there is none.
    if (!Placement::restore(this, m_context.ini(), section())) {
        resize(560, 340);
        if (owner)
            Placement::place(this, Placement::centreOf(owner));
        else
            Placement::place(this, 1, 0);
    }
}

FinanceWindow::~FinanceWindow() = default;

const char *FinanceWindow::section() const
{
    return isPayments(m_book) ? "Oplata" : "Rashod";
}

void FinanceWindow::buildCommands()
{
    const bool payments = isPayments(m_book);
    // Each command is added to the window itself, so its shortcut works anywhere in the window; a
    // null slot leaves the action unconnected for a custom connection.
    const auto command = [this](const char *name, const QString &caption, const QString &hint, const QKeySequence &key,
                                void (FinanceWindow::*slot)()) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        if (slot)
            connect(action, &QAction::triggered, this, slot);
        addAction(action);
        return action;
    };
    QAction *add = command("btnAdd", QStringLiteral("Добавить"),
                           payments ? QStringLiteral("Добавить оплату") : QStringLiteral("Добавить расход"),
                           Qt::Key_Insert, &FinanceWindow::add);
    add->setIcon(Icons::get(QStringLiteral("list-add"), QStyle::SP_FileIcon));
    QAction *edit = command("btnEdit", QStringLiteral("Редакт."), QStringLiteral("Редактировать"), Qt::Key_F9,
                            &FinanceWindow::edit);
    edit->setIcon(Icons::get(QStringLiteral("document-edit"), QStyle::SP_FileDialogDetailedView));
    // "Открыть" runs the same edit as "Редакт.", bound to both Return and the keypad's Enter.
    QAction *open = command("btnOpenEnter", QStringLiteral("Открыть"), QStringLiteral("Открыть"), Qt::Key_Return,
                            &FinanceWindow::edit);
    open->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    QAction *remove = command("btnDelete", QStringLiteral("Удалить"),
                              payments ? QStringLiteral("Удалить оплату") : QStringLiteral("Удалить расход"),
                              QKeySequence(Qt::CTRL | Qt::Key_Delete), &FinanceWindow::remove);
    remove->setIcon(Icons::get(QStringLiteral("edit-delete"), QStyle::SP_TrashIcon));
    QAction *print = command("btnPrint", QStringLiteral("Печать"), QStringLiteral("Печать"),
                             QKeySequence(Qt::CTRL | Qt::Key_P), &FinanceWindow::print);
    print->setIcon(Icons::get(QStringLiteral("document-print"), QStyle::SP_FileIcon));
    // Close is not added to the window, so it has no shortcut of its own; Esc reaches reject
    // through QDialog.
    QAction *close = new QAction(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setIcon(Icons::get(QStringLiteral("application-exit"), QStyle::SP_DialogCloseButton));
    connect(close, &QAction::triggered, this, &FinanceWindow::reject);
    const int helpTopic = payments ? 17 : 18;
    QAction *help = command("btnHelp", QStringLiteral("Вызвать справку"), QStringLiteral("Вызвать справку"),
                            Qt::Key_F1, nullptr);
    help->setIcon(Icons::get(QStringLiteral("help-contents"), QStyle::SP_DialogHelpButton));
    connect(help, &QAction::triggered, this, [helpTopic] { Help::showTopic(helpTopic); });
    auto *about = new QAction(QStringLiteral("О программе.."), this);
    about->setObjectName(QStringLiteral("btnAbout"));
    connect(about, &QAction::triggered, this, [this] { TfAbout::showModal(this); });

    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnuMain"));
    QMenu *actions = menuBar->addMenu(QStringLiteral("Действия"));
    actions->addActions({add, edit, open, remove});
    actions->addSeparator();
    actions->addAction(print);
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
    toolBar->addActions({add, edit, remove, print});
    toolBar->addSeparator();
    toolBar->addAction(close);

    // The context menu holds only add, open and delete, and is positioned from viewport
    // coordinates.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this, add, open, remove](const QPoint &pos) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("mnuList"));
        menu.addActions({add, open, remove});
        menu.exec(m_list->viewport()->mapToGlobal(pos));
    });
}

QStatusBar *FinanceWindow::buildStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sbItog"));
    bar->setSizeGripEnabled(true);
    m_done = new QLabel(bar);
    m_done->setObjectName(QStringLiteral("lblDone"));
    m_rest = new QLabel(bar);
    m_rest->setObjectName(QStringLiteral("lblRest"));
    bar->addWidget(m_done, 1);
    bar->addWidget(m_rest, 1);
    return bar;
}

void FinanceWindow::open(QWidget *plannedItem)
{
    // Index 0 places the planned item before the paid and remainder labels.
    m_statusBar->insertWidget(0, plannedItem, 1);
    runReporting([this] {
        // Taken before the reads: the title names the estimate read now, for the window's life.
        m_replacementsSeen = ReplacedEstimates::count(m_context.db());
        m_estimate = Finance::estimate(m_context.db(), m_smetaId);
        m_model->setRows(Finance::load(m_context.db(), m_book, m_smetaId));
    });
    const EstimateHeader &h = m_estimate.header;
    // The estimate number is left out when the header has none.
    setWindowTitle((isPayments(m_book) ? QStringLiteral("Оплаты / Смета №") : QStringLiteral("Расходы / Смета №"))
                   + (h.nn ? QString::number(*h.nn) : QString()) + u' ' + h.objectD + u' ' + h.tipWork);
    // The last row, the latest payment or expense, is current.
    const int rows = m_model->rowCount();
    // reloadAt reads the rows again and fills the totals; with no rows un is 0 and no row becomes
    // current.
    reloadAt(rows > 0 ? m_model->rowAt(rows - 1).un : 0);
}

bool FinanceWindow::estimateReplaced()
{
    return ReplacedEstimates::replacedSince(m_context.db(), m_replacementsSeen);
}

void FinanceWindow::calcItog()
{
    runReporting([this] {
        // As in reloadAt: the totals stay those of the rows shown.
        if (estimateReplaced())
            return;
        // Re-read so that the planned amount reflects a change just stored, such as TfRashod's
        // planned expenses.
        m_estimate = Finance::estimate(m_context.db(), m_smetaId);
        // Totals come from the planned amount of this book and the rows now in the model, not from
        // another read.
        const Finance::Totals totals = Finance::totals(Finance::planned(m_book, m_estimate), m_model->rows());
        showPlanned(totals.planned);
        m_done->setText((isPayments(m_book) ? QStringLiteral(" Оплачено: ") : QStringLiteral(" Расходы: "))
                        + Formats::Amount(totals.done));
        m_rest->setText(QStringLiteral(" Остаток: ") + Formats::Amount(totals.remainder));
    });
}

void FinanceWindow::reloadAt(int un)
{
    // Updates are suspended over the reset and the change of current row, and turned back on along
    // both exit paths.
    m_list->setUpdatesEnabled(false);
    bool replaced = false;
    runReporting([this, &replaced] {
        // Another estimate may stand under this key since a restore elsewhere: its rows are not
        // shown under this one's title, and the window keeps what it showed. The command that led
        // here has told the user already (every command checks the same).
        replaced = estimateReplaced();
        if (!replaced)
            m_model->setRows(Finance::load(m_context.db(), m_book, m_smetaId));
    });
    if (replaced) {
        m_list->setUpdatesEnabled(true);
        return;
    }
    // If the wanted number is not among the rows, for example un 0 after the last row was deleted,
    // the first row becomes current.
    int row = m_model->rowOf(un);
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    if (row >= 0) {
        m_list->setCurrentIndex(m_model->index(row, FinanceListModel::ColDate));
        m_list->scrollTo(m_list->currentIndex());
    }
    m_list->setUpdatesEnabled(true);
    // The totals and the enabled commands are refreshed only when the rows were actually re-read.
    calcItog();
    updateCommands();
}

void FinanceWindow::updateCommands()
{
    const bool hasRows = m_model->rowCount() > 0;
    // The object names must match those given in buildCommands; "Добавить" stays enabled even on
    // an empty list.
    for (const char *name : {"btnEdit", "btnOpenEnter", "btnDelete", "btnPrint"})
        findChild<QAction *>(QLatin1String(name))->setEnabled(hasRows);
}

int FinanceWindow::currentUn() const
{
    const QModelIndex current = m_list->currentIndex();
    // 0 means no current row, which edit treats as nothing to do.
    return current.isValid() ? m_model->rowAt(current.row()).un : 0;
}

void FinanceWindow::add()
{
    int un = 0;
    const QPoint at = Placement::centreOf(this);
    // The dialog opens centred on this window; on any result but 1 the list is left as it is.
    if (editFinanceRow(this, m_context.db(), m_book, FinanceDialog::New, at.x(), at.y(), un, m_smetaId, m_replacementsSeen) != 1)
        return;
    m_changed = true;
    reloadAt(un);
}

void FinanceWindow::edit()
{
    int un = currentUn();
    if (un == 0)
        return;
    const QPoint at = Placement::centreOf(this);
    if (editFinanceRow(this, m_context.db(), m_book, FinanceDialog::Edit, at.x(), at.y(), un, m_smetaId,
                       m_replacementsSeen) == 1)
        m_changed = true;
    // Also after a refusal: the row may have gone on another workstation.
    reloadAt(un);
}

void FinanceWindow::remove()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    const QPoint at = Placement::centreOf(this);
    // Nothing is deleted unless the user confirms with 1.
    if (ShowMess(2, at.x(), at.y(), QStringLiteral("Удалить запись?"), QStringLiteral("Удаление")) != 1)
        return;
    // Copied before the write, because reloadAt replaces the model's rows.
    const FinanceRow shown = m_model->rowAt(current.row());
    // The row after it becomes current; after the last row, the first one.
    const int next = current.row() + 1 < m_model->rowCount() ? m_model->rowAt(current.row() + 1).un : 0;
    runReporting([this, &shown] {
        Finance::remove(m_context.db(), m_book, shown, m_replacementsSeen);
        // Set only when Finance::remove did not throw; the list is re-read in either case.
        m_changed = true;
    });
    reloadAt(next);
}

void FinanceWindow::print()
{
    // The printout reads the estimate by its key: not another estimate's rows under this title.
    bool sameEstimate = false;
    runReporting([this, &sameEstimate] {
        // Throws when the estimate was replaced since the window read it, leaving sameEstimate
        // false so nothing is printed.
        Finance::requireEstimateAsRead(m_context.db(), m_replacementsSeen);
        sameEstimate = true;
    });
    if (sameEstimate)
        printFinance(this, m_context, m_book, m_smetaId);
}

void FinanceWindow::reject()
{
    // "Закрыть", Esc and the close box alike: a change made here is reported, so that the
    // journal and the editor re-read their totals.
    done(m_changed ? 1 : 2);
}

void FinanceWindow::done(int result)
{
    // Placement is stored on every close path, since reject ends here as well, before the dialog
    // closes.
    runReporting([this] { Placement::store(this, m_context.ini(), section()); });
    QDialog::done(result);
}
