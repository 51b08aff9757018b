#pragma once

#include "estimate/calculation.h"
#include "money/money.h"

#include <QString>

#include <optional>

// The currency codes of the amount in words. They are not the numbering of an estimate's currency
// (`Valuta`); currencyCodeForValuta() maps one to the other.
namespace AmountCurrency {
inline constexpr int Ruble = 1;
inline constexpr int Hryvnia = 2;
inline constexpr int Tenge = 3;
inline constexpr int Dollar = 4;
inline constexpr int Euro = 5;
inline constexpr int Sum = 6;
inline constexpr int Manat = 7;
inline constexpr int Som = 8;
} // namespace AmountCurrency

// A money amount in Russian words with its fraction, as the line "Сумма прописью" prints it:
// "Двенадцать тысяч триста сорок пять долларов 67 центов", "Сто рублей 00 копеек". The amount is
// rounded to hundredths (halves away from zero); an amount not above zero, or an unknown currency
// code, gives the empty text. Amounts below one unit read "Ноль рублей 5 копеек".
QString AmountInWords(Money amount, int currencyCode);

// The currency code of the amount in words for an estimate's currency `Valuta` (1 "Рубль",
// 2 "Гривна", 3 "Доллар США", 4 "Евро", 5 "Сом", 6 "Тенге"); 0, which reads as nothing, for any
// other value.
int currencyCodeForValuta(const std::optional<int> &valuta);

// "СуммаПрописью" of an estimate printout: the total after the discount in the estimate's
// currency, in words; empty when that is not above zero.
QString estimateAmountInWords(const Calculation::EstimateTotal &total, const std::optional<int> &valuta);
