#include "estimateprintout.h"

#include "amountinwords.h"
#include "estimate/calculation.h"
#include "estimate/coefficients.h"
#include "estimate/estimatecommands.h"
#include "estimate/estimatemodel.h"
#include "format/formats.h"
#include "journal/estimateheader.h"
#include "printorder.h"
#include "storage/database.h"
#include "storage/storeerror.h"

#include <QHash>

namespace EstimatePrintout {

namespace {

const QStringList ListFields = {
    QStringLiteral("N"),           QStringLiteral("Название"), QStringLiteral("ЕдИзм"),
    QStringLiteral("Количество"),  QStringLiteral("Стоимость"), QStringLiteral("Коэффициент"),
    QStringLiteral("КоэффициентВнешний"), QStringLiteral("Цена"), QStringLiteral("Сумма"),
    QStringLiteral("Раздел"),      QStringLiteral("Позиция"),  ReportRow::levelField(),
    ReportRow::indentField()};
const QStringList KoefFields = {QStringLiteral("Название"), QStringLiteral("Значение"), QStringLiteral("Цена"),
                                QStringLiteral("Сумма"), QStringLiteral("Раздел")};

QString amount(Money value)
{
    return Formats::Amount(value);
}

// The header's fields, as the title of the printout shows them.
void setHeader(ReportData &data, const EstimateHeader &h)
{
    data.setText(QStringLiteral("Номер"), h.nn ? QString::number(*h.nn) : QString());
    data.setText(QStringLiteral("Дата"), Formats::longDate(h.dateD));
    data.setText(QStringLiteral("Объект"), h.objectD);
    data.setText(QStringLiteral("Вид работы"), h.tipWork);
    data.setText(QStringLiteral("Заказчик"), h.customer);
    data.setText(QStringLiteral("Подрядчик"), h.contractor);
    data.setText(QStringLiteral("Бригада"), h.brigade);
}

// The VAT included in an amount S at the rate V: S − S / (1 + V / 100) = S × V / (100 + V), rounded
// once, straight to kopecks, as printed figures are (halves away from zero). Rounding the net
// amount to four places first could lift a figure just under half a kopeck to the half, and the
// printout would show a kopeck too many.
Money includedVat(Money amount, Money rate)
{
    const Wide numerator = checkedProduct(amount.units(), rate.units());
    const Wide denominator = (Wide(100) * Money::Scale + rate.units()) * (Money::Scale / 100);
    Wide kopecks = numerator / denominator;
    const Wide remainder = numerator % denominator;
    if (2 * (remainder < 0 ? -remainder : remainder) >= denominator)
        kopecks += numerator < 0 ? -1 : 1;
    return Money::fromUnits(static_cast<std::int64_t>(kopecks * (Money::Scale / 100)));
}

// The totals under the list: the sum, the discount taken from it, what is left, the VAT included
// in that, and the amount in words.
void setTotals(ReportData &data, const Calculation::EstimateTotal &total, const EstimateHeader &h, bool sumInWords)
{
    const Money discount = total.beforeDiscount - total.afterDiscount;
    const Money vatRate = h.nds.value_or(Money());
    const Money vat = vatRate > Money() ? includedVat(total.afterDiscount, vatRate) : Money();
    data.setText(QStringLiteral("Итого"), amount(total.beforeDiscount));
    data.setText(QStringLiteral("Скидка"), Formats::Rate(h.skidka.value_or(Money())));
    data.setText(QStringLiteral("СуммаСкидки"), amount(discount));
    data.setFlag(QStringLiteral("ЕстьСкидка"), h.skidka.value_or(Money()) > Money());
    data.setText(QStringLiteral("ИтогоСоСкидкой"), amount(total.afterDiscount));
    data.setText(QStringLiteral("НДС"), Formats::Rate(vatRate));
    data.setText(QStringLiteral("СуммаНДС"), amount(vat));
    data.setFlag(QStringLiteral("ЕстьНДС"), vatRate > Money());
    data.setText(QStringLiteral("Валюта"), currencyText(h.valuta));
    data.setFlag(QStringLiteral("ПечататьСуммуПрописью"), sumInWords);
    data.setText(QStringLiteral("СуммаПрописью"), estimateAmountInWords(total, h.valuta));
}

// The prices and sums printed for the lines are the line's calculated values, as the editor shows
// them: products of the stored amounts, rounded only as they are shown. A price rounded first and
// then multiplied by a large quantity would print kopecks that no total holds.

// The coefficient rows under a line of the cost calculation: the price taken through each
// coefficient in turn, and the sum of that price (for a section, its sum itself).
void addCoefficients(ReportRow &row, const ContentLine &line, const QList<KoefRow> &coefficients)
{
    const bool section = LineKind::isSection(line.tip);
    const double kol = line.kol.value_or(Money()).toDouble();
    double running = line.price.value_or(Money()).toDouble() * line.koefOut.toDouble();
    for (const KoefRow &koef : coefficients) {
        running *= koef.koef.toDouble();
        ReportRow k;
        k.setText(QStringLiteral("Название"), koef.name);
        k.setText(QStringLiteral("Значение"), Formats::CoefficientList(koef.koef));
        k.setText(QStringLiteral("Цена"), Formats::Amount(section ? 0.0 : running));
        k.setText(QStringLiteral("Сумма"), Formats::Amount(section ? running : running * kol));
        k.setFlag(QStringLiteral("Раздел"), section);
        row.addNested(QStringLiteral("Коэффициенты"), std::move(k));
    }
}

ReportRow lineRow(const ContentLine &line, int level, const Options &options, int &number)
{
    ReportRow row;
    const bool section = LineKind::isSection(line.tip);
    // A line with a quantity is an item; a returned quantity (below zero) is one too, with its
    // negative sum, rather than a heading showing its unit price where sums stand.
    const bool item = !section && line.kol.value_or(Money()) != Money();
    const Money price = line.price.value_or(Money());
    const Money kol = line.kol.value_or(Money());
    // Every row that is no item is a heading and starts the count again.
    number = item ? number + 1 : 0;
    row.setText(QStringLiteral("N"), item ? QString::number(number) : QString());
    row.setText(QStringLiteral("Название"), line.name);
    row.setText(QStringLiteral("ЕдИзм"), line.edIzm);
    row.setText(QStringLiteral("Количество"), line.kol ? Formats::Quantity(kol) : QString());
    row.setText(QStringLiteral("Стоимость"), amount(price));
    row.setText(QStringLiteral("Коэффициент"), line.koefValue() ? Formats::Coefficient(line.koef) : QString());
    row.setText(QStringLiteral("КоэффициентВнешний"), Formats::Coefficient(line.koefOut));
    if (options.kind == Smeta) {
        // PriceK = Price × Koef × KoefOut (for a section its Summa), and the sum PriceK × Kol.
        row.setText(QStringLiteral("Цена"), Formats::Amount(line.priceK().value_or(line.summa())));
        row.setText(QStringLiteral("Сумма"), item ? Formats::Amount(line.summa()) : QString());
    } else {
        // Before the line's own coefficients: Price × KoefOut, and Price × Kol × KoefOut.
        const double priceOut = price.toDouble() * line.koefOut.toDouble();
        const double sumOut = price.toDouble() * kol.toDouble() * line.koefOut.toDouble();
        row.setText(QStringLiteral("Цена"), section ? QString() : Formats::Amount(priceOut));
        row.setText(QStringLiteral("Сумма"), Formats::Amount(section ? priceOut : sumOut));
    }
    row.setFlag(QStringLiteral("Раздел"), section);
    row.setFlag(QStringLiteral("Позиция"), item);
    row.setIndent(level, options.isTree);
    return row;
}

} // namespace

QString currencyText(const std::optional<int> &valuta)
{
    static const QStringList texts = {QStringLiteral("РУБ"), QStringLiteral("ГРН"), QStringLiteral("USD"),
                                      QStringLiteral("EUR"), QStringLiteral("СОМ"), QStringLiteral("ТЕНГЕ")};
    return valuta && *valuta >= 1 && *valuta <= texts.size() ? texts.at(*valuta - 1) : QString();
}

ReportData build(Database &db, int smetaId, const Options &options)
{
    const std::optional<EstimateHeader> header = EstimateHeaders::load(db, smetaId);
    if (!header)
        throw StoreError(EstimateHeaders::deletedElsewhereMessage());
    EstimateModel model;
    EstimateCommands reader(db, smetaId, model);
    reader.reload();
    const int start = options.sectionId.value_or(1);
    const ContentLine *first = model.item(start);
    if (!first)
        throw StoreError(QStringLiteral("Раздел сметы не найден: возможно, его удалили на другом компьютере. "
                                        "Обновите смету (F5)."));
    const QList<PrintedRow> order =
        options.sectionId ? PrintOrder::section(model, start) : PrintOrder::wholeEstimate(model);

    QHash<int, QList<KoefRow>> coefficients;
    if (options.kind == Raschet) {
        for (const KoefRow &row : Coefficients::ofEstimate(db, smetaId))
            coefficients[row.idRec].append(row);
    }

    ReportDataset list(ListFields);
    list.declareNested(QStringLiteral("Коэффициенты"), KoefFields);
    int number = 0;
    for (const PrintedRow &printed : order) {
        const ContentLine &line = *model.item(printed.id);
        ReportRow row = lineRow(line, printed.level, options, number);
        if (options.kind == Raschet)
            addCoefficients(row, line, coefficients.value(line.id));
        list.append(std::move(row));
    }

    ReportData data;
    setHeader(data, *header);
    data.setFlag(QStringLiteral("IsTree"), options.isTree);
    // The whole estimate's total is the root's Price × Koef; a section's is its Summa, with the
    // coefficients of the sections above it.
    const Money price = first->price.value_or(Money());
    setTotals(data,
              options.sectionId ? Calculation::sectionTotal(price, first->koef, first->koefOut, header->skidka)
                                : Calculation::estimateTotal(price, first->koef, header->skidka),
              *header, options.sumInWords && options.kind == Smeta);
    data.setDataset(QStringLiteral("Список"), std::move(list));
    return data;
}

} // namespace EstimatePrintout
