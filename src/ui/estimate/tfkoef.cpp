/*
 * A window listing the coefficients of one estimate line. The list is loaded from
 * EstimateCommands::coefficients into a KoefListModel. Add and edit open the coefficient dialog
 * through ShowEdKoef, and delete calls removeCoefficient after a question. After each change
 * reloadAt reloads the whole list from the database and puts the cursor back on a chosen row. The
 * window's placement is restored from the "Koef" section of the settings file when it is built and
 * stored again in done. ShowKoef tells the editor whether the line's coefficient changed.
 */
#include "tfkoef.h"

#include "common/help.h"
#include "common/icons.h"
#include "common/messages.h"
#include "common/placement.h"
#include "common/tfabout.h"
#include "estimate/estimatecommands.h"
#include "estimate/estimatemodel.h"
#include "estimate/koeflistmodel.h"
#include "settings/inifile.h"
#include "storage/storeerror.h"
#include "tfedkoef.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
constexpr int HelpTopic = 16;

} // namespace

TfKoef::TfKoef(EstimateCommands &commands, IniFile &ini, int lineId, QWidget *parent)
    : QDialog(parent), m_commands(commands), m_ini(ini), m_lineId(lineId), m_model(new KoefListModel(this))
{
    setObjectName(QStringLiteral("TfKoef"));
    const ContentLine *line = commands.model().item(lineId);
    // A line missing from the model leaves the name empty, so the title shows only its prefix.
    m_lineName = line ? line->name : QString();
    setWindowTitle(QStringLiteral("Коэффициенты / ") + m_lineName);
    setMinimumSize(480, 260);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("grList"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->setColumnWidth(1, 100);
    connect(m_list, &QTableView::doubleClicked, this, &TfKoef::edit);

    // Each command is added to the dialog itself, so its shortcut works wherever the focus is in
    // the window. The action is returned so that the menu and tool bar can share it.
    const auto addCommand = [this](const char *name, const QString &caption, const QString &hint,
                                   const QKeySequence &key, void (TfKoef::*slot)()) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        return action;
    };
    QAction *add = addCommand("btnAdd", QStringLiteral("Добавить"), QStringLiteral("Добавить коэффициент"),
                              Qt::Key_Insert, &TfKoef::add);
    QAction *edit = addCommand("btnEdit", QStringLiteral("Редакт."), QStringLiteral("Редактировать"), Qt::Key_F9,
                               &TfKoef::edit);
    QAction *open = addCommand("btnOpenEnter", QStringLiteral("Открыть"), QStringLiteral("Открыть"), Qt::Key_Return,
                               &TfKoef::edit);
    // setShortcuts replaces the single Return key given above, so that both Return and the keypad
    // Enter open the current coefficient.
    open->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    QAction *remove = addCommand("btnDelete", QStringLiteral("Удалить"), QStringLiteral("Удалить коэффициент"),
                                 QKeySequence(Qt::CTRL | Qt::Key_Delete), &TfKoef::remove);
    // Close is not added to the dialog, so it has no shortcut of its own. It works from the menu
    // and the bottom button, and accepts the dialog.
    auto *close = new QAction(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QAction::triggered, this, &QDialog::accept);
    auto *help = new QAction(QStringLiteral("Вызвать справку"), this);
    help->setObjectName(QStringLiteral("btnHelp"));
    help->setShortcut(Qt::Key_F1);
    connect(help, &QAction::triggered, this, [] { Help::showTopic(HelpTopic); });
    addAction(help);
    auto *about = new QAction(QStringLiteral("О программе.."), this);
    about->setObjectName(QStringLiteral("btnAbout"));
    connect(about, &QAction::triggered, this, [this] { TfAbout::showModal(this); });

    auto *menuBar = new QMenuBar(this);
    QMenu *actions = menuBar->addMenu(QStringLiteral("Действия"));
    actions->addActions({add, edit, open, remove});
    actions->addSeparator();
    actions->addAction(close);
    QMenu *helpMenu = menuBar->addMenu(QStringLiteral("Помощь"));
    helpMenu->addActions({help, about});

    add->setIcon(Icons::get(QStringLiteral("list-add"), QStyle::SP_FileIcon));
    edit->setIcon(Icons::get(QStringLiteral("document-edit"), QStyle::SP_FileDialogDetailedView));
    remove->setIcon(Icons::get(QStringLiteral("edit-delete"), QStyle::SP_TrashIcon));
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("barTools"));
    toolBar->setIconSize(QSize(24, 24));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addActions({add, edit, remove});
    auto *closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("btnCloseButton"));
    // Without this, Return in the dialog would press Close instead of reaching the Open command.
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, close, &QAction::trigger);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(toolBar);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);

    // restore gives false when nothing usable was stored; the window then gets its default size
    // and placement.
    if (!Placement::restore(this, m_ini, "Koef")) {
        resize(480, 300);
        Placement::place(this, 1, 0);
    }
    // Key 0 is normally found in no row, so the cursor goes to the first coefficient, if there is
    // one.
    reloadAt(0);
}

