#pragma once

#include "reportdata.h"

#include <QList>

class Database;

// The data of the journal's printouts: the journal of estimates (report kind 6), the registers by
// brigade (7) and by customer (8), and payments and expenses (9). The journal chooses the
// estimates (the rows its list shows, filter applied); their values are read afresh, and every
// estimate sum is the total after discount, as the journal shows it.
//
// Report variables: "Критерии отбора", and the totals "Итого" (of the estimate sums),
// "ИтогоОплата", "ИтогоОстатокОплаты", "ИтогоПлан", "ИтогоФакт", "ИтогоОстатокРасходов".
// Dataset "Отчет", one row per estimate: "Дата" ("dd.mm.yy"), "Номер", "Объект", "Работа",
// "Заказчик", "Подрядчик", "Бригада", "Сумма", "Оплата", "РасходПлан" (also as "Расход"),
// "РасходФакт", "ОстатокОплаты" (sum − paid), "ОстатокРасходов" (planned − spent). The registers
// also give "Группы": "Группа" (the brigade or the customer), "Итого", and the group's rows as
// "Отчет".
namespace JournalPrintout {

enum Kind { Journal = 6, ByBrigade = 7, ByCustomer = 8, PaymentsAndExpenses = 9 };

// "Критерии отбора: " and the list's filter text, or "За весь период" without a filter.
QString selectionText(const QString &filterText);

ReportData build(Database &db, int kind, const QList<int> &shownIds, const QString &filterText);

} // namespace JournalPrintout
