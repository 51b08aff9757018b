#pragma once

#include "money/money.h"

#include <QString>
#include <QStringList>

#include <optional>

// The estimate total after discount and the texts that show it.
namespace Calculation {

// An estimate's total, from its root line. Before the discount S = Price × Koef; after it
// S − D × S / 100. Both are taken from the exact product and rounded to four places once, so the
// editor, the journal, the searches and every printout show the same kopeck.
struct EstimateTotal
{
    Money beforeDiscount;
    Money afterDiscount;
};
EstimateTotal estimateTotal(Money rootPrice, Money rootKoef, const std::optional<Money> &discountPercent);
// The same for one section, whose Summa takes also the coefficients above it: S = Price × Koef ×
// KoefOut, exactly.
EstimateTotal sectionTotal(Money price, Money koef, Money koefOut, const std::optional<Money> &discountPercent);

// The currencies of an estimate, 1 to 6, in their fixed order: "Рубль" ... "Тенге".
QStringList currencyNames();
// The text after the total: " р.", " грн", " $", " евро", " сом", " тенге"; none for any other code.
QString currencySuffix(const std::optional<int> &valuta);

// What a total shows when its amounts cannot be read or lie beyond the range of amounts.
QString unreadableTotalText();

// "325.08 р.": the total formatted "#0.00" with the suffix.
QString totalText(Money total, const std::optional<int> &valuta);
// "Скидка.." or "Скидка: 10%".
QString discountCaption(const std::optional<Money> &skidka);
// " В том числе НДС.." or " В том числе НДС: 20%".
QString vatCaption(const std::optional<Money> &nds);
// "Валюта: Рубль"; "Валюта: " for a header without a known currency.
QString currencyCaption(const std::optional<int> &valuta);

} // namespace Calculation
