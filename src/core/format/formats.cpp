/*
 * Turns numbers and dates into display text and reads typed dates back. The NumberFormat
 * constructor reads a picture once into a prefix, a suffix and three digit counts. Each operator()
 * splits an unsigned value into integer and fraction digit strings and hands them to render, which
 * does all rounding, trimming, padding and sign handling on the decimal text itself. The date
 * helpers show a null date as empty text, and parseDate returns a null date for text it cannot
 * read.
 */
#include "formats.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// Worked examples: "#0.00" gives one minimum integer digit and exactly two fraction places.
// "#0.####" gives at most four fraction places and no minimum. In "#0%" the "%" follows a
// placeholder, so it becomes the suffix. A "0" after the point raises the minimum to every place
// up to it. A second "." is kept as literal text.
NumberFormat::NumberFormat(QStringView picture)
{
    bool afterPoint = false;
    bool seenPlaceholder = false;
    for (const QChar c : picture) {
        if (c == u'0' || c == u'#') {
            seenPlaceholder = true;
            if (afterPoint) {
                ++m_maxFractionDigits;
                if (c == u'0')
                    m_minFractionDigits = m_maxFractionDigits;
            } else if (c == u'0') {
                ++m_minIntegerDigits;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            seenPlaceholder = true;
        } else if (seenPlaceholder) {
            m_suffix += c;
        } else {
            m_prefix += c;
        }
    }
}

QString NumberFormat::operator()(Money value) const
{
    // The sign is taken off the text, not the value: the smallest amount has no opposite.
    const bool negative = value.units() < 0;
    const QString text = negative ? value.toString().mid(1) : value.toString();
    // Text with no point has no fraction digits; render then pads it to the minimum number of
    // places.
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return render(negative, text, QString());
    return render(negative, text.left(point), text.mid(point + 1));
}

QString NumberFormat::operator()(double value) const
{
    // signbit also catches negative zero; render drops the sign whenever the shown value is zero.
    const bool negative = std::signbit(value);
    // The 'f' format with ten places always writes a point, so point is never negative here.
    const QString text = QString::number(std::fabs(value), 'f', 10);
    const qsizetype point = text.indexOf(u'.');
    return render(negative, text.left(point), text.mid(point + 1));
}

QString NumberFormat::render(bool negative, QString integerDigits, QString fractionDigits) const
{
    // Round to the places shown, halves away from zero.
    if (fractionDigits.size() > m_maxFractionDigits) {
        // Example with "#0.00" and 9.995: the fraction "995" is cut to "99", and the dropped "5"
        // rounds up. The carry runs through "999" to "000" and prepends a 1, giving "10" and "00".
        // With no fraction places, "#0" turns 2.5 into 3.
        const bool roundUp = fractionDigits[m_maxFractionDigits] >= u'5';
        fractionDigits.truncate(m_maxFractionDigits);
        if (roundUp) {
            QString digits = integerDigits + fractionDigits;
            qsizetype i = digits.size() - 1;
            for (; i >= 0 && digits[i] == u'9'; --i)
                digits[i] = u'0';
            if (i >= 0)
                digits[i] = QChar(digits[i].unicode() + 1);
            else
                digits.prepend(u'1');
            integerDigits = digits.left(digits.size() - m_maxFractionDigits);
            fractionDigits = digits.right(m_maxFractionDigits);
        }
    }
    // Zeros past the minimum go and missing places are filled. With "#0.####", 1.5 taken at ten
    // places shows as "1.5", and "#0.00" shows 3 as "3.00".
    while (fractionDigits.size() > m_minFractionDigits && fractionDigits.endsWith(u'0'))
        fractionDigits.chop(1);
    if (fractionDigits.size() < m_minFractionDigits)
        fractionDigits = fractionDigits.leftJustified(m_minFractionDigits, u'0');

    qsizetype firstSignificant = 0;
    while (firstSignificant < integerDigits.size() && integerDigits[firstSignificant] == u'0')
        ++firstSignificant;
    integerDigits = integerDigits.mid(firstSignificant);
    // Zero is judged after rounding, so -0.001 shown as "#0.00" becomes "0.00" without a minus.
    const bool isZero = integerDigits.isEmpty()
        && std::all_of(fractionDigits.cbegin(), fractionDigits.cend(), [](QChar c) { return c == u'0'; });
    if (integerDigits.size() < m_minIntegerDigits)
        integerDigits = integerDigits.rightJustified(m_minIntegerDigits, u'0');

    QString text = m_prefix;
    if (negative && !isZero)
        text += u'-';
    text += integerDigits;
    if (!fractionDigits.isEmpty())
        text += u'.' + fractionDigits;
    return text + m_suffix;
}

namespace Formats {

QString shortDate(const QDate &date)
{
    return date.isValid() ? date.toString(u"dd.MM.yy") : QString();
}

QString longDate(const QDate &date)
{
    return date.isValid() ? date.toString(u"dd.MM.yyyy") : QString();
}

// The full four-digit form is tried first and accepts single-digit days and months. A two-digit
// year fails it and falls through to the short form.
QDate parseDate(QStringView text)
{
    const QString trimmed = text.trimmed().toString();
    const QDate date = QDate::fromString(trimmed, u"d.M.yyyy");
    if (date.isValid())
        return date;
    // Two digits of a year name the year nearest to this one: from 50 years back to 49 ahead.
    // The century is chosen before the date is made, so that 29.02.00 is the leap day of 2000.
    static const QRegularExpression shortForm(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2})$"));
    const QRegularExpressionMatch match = shortForm.match(trimmed);
    if (!match.hasMatch())
        return QDate();
    const int thisYear = QDate::currentDate().year();
    // The first year of this century plus the two digits; when the current year ends in 30, "75"
    // lands 45 years ahead and stays, while "85" lands 55 ahead and moves back one century. An
    // impossible day or month gives an invalid QDate.
    int year = thisYear - thisYear % 100 + match.captured(3).toInt();
    if (year > thisYear + 49)
        year -= 100;
    else if (year < thisYear - 50)
        year += 100;
    return QDate(year, match.captured(2).toInt(), match.captured(1).toInt());
}

} // namespace Formats
