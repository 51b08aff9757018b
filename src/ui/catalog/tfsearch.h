#pragma once

#include "catalog/picklist.h"

#include "common/searchlistdialog.h"

#include <QAbstractTableModel>

class Database;

// The values of a pick list: the name and, for coefficients, the value. Read-only.
class PickListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    PickListModel(int kind, QList<PickList::Entry> entries, QObject *parent = nullptr);

    const PickList::Entry &entryAt(int row) const { return m_entries.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int m_kind;
    QList<PickList::Entry> m_entries;
};

// The pick-list dialog: offers the values already used, narrows them while the user types, and
// hands back the chosen one. Result 1 chosen, 2 cancelled.
class TfSearch : public SearchListDialog
{
    Q_OBJECT

public:
    TfSearch(int kind, QList<PickList::Entry> entries, QWidget *parent = nullptr);

    // The current row's name ("" when the list is empty) and coefficient.
    QString currentName() const;
    std::optional<Money> currentKoef() const;

private:
    TfSearch(int kind, PickListModel *model, QWidget *parent);
    const PickList::Entry *currentEntry() const;

    PickListModel *m_model;
};

// Offers the list of a kind centred on (x, y). Returns 1 when the user chose, 2 when cancelled,
// 0 when the list was empty (the user is told "Значения отсутствуют." and no dialog opens).
// text receives the current row's name whatever the result; koef receives the coefficient times
// 10000 for kind 9, 0 for kinds 1 to 8, and is left alone for kind 10.
int ShowSearch(QWidget *owner, Database &db, int kind, int x, int y, qint64 &koef, QString &text);

// The pick list of a dialog's text box: opened 30 pixels right of and 20 below the dialog's
// centre; the chosen value, or nothing when the user cancelled, the list was empty or the store
// failed (the user has been told).
struct PickedValue
{
    QString text;
    qint64 koef = 0;  // kind 9: the coefficient times 10000
};
std::optional<PickedValue> pickFromList(Database &db, int kind, QWidget *dialog);
