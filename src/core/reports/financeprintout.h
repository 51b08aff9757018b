#pragma once

#include "finance/finance.h"
#include "reportdata.h"

class Database;

// The data of the printouts of one estimate's payments (report kind 10) and expenses (kind 11),
// read afresh from the database, amounts exact and formatted "#0.00".
//
// Dataset "Смета", one row: "Номер", "Дата" ("dd.mm.yyyy"), "Объект", "Вид работы", "Заказчик",
// "Подрядчик", "Бригада", "Сумма" (the total after discount, what the customer owes), "Скидка",
// "Расход" (the planned expenses).
// Dataset "Оплата" (payments) or "Расходы" (expenses), one row each in date order: "Дата"
// ("dd.mm.yyyy"), "СуммаОплата" or "СуммаРасход", "Описание", "Un", "KodDoc".
// Variables: "ПоСмете" (the total after discount for payments, the planned amount for
// expenses), "Итого" (the sum of the printed rows) and "Остаток" (their difference); the same
// figures the windows show.
namespace FinancePrintout {

enum Kind { Payments = 10, Expenses = 11 };

int kindOf(Finance::Book book);

// Throws StoreError when the estimate is gone.
ReportData build(Database &db, Finance::Book book, int smetaId);

} // namespace FinancePrintout
