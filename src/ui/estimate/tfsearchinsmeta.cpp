#include "tfsearchinsmeta.h"

#include "common/help.h"
#include "common/messages.h"
#include "common/placement.h"
#include "common/searchfilter.h"
#include "common/tfabout.h"
#include "estimate/searchinsmeta.h"
#include "settings/inifile.h"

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
constexpr int HelpTopic = 19;
const char *const Section = "SearchInSmeta";
const char *const PlacementKey = "Placement";
} // namespace

TfSearchInSmeta::TfSearchInSmeta(QList<ContentLine> lines, QWidget *parent)
    : QDialog(parent), m_model(new SearchInSmetaModel(std::move(lines), this)), m_list(new QTableView(this))
{
    setObjectName(QStringLiteral("TfSearchInSmeta"));
    setWindowTitle(QStringLiteral("Поиск в смете"));
    setMinimumSize(300, 200);

    m_search = new SearchFilter(m_model, SearchInSmetaModel::ColName, m_list, this);
    setUpList();
    buildMenus();

    auto *selectButton = new QPushButton(QStringLiteral("Выбрать"), this);
    selectButton->setObjectName(QStringLiteral("btnSelectButton"));
    selectButton->setAutoDefault(false);
    connect(selectButton, &QPushButton::clicked, m_select, &QAction::trigger);
    connect(m_select, &QAction::enabledChanged, selectButton, &QWidget::setEnabled);
    auto *closeButton = new QPushButton(QStringLiteral("Отмена"), this);
    closeButton->setObjectName(QStringLiteral("btnCloseButton"));
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &TfSearchInSmeta::reject);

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

    resize(720, 420);
    m_select->setEnabled(shownCount() > 0);
    connect(m_search, &SearchFilter::changed, this, [this] { m_select->setEnabled(shownCount() > 0); });
    m_list->setFocus();
}

void TfSearchInSmeta::setUpList()
{
    m_list->setObjectName(QStringLiteral("grList"));
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    QHeaderView *header = m_list->horizontalHeader();
    header->setSectionResizeMode(SearchInSmetaModel::ColName, QHeaderView::Stretch);
    header->setHighlightSections(false);
    m_list->setColumnWidth(SearchInSmetaModel::ColEdIzm, 60);
    m_list->setColumnWidth(SearchInSmetaModel::ColKol, 80);
    m_list->setColumnWidth(SearchInSmetaModel::ColPrice, 100);
    m_list->setColumnWidth(SearchInSmetaModel::ColKoef, 50);
    m_list->setColumnWidth(SearchInSmetaModel::ColSumma, 100);
    m_list->setShowGrid(false);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->installEventFilter(this);
    connect(m_list, &QTableView::doubleClicked, this, &TfSearchInSmeta::choose);
}

void TfSearchInSmeta::buildMenus()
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
    connect(m_select, &QAction::triggered, this, &TfSearchInSmeta::choose);
    auto *close = new QAction(QStringLiteral("Отмена"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QAction::triggered, this, &TfSearchInSmeta::reject);
    m_list->addAction(m_select);
    m_list->addAction(close);
}

QString TfSearchInSmeta::searchText() const
{
    return m_search->text();
}

bool TfSearchInSmeta::prefixMode() const
{
    return m_search->prefixMode();
}

int TfSearchInSmeta::shownCount() const
{
    return m_search->shownCount();
}

int TfSearchInSmeta::currentLineId() const
{
    const int row = m_search->currentSourceRow();
    return row >= 0 ? m_model->lineAt(row).id : 0;
}

void TfSearchInSmeta::choose()
{
    if (shownCount() > 0)
        done(1);
}

void TfSearchInSmeta::reject()
{
    done(2);
}

bool TfSearchInSmeta::eventFilter(QObject *watched, QEvent *event)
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

int ShowSearchInSmeta(Database &db, IniFile &ini, int x, int y, int smetaId, int &lineId)
{
    QList<ContentLine> lines = SearchInSmeta::load(db, smetaId);
    if (lines.isEmpty()) {
        lineId = 0;
        ShowMess(3, 0, 0, QStringLiteral("Значения отсутствуют."), QStringLiteral("Список пуст"));
        return 0;
    }
    TfSearchInSmeta dialog(std::move(lines), Placement::mainWindow());
    dialog.restoreGeometry(ini.readBytes(Section, PlacementKey));
    Placement::place(&dialog, x, y);
    const int result = dialog.exec();
    lineId = dialog.currentLineId();
    ini.writeBytes(Section, PlacementKey, dialog.saveGeometry());
    return result;
}
