/*
 * A window listing the stored templates, loaded by Presets::list into a PresetListModel. Choose
 * closes with result 1, rename asks for a name through ShowEditName, and remove deletes after a
 * question. Select, edit and delete are enabled only while the list has rows, rechecked whenever
 * the model is reset or loses rows. SavePresetFromEstimate is a separate entry point that stores
 * an estimate's content as a new template under a name the user gives.
 */
#include "tfpresets.h"

#include "catalog/tfeditname.h"
#include "common/help.h"
#include "common/messages.h"
#include "common/placement.h"
#include "common/tfabout.h"
#include "common/tfsplash.h"
#include "estimate/presets.h"
#include "storage/storeerror.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int HelpTopic = 0;

// The button takes its text, enabled state and click from the action, so it follows updateCommands
// without further code.
QToolButton *buttonFor(QAction *action, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// The same message serves both the check before asking for a name and the case where the save
// itself finds no content.
void tellEmptyEstimate(int x, int y)
{
    ShowMess(3, x, y, QStringLiteral("Не заполнено содержание сметы."), QStringLiteral("Ошибка"));
}

} // namespace

TfPresets::TfPresets(Database &db, QWidget *parent)
    : QDialog(parent), m_db(db), m_model(new PresetListModel(this)), m_list(new QTableView(this)), m_actions(this)
{
    setObjectName(QStringLiteral("TfPresets"));
    setWindowTitle(QStringLiteral("Шаблоны"));
    buildCommands();
    buildLayout();
    // These keep the enabled state in step with the list whenever it is reloaded or a row is
    // removed from the model.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfPresets::updateCommands);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TfPresets::updateCommands);
    resize(380, 320);
    reloadAt(0);
}

