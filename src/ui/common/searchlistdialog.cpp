/*
 * Builds a pick list: a table view filtered by a SearchFilter, a menu bar with the search commands
 * and help, and "Выбрать"/"Отмена" commands shared by the buttons, the context menu and the keys.
 * Choosing ends the dialog with 1 and cancelling with 2. Choosing is enabled only while the filter
 * shows at least one row. Subclasses read the chosen row through currentSourceRow().
 */
#include "searchlistdialog.h"

#include "help.h"
#include "messages.h"
#include "searchfilter.h"
#include "tfabout.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

SearchListDialog::SearchListDialog(QAbstractItemModel *model, int nameColumn, int helpTopic, QWidget *parent)
    : QDialog(parent), m_list(new QTableView(this))
{
    // Reparenting gives the dialog ownership of the model, so the model is deleted with it.
    model->setParent(this);
    m_list->setObjectName(QStringLiteral("grList"));
    // The filter replaces the view's model with its proxy, so the header settings below apply to
    // the proxy's columns.
    m_search = new SearchFilter(model, nameColumn, m_list, this);
    m_list->verticalHeader()->hide();
    // Rows are the font height plus 6 pixels, the same minimum RowDelegate uses.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->setShowGrid(false);
    // The context menu shows the list's own actions, "Выбрать" and "Отмена", added in buildMenus.
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    // This filter is installed after the SearchFilter's, and Qt runs the latest filter first, so
    // it sees key presses first. It takes only Enter and Escape, so typed characters still reach
    // the search.
    m_list->installEventFilter(this);
    connect(m_list, &QTableView::doubleClicked, this, &SearchListDialog::choose);

    // buildMenus creates m_select, which the select button connects to below, so it must run
    // first.
    buildMenus(helpTopic);

    auto *selectButton = new QPushButton(QStringLiteral("Выбрать"), this);
    selectButton->setObjectName(QStringLiteral("btnSelectButton"));
    // Neither button is auto-default, so Enter is not taken by a button but handled by the list's
    // event filter.
    selectButton->setAutoDefault(false);
    connect(selectButton, &QPushButton::clicked, m_select, &QAction::trigger);
    // The button's enabled state follows the action's.
    connect(m_select, &QAction::enabledChanged, selectButton, &QWidget::setEnabled);
    auto *closeButton = new QPushButton(QStringLiteral("Отмена"), this);
    closeButton->setObjectName(QStringLiteral("btnCloseButton"));
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &SearchListDialog::reject);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
    searchRow->addWidget(m_search->searchBar(), 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(selectButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    // The menu bar made in buildMenus is found as a child and set above the rows.
    layout->setMenuBar(findChild<QMenuBar *>());
    layout->addLayout(searchRow);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    // The initial state is set here, and the changed signal keeps it current after every search
    // command.
    m_select->setEnabled(shownCount() > 0);
    connect(m_search, &SearchFilter::changed, this, [this] { m_select->setEnabled(shownCount() > 0); });
    m_list->setFocus();
}

void SearchListDialog::buildMenus(int helpTopic)
{
    auto *menuBar = new QMenuBar(this);
    m_search->addCommandsTo(menuBar->addMenu(QStringLiteral("Поиск")));
    QMenu *help = menuBar->addMenu(QStringLiteral("Помощь"));
    QAction *helpAction =
        help->addAction(QStringLiteral("Вызвать справку"), this, [helpTopic] { Help::showTopic(helpTopic); });
    helpAction->setObjectName(QStringLiteral("btnHelp"));
    helpAction->setShortcut(Qt::Key_F1);
    helpAction->setShortcutContext(Qt::WindowShortcut);
    QAction *about = help->addAction(QStringLiteral("О программе.."), this, [this] { TfAbout::showModal(this); });
    about->setObjectName(QStringLiteral("btnAbout"));

    m_select = new QAction(QStringLiteral("Выбрать"), this);
    m_select->setObjectName(QStringLiteral("btnSelect"));
    connect(m_select, &QAction::triggered, this, &SearchListDialog::choose);
    auto *close = new QAction(QStringLiteral("Отмена"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QAction::triggered, this, &SearchListDialog::reject);
    m_list->addAction(m_select);
    m_list->addAction(close);
}

QString SearchListDialog::searchText() const
{
    return m_search->text();
}

bool SearchListDialog::prefixMode() const
{
    return m_search->prefixMode();
}

int SearchListDialog::shownCount() const
{
    return m_search->shownCount();
}

void SearchListDialog::clearSearch()
{
    m_search->clear();
}

int SearchListDialog::currentSourceRow() const
{
    return m_search->currentSourceRow();
}

void SearchListDialog::reportEmptyList()
{
    ShowMess(3, 0, 0, QStringLiteral("Значения отсутствуют."), QStringLiteral("Список пуст"));
}

void SearchListDialog::choose()
{
    // While the list shows no rows this does nothing, so Enter or a double click on an empty list
    // does not close the dialog.
    if (shownCount() > 0)
        done(1);
}

void SearchListDialog::reject()
{
    // Overriding reject makes Escape and the close box end the dialog with 2, like the "Отмена"
    // button.
    done(2);
}

bool SearchListDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
