/*
 * Builds the printout data for one estimate's payments or expenses. build reads the estimate and
 * the book's rows, then derives the planned, done and remaining totals from them. estimateOf turns
 * the estimate into a one-row "Смета" dataset, and rowsOf turns the rows into a dataset whose
 * amount column is named after the book. The three totals become text variables.
 */
#include "financeprintout.h"

#include "format/formats.h"

namespace FinancePrintout {

namespace {

QString amount(const std::optional<Money> &value)
{
    // An absent amount prints as an empty cell, not as 0.00.
    return value ? Formats::Amount(*value) : QString();
}

ReportDataset estimateOf(const Finance::Estimate &estimate)
{
    const EstimateHeader &h = estimate.header;
    ReportDataset dataset({QStringLiteral("Номер"), QStringLiteral("Дата"), QStringLiteral("Объект"),
                           QStringLiteral("Вид работы"), QStringLiteral("Заказчик"), QStringLiteral("Подрядчик"),
                           QStringLiteral("Бригада"), QStringLiteral("Сумма"), QStringLiteral("Скидка"),
                           QStringLiteral("Расход")});
    ReportRow row;
    row.setText(QStringLiteral("Номер"), h.nn ? QString::number(*h.nn) : QString());
    row.setText(QStringLiteral("Дата"), Formats::longDate(h.dateD));
    row.setText(QStringLiteral("Объект"), h.objectD);
    row.setText(QStringLiteral("Вид работы"), h.tipWork);
    row.setText(QStringLiteral("Заказчик"), h.customer);
    row.setText(QStringLiteral("Подрядчик"), h.contractor);
    row.setText(QStringLiteral("Бригада"), h.brigade);
    row.setText(QStringLiteral("Сумма"), Formats::Amount(estimate.total));
    row.setText(QStringLiteral("Скидка"), h.skidka ? Formats::Percent(*h.skidka) : QString());
    row.setText(QStringLiteral("Расход"), amount(h.rashod));
    dataset.append(std::move(row));
    return dataset;
}

// amountField names the amount column, so one function serves both books: "СуммаОплата" for
// payments and "СуммаРасход" for expenses.
ReportDataset rowsOf(const QList<FinanceRow> &rows, const QString &amountField)
{
    ReportDataset dataset({QStringLiteral("Дата"), amountField, QStringLiteral("Описание"), QStringLiteral("Un"),
                           QStringLiteral("KodDoc")});
    for (const FinanceRow &r : rows) {
        ReportRow row;
        row.setText(QStringLiteral("Дата"), Formats::longDate(r.dateD));
        row.setText(amountField, amount(r.summa));
        row.setText(QStringLiteral("Описание"), r.prim);
        row.setText(QStringLiteral("Un"), QString::number(r.un));
        row.setText(QStringLiteral("KodDoc"), QString::number(r.kodDoc));
        dataset.append(std::move(row));
    }
    return dataset;
}

} // namespace

int kindOf(Finance::Book book)
{
    // Every book other than Payments maps to Expenses (kind 11).
    return book == Finance::Book::Payments ? Payments : Expenses;
}

ReportData build(Database &db, Finance::Book book, int smetaId)
{
    const bool payments = book == Finance::Book::Payments;
    const Finance::Estimate estimate = Finance::estimate(db, smetaId);
    const QList<FinanceRow> rows = Finance::load(db, book, smetaId);
    // The planned figure depends on the book through Finance::planned. totals then sets it against
    // the loaded rows, so "Остаток" is planned minus done.
    const Finance::Totals totals = Finance::totals(Finance::planned(book, estimate), rows);

    ReportData data;
    data.setDataset(QStringLiteral("Смета"), estimateOf(estimate));
    // The dataset's name and its amount column both follow the book: payments give "Оплата" with
    // "СуммаОплата", expenses give "Расходы" with "СуммаРасход".
    data.setDataset(payments ? QStringLiteral("Оплата") : QStringLiteral("Расходы"),
                    rowsOf(rows, payments ? QStringLiteral("СуммаОплата") : QStringLiteral("СуммаРасход")));
    data.setText(QStringLiteral("ПоСмете"), Formats::Amount(totals.planned));
    data.setText(QStringLiteral("Итого"), Formats::Amount(totals.done));
    data.setText(QStringLiteral("Остаток"), Formats::Amount(totals.remainder));
    return data;
}

} // namespace FinancePrintout
