#pragma once

#include "catalog/picklist.h"

#include <QAbstractTableModel>
#include <QDialog>

class Database;
class QLineEdit;
class QTableView;

// The values of a pick list that pass the typed search text.
class PickListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    PickListModel(int kind, QList<PickList::Entry> entries, QObject *parent = nullptr);

    // Applies the filter. With refuseEmpty, a filter that no value would pass is refused: the
    // list stays as it was and the result is false.
    bool applyFilter(const QString &searchText, bool prefix, bool refuseEmpty);
    const PickList::Entry &entryAt(int row) const { return m_entries.at(m_visible.at(row)); }
    // Position of a visible row in the whole list, and back (-1 when filtered out).
    int entryIndexAt(int row) const { return m_visible.at(row); }
    int rowOfEntry(int entryIndex) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int m_kind;
    QList<PickList::Entry> m_entries;
    QList<int> m_visible;
};

// The pick-list dialog: offers the values already used, narrows them while the user types, and
// hands back the chosen one. Result 1 chosen, 2 cancelled.
class TfSearch : public QDialog
{
    Q_OBJECT

public:
    TfSearch(int kind, QList<PickList::Entry> entries, QWidget *parent = nullptr);

    QString searchText() const { return m_searchText; }
    bool prefixMode() const { return m_prefix; }
    int shownCount() const;
    // The current row's name ("" when the list is empty) and coefficient.
    QString currentName() const;
    std::optional<Money> currentKoef() const;

    void typeCharacter(QChar c);
    void dropLastCharacter();
    void clearSearch();
    void setPrefixMode(bool prefix);
    void choose();
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void refilter(const QString &text, bool refuseEmpty);
    void updateCommands();
    int currentEntry() const;
    void setCurrentEntry(int entryIndex);

    int m_kind;
    PickListModel *m_model;
    QTableView *m_list;
    QLineEdit *m_searchBar;
    QAction *m_select = nullptr;
    QAction *m_searchFirst = nullptr;
    QAction *m_searchIn = nullptr;
    QAction *m_delSearch = nullptr;
    QAction *m_bkSp = nullptr;
    QString m_searchText;
    bool m_prefix = true;
};

// Offers the list of a kind centred on (x, y). Returns 1 when the user chose, 2 when cancelled,
// 0 when the list was empty (the user is told "Значения отсутствуют." and no dialog opens).
// text receives the current row's name whatever the result; koef receives the coefficient times
// 10000 for kind 9, 0 for kinds 1 to 8, and is left alone for kind 10.
int ShowSearch(Database &db, int kind, int x, int y, qint64 &koef, QString &text);
