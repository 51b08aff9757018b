#include "tfsearch.h"

#include "common/help.h"
#include "common/messages.h"
#include "common/placement.h"
#include "common/searchfilter.h"
#include "common/tfabout.h"
#include "format/formats.h"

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

namespace {
constexpr int HelpTopic = 0;
} // namespace

PickListModel::PickListModel(int kind, QList<PickList::Entry> entries, QObject *parent)
    : QAbstractTableModel(parent), m_kind(kind), m_entries(std::move(entries))
{
}

int PickListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int PickListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (m_kind == PickList::Coefficients ? 2 : 1);
}

QVariant PickListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const PickList::Entry &entry = entryAt(index.row());
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? entry.name : (entry.koef ? Formats::Coefficient(*entry.koef) : QString());
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant PickListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Название") : QStringLiteral("Значение");
    return {};
}

TfSearch::TfSearch(int kind, QList<PickList::Entry> entries, QWidget *parent)
    : QDialog(parent), m_model(new PickListModel(kind, std::move(entries), this)), m_list(new QTableView(this))
{
    setObjectName(QStringLiteral("TfSearch"));
    setWindowTitle(PickList::caption(kind));

    m_list->setObjectName(QStringLiteral("grList"));
    m_search = new SearchFilter(m_model, 0, m_list, this);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->setShowGrid(false);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->installEventFilter(this);
    connect(m_list, &QTableView::doubleClicked, this, &TfSearch::choose);

    buildMenus();

    auto *selectButton = new QPushButton(QStringLiteral("Выбрать"), this);
    selectButton->setObjectName(QStringLiteral("btnSelectButton"));
    selectButton->setAutoDefault(false);
    connect(selectButton, &QPushButton::clicked, m_select, &QAction::trigger);
    connect(m_select, &QAction::enabledChanged, selectButton, &QWidget::setEnabled);
    auto *closeButton = new QPushButton(QStringLiteral("Отмена"), this);
    closeButton->setObjectName(QStringLiteral("btnCloseButton"));
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &TfSearch::reject);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
    searchRow->addWidget(m_search->searchBar(), 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(selectButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(findChild<QMenuBar *>());
    layout->addLayout(searchRow);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    resize(kind == PickList::Coefficients ? 468 : 360, 400);
    if (kind == PickList::Coefficients)
        m_list->setColumnWidth(1, 90);
    m_select->setEnabled(shownCount() > 0);
    connect(m_search, &SearchFilter::changed, this, [this] { m_select->setEnabled(shownCount() > 0); });
    m_list->setFocus();
}

void TfSearch::buildMenus()
{
    auto *menuBar = new QMenuBar(this);
    m_search->addCommandsTo(menuBar->addMenu(QStringLiteral("Поиск")));
    QMenu *help = menuBar->addMenu(QStringLiteral("Помощь"));
    QAction *helpAction = help->addAction(QStringLiteral("Вызвать справку"), this, [] { Help::showTopic(HelpTopic); });
    helpAction->setObjectName(QStringLiteral("btnHelp"));
    helpAction->setShortcut(Qt::Key_F1);
    helpAction->setShortcutContext(Qt::WindowShortcut);
    QAction *about = help->addAction(QStringLiteral("О программе.."), this, [this] { TfAbout::showModal(this); });
    about->setObjectName(QStringLiteral("btnAbout"));

    m_select = new QAction(QStringLiteral("Выбрать"), this);
    m_select->setObjectName(QStringLiteral("btnSelect"));
    connect(m_select, &QAction::triggered, this, &TfSearch::choose);
    auto *close = new QAction(QStringLiteral("Отмена"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QAction::triggered, this, &TfSearch::reject);
    m_list->addAction(m_select);
    m_list->addAction(close);
}

QString TfSearch::searchText() const
{
    return m_search->text();
}

bool TfSearch::prefixMode() const
{
    return m_search->prefixMode();
}

int TfSearch::shownCount() const
{
    return m_search->shownCount();
}

void TfSearch::clearSearch()
{
    m_search->clear();
}

const PickList::Entry *TfSearch::currentEntry() const
{
    const int row = m_search->currentSourceRow();
    return row >= 0 ? &m_model->entryAt(row) : nullptr;
}

QString TfSearch::currentName() const
{
    const PickList::Entry *entry = currentEntry();
    return entry ? entry->name : QString();
}

std::optional<Money> TfSearch::currentKoef() const
{
    const PickList::Entry *entry = currentEntry();
    return entry ? entry->koef : std::nullopt;
}

void TfSearch::choose()
{
    if (shownCount() > 0)
        done(1);
}

void TfSearch::reject()
{
    done(2);
}

bool TfSearch::eventFilter(QObject *watched, QEvent *event)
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

int ShowSearch(Database &db, int kind, int x, int y, qint64 &koef, QString &text)
{
    const QList<PickList::Entry> entries = PickList::load(db, kind);
    if (entries.isEmpty()) {
        text.clear();
        if (kind != PickList::LineNames)
            koef = 0;
        ShowMess(3, 0, 0, QStringLiteral("Значения отсутствуют."), QStringLiteral("Список пуст"));
        return 0;
    }
    TfSearch dialog(kind, entries, Placement::mainWindow());
    Placement::place(&dialog, x, y);
    const int result = dialog.exec();
    text = dialog.currentName();
    if (kind == PickList::Coefficients)
        koef = dialog.currentKoef() ? dialog.currentKoef()->units() : 0;
    else if (kind != PickList::LineNames)
        koef = 0;
    return result;
}
