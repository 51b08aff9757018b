#pragma once

#include "money/money.h"

#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

class JournalModel;
struct JournalRow;

// A condition on one column of the journal: the shown value equals a text, or the cell is empty,
// or it is not.
struct ColumnCondition
{
    enum class Kind { Equals, Blank, NonBlank };
    int column = 0;
    Kind kind = Kind::Equals;
    QString value;

    bool operator==(const ColumnCondition &) const = default;
};

// The column filter of the journal: at most one condition per column, all of them must hold.
// Its text form is what a printout shows under "Критерии отбора", for example
// Заказчик = "Иванов" и Бригада пусто
class JournalFilter
{
public:
    static bool isFilterable(int column);

    void set(const ColumnCondition &condition);
    void clear(int column);
    bool isEmpty() const { return m_conditions.isEmpty(); }
    const ColumnCondition *conditionOf(int column) const;

    bool accepts(const JournalModel &model, int row) const;
    QString text() const;

    // The distinct non-empty values shown in a column, in the column's own order.
    static QStringList valuesOf(const JournalModel &model, int column);

private:
    QList<ColumnCondition> m_conditions;
};

// The journal list as the window shows it: the rows the filter lets through, in stored order.
class JournalProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit JournalProxy(QObject *parent = nullptr);

    void setJournalModel(JournalModel *model);
    const JournalFilter &filter() const { return m_filter; }
    void setFilter(const JournalFilter &filter);

    // A shown row as read, its key, and the shown row of a key (-1 when it is filtered out or
    // absent).
    const JournalRow &rowAt(int row) const;
    int idAt(int row) const;
    int rowOfId(int id) const;
    // The sum of an amount column over the rows shown, as the "Итого" panel shows it. A sum
    // beyond what an amount can hold reads as an unreadable total, as in the estimate editor,
    // rather than failing the window.
    QString sumText(int column) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    JournalModel *m_model = nullptr;
    JournalFilter m_filter;
};
