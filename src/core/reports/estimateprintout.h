#pragma once

#include "reportdata.h"

#include <optional>

class Database;

// The data of the two printouts of an estimate: "Смета" (report kind 1) and "Расчет стоимости"
// (kind 2), of the whole estimate or of one section. Everything is read afresh from the database
// and every amount is computed exactly here; the templates only show the formatted values.
//
// Report variables: the header ("Номер", "Дата", "Объект", "Вид работы", "Заказчик",
// "Подрядчик", "Бригада"), "IsTree", "ПечататьСуммуПрописью", "Валюта" (the currency's short
// text, "РУБ" ...), "Итого" (the estimate's or the section's Summa), "Скидка", "СуммаСкидки",
// "ИтогоСоСкидкой", "НДС", "СуммаНДС", the flags "ЕстьСкидка" and "ЕстьНДС", and
// "СуммаПрописью" (the total after discount in words).
// Dataset "Список", one row per printed line in print order: "N" (running number of the item
// rows, restarting after every section row), "Название", "ЕдИзм", "Количество", "Стоимость"
// (the unit price as entered), "Коэффициент", "КоэффициентВнешний", "Цена" and "Сумма", the flags
// "Раздел" (root and sections) and "Позиция" (a line with a quantity above 0), and "Уровень" /
// "Отступ" for indentation. In the cost calculation each row carries its coefficients as
// "Коэффициенты": "Название", "Значение", "Цена", "Сумма" and the flag "Раздел".
namespace EstimatePrintout {

enum Kind { Smeta = 1, Raschet = 2 };

struct Options
{
    Kind kind = Smeta;
    std::optional<int> sectionId;  // a section printout; none for the whole estimate
    bool isTree = true;            // "Печатать вложенные строки с отступом"
    bool sumInWords = false;       // "Сумма прописью в смете"
};

// Throws StoreError when the estimate, or the section, is not stored any more.
ReportData build(Database &db, int smetaId, const Options &options);

// The currency's text after the totals: "РУБ", "ГРН", "USD", "EUR", "СОМ", "ТЕНГЕ"; empty for
// none.
QString currencyText(const std::optional<int> &valuta);

} // namespace EstimatePrintout
