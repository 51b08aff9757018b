#pragma once

#include "money/money.h"

#include <QString>
#include <QStringList>

#include <optional>

// The estimate total after discount and the texts that show it.
namespace Calculation {

// round4(S − D × S / 100), taken exactly.
Money afterDiscount(Money total, const std::optional<Money> &discountPercent);

// The currencies of an estimate, 1 to 6, in their fixed order: "Рубль" ... "Тенге".
QStringList currencyNames();
// The text after the total: " р.", " грн", " $", " евро", " сом", " тенге"; none for any other code.
QString currencySuffix(const std::optional<int> &valuta);

// "325.08 р.": the total formatted "#0.00" with the suffix.
QString totalText(Money total, const std::optional<int> &valuta);
// "Скидка.." or "Скидка: 10%".
QString discountCaption(const std::optional<Money> &skidka);
// " В том числе НДС.." or " В том числе НДС: 20%".
QString vatCaption(const std::optional<Money> &nds);
// "Валюта.." or "Валюта: Рубль".
QString currencyCaption(const std::optional<int> &valuta);

} // namespace Calculation