void TfPresets::buildCommands()
{
    QAction *select = m_actions.add("btnSelect", QStringLiteral("Выбрать"), Qt::Key_Return);
    // setShortcuts replaces the Return key given to add, so that both Return and the keypad Enter
    // choose.
    select->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    connect(select, &QAction::triggered, this, &TfPresets::choose);
    connect(m_actions.add("btnClose", QStringLiteral("Отмена"), Qt::Key_Escape), &QAction::triggered, this,
            &QDialog::reject);
    QAction *edit = m_actions.add("btnEdit", QStringLiteral("Редакт."), Qt::Key_F9);
    edit->setToolTip(QStringLiteral("Переименовать шаблон"));
    connect(edit, &QAction::triggered, this, &TfPresets::rename);
    QAction *remove = m_actions.add("btnDelete", QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    remove->setToolTip(QStringLiteral("Удалить шаблон"));
    connect(remove, &QAction::triggered, this, &TfPresets::remove);
    connect(m_actions.add("btnHelp", QStringLiteral("Вызвать справку"), Qt::Key_F1), &QAction::triggered, this,
            [] { Help::showTopic(HelpTopic); });
    connect(m_actions.add("btnAbout", QStringLiteral("О программе..")), &QAction::triggered, this,
            [this] { TfAbout::showModal(this); });
}

void TfPresets::buildLayout()
{
    const CommandSet &act = m_actions;
    auto *menuBar = new QMenuBar(this);
    QMenu *actions = menuBar->addMenu(QStringLiteral("Действия"));
    actions->addActions({act["btnSelect"], act["btnEdit"], act["btnDelete"]});
    actions->addSeparator();
    actions->addAction(act["btnClose"]);
    QMenu *help = menuBar->addMenu(QStringLiteral("Помощь"));
    help->addActions({act["btnHelp"], act["btnAbout"]});

    m_list->setObjectName(QStringLiteral("grList"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then moves the focus out of the table to the buttons instead of between cells.
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->addActions({act["btnSelect"], act["btnEdit"], act["btnDelete"]});
    // A double click renames the template rather than choosing it. Going through the action means
    // it does nothing while the action is disabled.
    connect(m_list, &QTableView::doubleClicked, this, [this] { m_actions["btnEdit"]->trigger(); });

    auto *bottom = new QHBoxLayout;
    for (const char *name : {"btnSelect", "btnEdit", "btnDelete"})
        bottom->addWidget(buttonFor(act[name], this));
    bottom->addStretch();
    bottom->addWidget(buttonFor(act["btnClose"], this));

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);
    m_list->setFocus();
}

Preset TfPresets::currentPreset() const
{
    const QModelIndex current = m_list->currentIndex();
    // Preset() stands for no template and has key 0, which choose tests for.
    return current.isValid() ? m_model->rowAt(current.row()) : Preset();
}

void TfPresets::reloadAt(int presetId)
{
    runReporting([this, presetId] {
        m_model->setRows(Presets::list(m_db));
        // An unlisted key gives a negative row, which max turns into the first row. setCurrentRow
        // then ignores row 0 when the list is empty.
        setCurrentRow(std::max(m_model->rowOf(presetId), 0));
    });
}

void TfPresets::setCurrentRow(int row)
{
    // Rows outside the list are ignored, so an empty list or a row of -1 leaves the cursor
    // unchanged.
    if (row >= 0 && row < m_model->rowCount())
        m_list->setCurrentIndex(m_model->index(row, 0));
}

void TfPresets::updateCommands()
{
    const bool hasRows = m_model->rowCount() > 0;
    for (const char *name : {"btnSelect", "btnEdit", "btnDelete"})
        m_actions.enable(name, hasRows);
}

void TfPresets::choose()
{
    // Choosing needs a template under the cursor; with none the window stays open.
    if (currentPreset().id != 0)
        done(1);
}

void TfPresets::rename()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    const Preset preset = m_model->rowAt(current.row());
    QString name = preset.name;
    const QPoint at = Placement::centreOf(this);
    // The name is edited in place. Anything other than result 1 from the name dialog renames
    // nothing.
    if (ShowEditName(this, m_db, TfEditName::PresetName, TfEditName::Edit, at.x(), at.y(), name) != 1)
        return;
    runReporting([this, &preset, &name] {
        try {
            Presets::rename(m_db, preset, name);
        } catch (const StoreError &) {
            reloadAt(preset.id);  // it no longer shows the database
            throw;
        }
        // Reloading on success as well shows the new name in the list's order, with the cursor
        // kept on the same template.
        reloadAt(preset.id);
    });
}

void TfPresets::remove()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    const Preset preset = m_model->rowAt(row);
    const QPoint at = Placement::centreOf(this);
    if (ShowMess(2, at.x(), at.y(), QStringLiteral("Удалить шаблон <") + preset.name + QStringLiteral(">?"),
                 QStringLiteral("Удаление")) != 1)
        return;
    runReporting([this, &preset, row] {
        try {
            Presets::remove(m_db, preset);
        } catch (const StoreError &) {
            reloadAt(preset.id);  // it no longer shows the database
            throw;
        }
        // After a successful delete the row is removed from the model instead of reloading. The
        // cursor keeps its row index, or moves to the new last row. For example, with three rows,
        // deleting row 2 leaves two, and min(2, 1) puts the cursor on row 1. An empty list gives
        // -1, which setCurrentRow ignores.
        m_model->removePreset(preset.id);
        setCurrentRow(std::min(row, m_model->rowCount() - 1));
    });
}

int ShowPresets(QWidget *owner, Database &db, int x, int y, Preset &preset)
{
    TfPresets window(db, owner);
    Placement::place(&window, x, y);
    // Only done(1), called by choose, gives 1; Escape, Close and the window's close button give 2.
    const int result = window.exec() == 1 ? 1 : 2;
    // The template is read after the window closes, so the caller gets the cursor's template even
    // on a cancel.
    preset = window.currentPreset();
    return result;
}

int SavePresetFromEstimate(QWidget *owner, Database &db, int smetaId, int x, int y)
{
    int saved = 0;
    runReporting([&] {
        // The check comes before the name dialog, so the user is not asked for a name that could
        // not be used.
        if (!Presets::hasContent(db, smetaId)) {
            tellEmptyEstimate(x, y);
            return;
        }
        QString name;
        if (ShowEditName(owner, db, TfEditName::PresetName, TfEditName::Add, x, y, name) != 1)
            return;
        std::optional<int> presetId;
        {
            // The busy cursor lasts only while the template is written and is restored before any
            // message appears.
            BusyCursor busy;
            presetId = Presets::saveFromEstimate(db, smetaId, name);
        }
        // Another workstation may have emptied the estimate meanwhile.
        if (!presetId) {
            tellEmptyEstimate(x, y);
            return;
        }
        // A thrown error is reported by runReporting before this line is reached, so saved stays
        // 0.
        saved = 1;
    });
    return saved;
}
