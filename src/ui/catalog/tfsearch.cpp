#include "tfsearch.h"

#include "common/help.h"
#include "common/icons.h"
#include "common/messages.h"
#include "common/placement.h"
#include "common/tfabout.h"
#include "format/formats.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr int HelpTopic = 0;
const QString SearchHint = QStringLiteral("Для выполнения поиска набирайте на клавиатуре\n"
                                          "необходимые символы. Список будет динамически\n"
                                          "отфильтровываться.");
} // namespace

PickListModel::PickListModel(int kind, QList<PickList::Entry> entries, QObject *parent)
    : QAbstractTableModel(parent), m_kind(kind), m_entries(std::move(entries))
{
    m_visible.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i)
        m_visible.append(i);
}

bool PickListModel::applyFilter(const QString &searchText, bool prefix, bool refuseEmpty)
{
    QList<int> visible;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (PickList::matches(m_entries.at(i).name, searchText, prefix))
            visible.append(i);
    }
    if (visible.isEmpty() && refuseEmpty)
        return false;
    beginResetModel();
    m_visible = std::move(visible);
    endResetModel();
    return true;
}

int PickListModel::rowOfEntry(int entryIndex) const
{
    return static_cast<int>(m_visible.indexOf(entryIndex));
}

int PickListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_visible.size());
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
    : QDialog(parent), m_kind(kind), m_model(new PickListModel(kind, std::move(entries), this))
{
    setObjectName(QStringLiteral("TfSearch"));
    setWindowTitle(PickList::caption(kind));

    m_searchBar = new QLineEdit(this);
    m_searchBar->setObjectName(QStringLiteral("edSearch"));
    m_searchBar->setReadOnly(true);
    m_searchBar->setFocusPolicy(Qt::NoFocus);
    m_searchBar->setToolTip(SearchHint);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("grList"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->setShowGrid(false);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->installEventFilter(this);
    QPalette colours = m_list->palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Inactive, QPalette::Mid));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, colours.color(QPalette::Active, QPalette::Text));
    m_list->setPalette(colours);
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
    searchRow->addWidget(m_searchBar, 1);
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
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0, 0));
    m_select->setEnabled(m_model->rowCount() > 0);
    updateCommands();
    m_list->setFocus();
}

void TfSearch::buildMenus()
{
    auto *menuBar = new QMenuBar(this);
    QMenu *search = menuBar->addMenu(QStringLiteral("Поиск"));
    m_searchFirst = search->addAction(QStringLiteral("По первым буквам"), this, [this] { setPrefixMode(true); });
    m_searchFirst->setObjectName(QStringLiteral("btnSearchFirst"));
    m_searchFirst->setShortcut(Qt::Key_F3);
    m_searchFirst->setCheckable(true);
    m_searchIn = search->addAction(QStringLiteral("Внутри текста"), this, [this] { setPrefixMode(false); });
    m_searchIn->setObjectName(QStringLiteral("btnSearchIn"));
    m_searchIn->setShortcut(Qt::Key_F4);
    m_searchIn->setCheckable(true);
    m_delSearch = search->addAction(Icons::get(QStringLiteral("edit-clear"), QStyle::SP_LineEditClearButton),
                                    QStringLiteral("Очистить поле поиска"), this, &TfSearch::clearSearch);
    m_delSearch->setObjectName(QStringLiteral("btnDelSearch"));
    m_delSearch->setShortcut(Qt::Key_Delete);
    m_bkSp = search->addAction(QStringLiteral("Удалить последний символ"), this, &TfSearch::dropLastCharacter);
    m_bkSp->setObjectName(QStringLiteral("btnBkSp"));
    m_bkSp->setShortcut(Qt::Key_Backspace);
    QMenu *help = menuBar->addMenu(QStringLiteral("Помощь"));
    QAction *helpAction = help->addAction(QStringLiteral("Вызвать справку"), this, [] { Help::showTopic(HelpTopic); });
    helpAction->setObjectName(QStringLiteral("btnHelp"));
    helpAction->setShortcut(Qt::Key_F1);
    QAction *about = help->addAction(QStringLiteral("О программе.."), this, [this] { TfAbout::showModal(this); });
    about->setObjectName(QStringLiteral("btnAbout"));

    m_searchBar->addAction(m_delSearch, QLineEdit::TrailingPosition);

    m_select = new QAction(QStringLiteral("Выбрать"), this);
    m_select->setObjectName(QStringLiteral("btnSelect"));
    connect(m_select, &QAction::triggered, this, &TfSearch::choose);
    auto *close = new QAction(QStringLiteral("Отмена"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QAction::triggered, this, &TfSearch::reject);
    m_list->addAction(m_select);
    m_list->addAction(close);
    for (QAction *action : {m_searchFirst, m_searchIn, m_delSearch, m_bkSp, helpAction})
        action->setShortcutContext(Qt::WindowShortcut);
}

int TfSearch::shownCount() const
{
    return m_model->rowCount();
}

int TfSearch::currentEntry() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? m_model->entryIndexAt(current.row()) : -1;
}

void TfSearch::setCurrentEntry(int entryIndex)
{
    int row = entryIndex >= 0 ? m_model->rowOfEntry(entryIndex) : -1;
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    if (row >= 0)
        m_list->setCurrentIndex(m_model->index(row, 0));
}

QString TfSearch::currentName() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? m_model->entryAt(current.row()).name : QString();
}

std::optional<Money> TfSearch::currentKoef() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? m_model->entryAt(current.row()).koef : std::nullopt;
}

void TfSearch::updateCommands()
{
    m_searchBar->setText(m_searchText);
    m_delSearch->setEnabled(!m_searchText.isEmpty());
    m_bkSp->setEnabled(!m_searchText.isEmpty());
    m_searchFirst->setChecked(m_prefix);
    m_searchIn->setChecked(!m_prefix);
}

void TfSearch::refilter(const QString &text, bool refuseEmpty)
{
    const int remembered = currentEntry();
    if (m_model->applyFilter(text, m_prefix, refuseEmpty))
        m_searchText = text;
    else
        QApplication::beep();
    setCurrentEntry(remembered);
    m_select->setEnabled(m_model->rowCount() > 0);
    updateCommands();
}

void TfSearch::typeCharacter(QChar c)
{
    if (m_model->rowCount() == 0)
        return;
    refilter((m_searchText + c).toLower(), true);
}

void TfSearch::dropLastCharacter()
{
    refilter(m_searchText.left(m_searchText.size() - 1), false);
}

void TfSearch::clearSearch()
{
    refilter(QString(), false);
}

void TfSearch::setPrefixMode(bool prefix)
{
    m_prefix = prefix;
    refilter(m_searchText, false);
}

void TfSearch::choose()
{
    if (m_model->rowCount() > 0)
        done(1);
}

void TfSearch::reject()
{
    done(2);
}

bool TfSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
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
        const QString typed = key->text();
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!command && typed.size() == 1 && typed.at(0).unicode() >= 32 && typed.at(0) != QChar(0x7F)) {
            typeCharacter(typed.at(0));
            return true;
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
