#include "calculation.h"

#include "format/formats.h"

namespace Calculation {

Money afterDiscount(Money total, const std::optional<Money> &discountPercent)
{
    // S − D × S / 100 = S × (100 − D) / 100, taken exactly and rounded once.
    const Wide hundred = Wide(100) * Money::Scale;
    return roundHalfEven(Wide(total.units()) * (hundred - discountPercent.value_or(Money()).units()), hundred);
}

QStringList currencyNames()
{
    return {QStringLiteral("Рубль"), QStringLiteral("Гривна"), QStringLiteral("Доллар США"),
            QStringLiteral("Евро"),  QStringLiteral("Сом"),    QStringLiteral("Тенге")};
}

QString currencySuffix(const std::optional<int> &valuta)
{
    static const QStringList suffixes = {QStringLiteral(" р."),   QStringLiteral(" грн"), QStringLiteral(" $"),
                                         QStringLiteral(" евро"), QStringLiteral(" сом"), QStringLiteral(" тенге")};
    if (!valuta || *valuta < 1 || *valuta > suffixes.size())
        return QString();
    return suffixes.at(*valuta - 1);
}

QString totalText(Money total, const std::optional<int> &valuta)
{
    return Formats::Amount(total) + currencySuffix(valuta);
}

QString discountCaption(const std::optional<Money> &skidka)
{
    if (!skidka || skidka->isZero())
        return QStringLiteral("Скидка..");
    return QStringLiteral("Скидка: ") + skidka->toString() + u'%';
}

QString vatCaption(const std::optional<Money> &nds)
{
    if (!nds || nds->isZero())
        return QStringLiteral(" В том числе НДС..");
    return QStringLiteral(" В том числе НДС: ") + nds->toString() + u'%';
}

QString currencyCaption(const std::optional<int> &valuta)
{
    if (!valuta || *valuta < 1 || *valuta > 6)
        return QStringLiteral("Валюта..");
    return QStringLiteral("Валюта: ") + currencyNames().at(*valuta - 1);
}

} // namespace Calculation
