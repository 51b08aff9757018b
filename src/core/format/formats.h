#pragma once

#include "money/money.h"

#include <QString>
#include <QStringView>

class QDate;

// A display format of numbers written as a picture: "0" a digit always shown, "#" a digit shown
// only when significant, "." the decimal point (shown as "."), anything else literal text
// ("#0%" puts a percent sign after the number; it does not scale it). Rounding to the shown
// places takes halves away from zero, as printed figures do; the sign shows only when the shown
// value is not zero. With no "0" before the point a zero integer part is left out: "#.##" shows
// 0.5 as ".5" and 0 as nothing.
class NumberFormat
{
public:
    explicit NumberFormat(QStringView picture);

    QString operator()(Money value) const;
    // Floating point values (the calculated fields of an estimate line) are taken at ten
    // decimals, then rounded as above.
    QString operator()(double value) const;

private:
    QString render(bool negative, QString integerDigits, QString fractionDigits) const;

    QString m_prefix;
    QString m_suffix;
    int m_minIntegerDigits = 0;
    int m_minFractionDigits = 0;
    int m_maxFractionDigits = 0;
};

// The display formats of the program, each in one place.
namespace Formats {
inline const NumberFormat Amount{u"#0.00"};       // sums and prices in lists
inline const NumberFormat Quantity{u"#0.####"};   // quantities of estimate lines
inline const NumberFormat Coefficient{u"#.##"};   // coefficients in lists
inline const NumberFormat Percent{u"#0%"};        // discount in the journal
inline const NumberFormat Whole{u"#0"};           // discount and VAT rates in lists
inline const NumberFormat Rate{u"#0.####"};       // discount and VAT rates in their boxes, shortest form
inline const NumberFormat QuantityEntry{u"#0.###"};    // quantity in the line dialog
inline const NumberFormat CoefficientEntry{u"#.###"};  // value in the coefficient dialog
inline const NumberFormat CoefficientList{u"#0.##"};   // values in the coefficient list

// Dates: "dd.mm.yy" in lists, "dd.mm.yyyy" everywhere else. A null date shows as nothing.
QString shortDate(const QDate &date);
QString longDate(const QDate &date);
// Reads "dd.mm.yyyy" (also "dd.mm.yy", the year nearest to this one); an invalid text gives a
// null date.
QDate parseDate(QStringView text);
} // namespace Formats
