/*
 * A read-only table model over pick-list entries, and a dialog that shows it and narrows it while
 * the user types. ShowSearch loads the entries of a kind and opens the dialog. It then copies the
 * current row's name and coefficient to the caller whatever the result. pickFromList wraps
 * ShowSearch for a dialog's text box, letting runReporting tell the user about a store failure.
 */
#include "tfsearch.h"

#include "common/messages.h"
#include "common/placement.h"
#include "format/formats.h"

#include <QTableView>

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
    // Coefficient lists have a second column for the value; every other kind shows only the name.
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

// Delegates to the private constructor so that m_model and the base dialog's model are one object.
TfSearch::TfSearch(int kind, QList<PickList::Entry> entries, QWidget *parent)
    : TfSearch(kind, new PickListModel(kind, std::move(entries)), parent)
{
}

TfSearch::TfSearch(int kind, PickListModel *model, QWidget *parent)
    : SearchListDialog(model, 0, HelpTopic, parent), m_model(model)
{
    setObjectName(QStringLiteral("TfSearch"));
    setWindowTitle(PickList::caption(kind));
    resize(kind == PickList::Coefficients ? 468 : 360, 400);
    if (kind == PickList::Coefficients)
        list()->setColumnWidth(1, 90);
}

const PickList::Entry *TfSearch::currentEntry() const
{
    // currentSourceRow maps the filtered row back to the model. With no current row it is
    // negative, and the name is then "" with no coefficient.
    const int row = currentSourceRow();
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

int ShowSearch(QWidget *owner, Database &db, int kind, int x, int y, qint64 &koef, QString &text)
{
    const QList<PickList::Entry> entries = PickList::load(db, kind);
    // An empty list opens no dialog. It clears text, and koef too for every kind except line
    // names, then returns 0.
    if (entries.isEmpty()) {
        text.clear();
        if (kind != PickList::LineNames)
            koef = 0;
        SearchListDialog::reportEmptyList();
        return 0;
    }
    TfSearch dialog(kind, entries, owner);
    Placement::place(&dialog, x, y);
    const int result = dialog.exec();
    // The copy happens even on cancel, as the declaration promises.
    text = dialog.currentName();
    if (kind == PickList::Coefficients)
        koef = dialog.currentKoef() ? dialog.currentKoef()->units() : 0;
    else if (kind != PickList::LineNames)
        koef = 0;
    return result;
}

std::optional<PickedValue> pickFromList(Database &db, int kind, QWidget *dialog)
{
    const QPoint at = Placement::besideCentreOf(dialog);
    PickedValue picked;
    int result = 0;
    // When runReporting catches a failure, result stays 0, so only a real choice (1) yields a
    // value.
    runReporting([&] { result = ShowSearch(dialog, db, kind, at.x(), at.y(), picked.koef, picked.text); });
    return result == 1 ? std::optional<PickedValue>(picked) : std::nullopt;
}
