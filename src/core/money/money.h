#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

// 128-bit intermediate of products and quotients (a compiler extension of g++ and clang).
__extension__ typedef __int128 Wide;

// An amount that does not fit into Money, or a division by zero. Carries the message the user
// sees.
class MoneyError : public std::range_error
{
public:
    explicit MoneyError(const QString &message) : std::range_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// An exact amount with four places after the point: a signed 64-bit count of ten-thousandths.
// Amounts, prices, quantities, percentages and coefficients are all Money. A product or a
// quotient is rounded to four places with halves going to the even neighbour ("round4").
class Money
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;

    static constexpr Money fromUnits(std::int64_t units) { return Money(units); }
    static constexpr Money fromInt(std::int64_t whole) { return Money(whole * Scale); }
    // Nearest ten-thousandth of a binary value, halves to even.
    static Money fromDouble(double value);
    // Text typed by a user or read from a file: optional sign, digits, "," or "." as the
    // decimal separator, spaces between digit groups. More than four decimals are rounded
    // half to even. Empty or malformed text, or an amount beyond the range, gives nothing.
    static std::optional<Money> parse(QStringView text);
    // The same, but an amount beyond the range throws MoneyError instead of giving nothing.
    static std::optional<Money> parseChecked(QStringView text);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return static_cast<double>(m_units) / Scale; }
    constexpr bool isZero() const { return m_units == 0; }

    // Plain decimal text with "." and without trailing zeros: "150.5", "-0.0001", "3".
    QString toString() const;

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money &operator+=(Money other) { return *this = *this + other; }
    Money &operator-=(Money other) { return *this = *this - other; }
    // round4(a × b)
    Money operator*(Money other) const;
    // round4(a / b); division by zero throws MoneyError.
    Money operator/(Money other) const;

    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) {}

    std::int64_t m_units = 0;
};

// round4 of a quotient of two 128-bit integers, halves to even; throws MoneyError when the
// result does not fit into Money.
Money roundHalfEven(Wide numerator, Wide denominator);

// a × b in 128 bits; a product beyond them throws MoneyError, as an amount too large.
Wide checkedProduct(Wide a, Wide b);

// The message of an amount that does not fit.
QString moneyTooLargeMessage();