TfKoef::~TfKoef() = default;

void TfKoef::done(int result)
{
    // Storing the placement inside runReporting means a settings file that cannot be written is
    // reported, and the window still closes.
    runReporting([this] { Placement::store(this, m_ini, "Koef"); });
    QDialog::done(result);
}

void TfKoef::reloadAt(int koefId)
{
    // The list is always read again from the database rather than patched, so it also shows
    // changes made elsewhere.
    m_model->setRows(m_commands.coefficients(m_lineId));
    int row = m_model->rowOf(koefId);
    // When the key is not listed, for example after a deletion or a concurrent change, the first
    // row is taken. An empty list gets no current row.
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    if (row >= 0)
        m_list->setCurrentIndex(m_model->index(row, 0));
    updateCommands();
}

void TfKoef::updateCommands()
{
    const bool hasRows = m_model->rowCount() > 0;
    // The actions are found by the object names that addCommand gave them. Add stays enabled even
    // when the list is empty.
    for (const char *name : {"btnEdit", "btnOpenEnter", "btnDelete"})
        findChild<QAction *>(QLatin1String(name))->setEnabled(hasRows);
}

void TfKoef::add()
{
    runReporting([this] {
        // Only the estimate and the line are filled in. ShowEdKoef writes the new key into row.id
        // when it saves, and the list is reloaded onto it only then.
        KoefRow row;
        row.idSmeta = m_commands.smetaId();
        row.idRec = m_lineId;
        const QPoint at = Placement::centreOf(this);
        if (ShowEdKoef(this, m_commands, 0, at.x(), at.y(), m_lineName, row) == 1)
            reloadAt(row.id);
    });
}

void TfKoef::edit()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    runReporting([this, current] {
        // row.id still holds the edited coefficient's key after the dialog, whether it was saved
        // or cancelled.
        KoefRow row = m_model->rowAt(current.row());
        const QPoint at = Placement::centreOf(this);
        ShowEdKoef(this, m_commands, 1, at.x(), at.y(), m_lineName, row);
        // Saved or not: a save refused because another workstation changed the coefficient
        // leaves a list that no longer shows the database.
        reloadAt(row.id);
    });
}

void TfKoef::remove()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    const QPoint at = Placement::centreOf(this);
    if (ShowMess(2, at.x(), at.y(), QStringLiteral("Удалить коэффициент?"), QStringLiteral("Удаление")) != 1)
        return;
    runReporting([this, current, at] {
        const KoefRow shown = m_model->rowAt(current.row());
        // The key of the row above is taken before deleting, so the cursor lands there afterwards.
        // Deleting the first row gives 0, which reloadAt turns into the first remaining row.
        const int previous = current.row() > 0 ? m_model->rowAt(current.row() - 1).id : 0;
        bool removed = false;
        try {
            removed = m_commands.removeCoefficient(shown);
        } catch (const StoreError &) {
            reloadAt(shown.id);  // it no longer shows the database
            // The error is rethrown after the reload so that runReporting still reports it.
            throw;
        }
        // A false result means nothing was deleted, because the line's coefficient would round to
        // zero without this one. The list is left as it was.
        if (!removed) {
            ShowMess(1, at.x(), at.y(),
                     QStringLiteral("Без этого коэффициента коэффициент строки округляется до нуля. Коэффициент не "
                                    "удален."),
                     QStringLiteral("Ошибка"));
            return;
        }
        reloadAt(previous);
    });
}

int ShowKoef(QWidget *owner, EstimateCommands &commands, IniFile &ini, int mode, int lineId)
{
    // A line missing from the model opens nothing and returns 0.
    const ContentLine *line = commands.model().item(lineId);
    if (!line)
        return 0;
    // The coefficient is copied before the window opens, so it can be compared with the line as
    // the model holds it afterwards.
    const Money before = line->koef;
    TfKoef window(commands, ini, lineId, owner);
    // Any mode other than 1 runs only the add dialog. The list window is built but never shown.
    if (mode == 1)
        window.exec();
    else
        window.add();
    const ContentLine *after = commands.model().item(lineId);
    // The line is looked up again after the window. Changing only a coefficient's name leaves the
    // line's coefficient as it was and returns 0.
    return after && after->koef != before ? 1 : 0;
}
