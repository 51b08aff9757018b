#include "journalprintout.h"

#include "estimate/calculation.h"
#include "format/collation.h"
#include "format/formats.h"
#include "journal/journal.h"

#include <QSet>

#include <algorithm>

namespace JournalPrintout {

namespace {

const QStringList RowFields = {
    QStringLiteral("Дата"),      QStringLiteral("Номер"),         QStringLiteral("Объект"),
    QStringLiteral("Работа"),    QStringLiteral("Заказчик"),      QStringLiteral("Подрядчик"),
    QStringLiteral("Бригада"),   QStringLiteral("Сумма"),         QStringLiteral("Оплата"),
    QStringLiteral("РасходПлан"), QStringLiteral("Расход"),       QStringLiteral("РасходФакт"),
    QStringLiteral("ОстатокОплаты"), QStringLiteral("ОстатокРасходов")};
const QStringList GroupFields = {QStringLiteral("Группа"), QStringLiteral("Итого")};

// The sums of some estimates, each column on its own.
struct Totals
{
    Money summa;
    Money oplata;
    Money plan;
    Money fakt;

    void add(const JournalRow &row)
    {
        if (row.problem.isEmpty())
            summa += row.sumSmeta;
        oplata += row.oplata.value_or(Money());
        plan += row.header.rashod.value_or(Money());
        fakt += row.rashod.value_or(Money());
    }
};

QString amount(const std::optional<Money> &value)
{
    return value ? Formats::Amount(*value) : QString();
}

ReportRow rowOf(const JournalRow &r)
{
    const EstimateHeader &h = r.header;
    ReportRow row;
    row.setText(QStringLiteral("Дата"), Formats::shortDate(h.dateD));
    row.setText(QStringLiteral("Номер"), h.nn ? QString::number(*h.nn) : QString());
    row.setText(QStringLiteral("Объект"), h.objectD);
    row.setText(QStringLiteral("Работа"), h.tipWork);
    row.setText(QStringLiteral("Заказчик"), h.customer);
    row.setText(QStringLiteral("Подрядчик"), h.contractor);
    row.setText(QStringLiteral("Бригада"), h.brigade);
    row.setText(QStringLiteral("Сумма"), r.problem.isEmpty() ? Formats::Amount(r.sumSmeta)
                                                            : Calculation::unreadableTotalText());
    row.setText(QStringLiteral("Оплата"), amount(r.oplata));
    row.setText(QStringLiteral("РасходПлан"), amount(h.rashod));
    row.setText(QStringLiteral("Расход"), amount(h.rashod));
    row.setText(QStringLiteral("РасходФакт"), amount(r.rashod));
    row.setText(QStringLiteral("ОстатокОплаты"), Formats::Amount(r.sumSmeta - r.oplata.value_or(Money())));
    row.setText(QStringLiteral("ОстатокРасходов"),
                Formats::Amount(h.rashod.value_or(Money()) - r.rashod.value_or(Money())));
    return row;
}

void setTotals(ReportData &data, const Totals &t)
{
    data.setText(QStringLiteral("Итого"), Formats::Amount(t.summa));
    data.setText(QStringLiteral("ИтогоОплата"), Formats::Amount(t.oplata));
    data.setText(QStringLiteral("ИтогоОстатокОплаты"), Formats::Amount(t.summa - t.oplata));
    data.setText(QStringLiteral("ИтогоПлан"), Formats::Amount(t.plan));
    data.setText(QStringLiteral("ИтогоФакт"), Formats::Amount(t.fakt));
    data.setText(QStringLiteral("ИтогоОстатокРасходов"), Formats::Amount(t.plan - t.fakt));
}

// The chosen estimates as stored now, in date and number order (estimates deleted meanwhile
// are left out).
QList<JournalRow> chosenRows(Database &db, const QList<int> &shownIds)
{
    const QSet<int> chosen(shownIds.cbegin(), shownIds.cend());
    QList<JournalRow> rows = Journal::load(db);
    rows.removeIf([&chosen](const JournalRow &row) { return !chosen.contains(row.header.id); });
    return rows;
}

// The register's groups, by the brigade or the customer in Russian order (an empty one first),
// each with its estimates in date and number order. A group is one spelling: names that differ
// only in letter case sort as equals, so they are first put in order of their exact text, or
// one spelling's estimates would stand in two groups with the other's between them.
ReportDataset groupsOf(const QList<JournalRow> &rows, int kind)
{
    const auto keyOf = [kind](const JournalRow &row) {
        return kind == ByBrigade ? row.header.brigade : row.header.customer;
    };
    QList<JournalRow> sorted = rows;
    // Both sorts are stable: date and number order within a group.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&keyOf](const JournalRow &a, const JournalRow &b) { return keyOf(a) < keyOf(b); });
    Collation::sortByName(sorted, keyOf);
    ReportDataset groups(GroupFields);
    groups.declareNested(QStringLiteral("Отчет"), RowFields);
    for (qsizetype i = 0; i < sorted.size();) {
        const QString key = keyOf(sorted.at(i));
        ReportRow group;
        Totals totals;
        for (; i < sorted.size() && keyOf(sorted.at(i)) == key; ++i) {
            totals.add(sorted.at(i));
            group.addNested(QStringLiteral("Отчет"), rowOf(sorted.at(i)));
        }
        group.setText(QStringLiteral("Группа"), key.isEmpty() ? QStringLiteral("(не указано)") : key);
        group.setText(QStringLiteral("Итого"), Formats::Amount(totals.summa));
        groups.append(std::move(group));
    }
    return groups;
}

} // namespace

QString selectionText(const QString &filterText)
{
    return filterText.isEmpty() ? QStringLiteral("За весь период") : QStringLiteral("Критерии отбора: ") + filterText;
}

ReportData build(Database &db, int kind, const QList<int> &shownIds, const QString &filterText)
{
    const QList<JournalRow> rows = chosenRows(db, shownIds);
    ReportData data;
    data.setText(QStringLiteral("Критерии отбора"), selectionText(filterText));
    ReportDataset list(RowFields);
    Totals totals;
    for (const JournalRow &row : rows) {
        totals.add(row);
        list.append(rowOf(row));
    }
    setTotals(data, totals);
    data.setDataset(QStringLiteral("Отчет"), std::move(list));
    data.setDataset(QStringLiteral("Группы"), groupsOf(rows, kind));
    return data;
}

} // namespace JournalPrintout
