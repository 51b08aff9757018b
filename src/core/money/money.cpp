/*
 * Implements Money's checked arithmetic, parsing and text form. Sums and differences are computed
 * in 128 bits, and checkedUnits throws MoneyError when a result leaves the 64-bit range. Products
 * and quotients go through roundHalfEven, which rounds a 128-bit fraction to whole units and
 * checks it the same way; parse wraps parseChecked and turns a range error into an empty result.
 */
#include "money.h"

#include <cmath>
#include <limits>

namespace {

QString tooLarge()
{
    return moneyTooLargeMessage();
}

std::int64_t checkedUnits(Wide units)
{
    if (units > std::numeric_limits<std::int64_t>::max() || units < std::numeric_limits<std::int64_t>::min())
        throw MoneyError(tooLarge());
    return static_cast<std::int64_t>(units);
}

} // namespace

QString moneyTooLargeMessage()
{
    return QStringLiteral("Сумма слишком велика: результат не помещается в денежное поле.");
}

Wide checkedProduct(Wide a, Wide b)
{
    Wide product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        throw MoneyError(tooLarge());
    return product;
}

Money roundHalfEven(Wide numerator, Wide denominator)
{
    if (denominator == 0)
        throw MoneyError(QStringLiteral("Деление на ноль."));
    // A positive denominator makes the remainder take the numerator's sign, as division truncates
    // toward zero.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    Wide quotient = numerator / denominator;
    const Wide remainder = numerator % denominator;
    const Wide twice = 2 * (remainder < 0 ? -remainder : remainder);
    const int sign = numerator < 0 ? -1 : 1;
    // Examples: 35/10 gives quotient 3, and twice the remainder 10 equals the denominator with 3
    // odd, so 4; 25/10 stays 2; −35/10 gives −3, odd, so −4.
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        quotient += sign;
    return Money::fromUnits(checkedUnits(quotient));
}

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw MoneyError(tooLarge());
    const double scaled = value * Scale;
    // Keeps the cast below the int64 maximum of about 9.22e18; nearbyint rounds ties to even under
    // the default rounding mode.
    if (std::fabs(scaled) >= 9.2e18)
        throw MoneyError(tooLarge());
    return Money(static_cast<std::int64_t>(std::nearbyint(scaled)));
}

std::optional<Money> Money::parse(QStringView text)
{
    try {
        return parseChecked(text);
    } catch (const MoneyError &) {
        return std::nullopt;
    }
}

std::optional<Money> Money::parseChecked(QStringView text)
{
    bool negative = false;
    bool seenDigit = false;
    bool seenSeparator = false;
    Wide digits = 0;
    int decimals = 0;
    int i = 0;
    // Besides ordinary spaces, no-break and narrow no-break spaces count as blanks, so grouped
    // digits parse.
    const auto isBlank = [](QChar c) { return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F); };
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            // Stopping above 2^100 keeps digits × 10 well inside 128 bits.
            if (digits > (Wide(1) << 100))
                throw MoneyError(tooLarge());
            digits = digits * 10 + (c.unicode() - u'0');
            seenDigit = true;
            if (seenSeparator)
                ++decimals;
        } else if ((c == u',' || c == u'.') && !seenSeparator) {
            seenSeparator = true;
        } else if (isBlank(c)) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit || decimals > 30)
        return std::nullopt;
    Wide scale = 1;
    for (int d = 0; d < decimals; ++d)
        scale *= 10;
    // For "1,23456": digits 123456, scale 10^5, 1234560000 / 100000 = 12345.6, rounded to 12346
    // units, 1.2346.
    const Money value = roundHalfEven(checkedProduct(digits, Scale), scale);
    return negative ? -value : value;
}

QString Money::toString() const
{
    const bool negative = m_units < 0;
    // Negating in unsigned arithmetic handles the int64 minimum, whose magnitude has no signed
    // form.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(m_units) : static_cast<std::uint64_t>(m_units);
    QString text = QString::number(magnitude / Scale);
    std::uint64_t fraction = magnitude % Scale;
    if (fraction != 0) {
        // Padding to four places keeps the fraction's leading zeros: 5 units become "0005", so
        // "0.0005"; 1500 becomes "15" once zeros are chopped.
        QString digits = QString::number(fraction).rightJustified(4, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return negative ? u'-' + text : text;
}

Money Money::operator+(Money other) const
{
    return Money(checkedUnits(Wide(m_units) + other.m_units));
}

Money Money::operator-(Money other) const
{
    return Money(checkedUnits(Wide(m_units) - other.m_units));
}

Money Money::operator-() const
{
    return Money(checkedUnits(-Wide(m_units)));
}

Money Money::operator*(Money other) const
{
    // Two 64-bit factors always fit into 128 bits; the rounded result is checked.
    return roundHalfEven(Wide(m_units) * other.m_units, Scale);
}

Money Money::operator/(Money other) const
{
    // Scaling the dividend by Scale keeps four places: 1 / 3 is 10000 × 10000 / 30000, rounded to
    // 3333.
    return roundHalfEven(Wide(m_units) * Scale, other.m_units);
}
