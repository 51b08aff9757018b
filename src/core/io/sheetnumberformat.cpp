/*
 * Turns a cell's stored number into the text a spreadsheet shows for it. A SheetNumberFormat comes
 * from a format code, a built-in id or a range of decimals, and each of these reduces to one Kind.
 * text() sends General and Decimals to decimalText, and the date and time kinds to dateTimeText.
 * decimalText rounds to 15 significant digits, then to the most decimals allowed, then trims
 * trailing zeros down to the fewest required. dateTimeText reads the number as days of the chosen
 * date system and falls back to General text outside the range of dates.
 */
#include "sheetnumberformat.h"

#include "format/formats.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Excel keeps and shows numbers to 15 significant digits.
constexpr int SignificantDigits = 15;

// The last serial Excel shows as a date: 31.12.9999 counted from 1900.
constexpr double LastSerial1900 = 2958465.0;
// The same day counted from 1904.
constexpr double LastSerial1904 = 2957003.0;

bool isDigitPlaceholder(QChar c)
{
    return c == u'0' || c == u'#' || c == u'?';
}

} // namespace

SheetNumberFormat SheetNumberFormat::decimals(int minimum, int maximum)
{
    SheetNumberFormat format(Kind::Decimals);
    // Both bounds are clamped to 0..30, and the maximum never drops below the minimum: decimals(3,
    // 1) gives 3 and 3, and decimals(-2, 50) gives 0 and 30.
    format.m_minDecimals = qBound(0, minimum, 30);
    format.m_maxDecimals = qBound(format.m_minDecimals, maximum, 30);
    return format;
}

SheetNumberFormat SheetNumberFormat::fromExcelCode(QStringView code)
{
    // One pass over the first section sets a flag for each kind of token. Quoted text, escaped
    // characters and bracketed parts are stepped over, so their letters mark nothing.
    bool dayOrYear = false;
    bool month = false;     // "m" is the month, or the minute beside hours or seconds
    bool hourOrSecond = false;
    bool digits = false;
    bool point = false;
    bool notPlain = false;  // percent, exponent, fraction, scaling or text
    int minDecimals = 0;
    int maxDecimals = 0;

    const qsizetype size = code.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = code[i];
        const char16_t lower = QChar(c).toLower().unicode();
        if (c == u';')
            break;  // only the section of positive numbers matters
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? size : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;  // an escaped literal, a space as wide as a character, a fill character
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QStringView inside = code.mid(i + 1, (close < 0 ? size : close) - i - 1);
            // [h], [mm], [ss]: elapsed time; anything else is a colour, a condition or a locale.
            bool elapsed = !inside.isEmpty();
            for (QChar e : inside)
                elapsed = elapsed && QStringView(u"hHmMsS").contains(e);
            hourOrSecond = hourOrSecond || elapsed;
            i = close < 0 ? size : close;
        } else if (lower == u'g' && code.mid(i, 7).compare(u"general", Qt::CaseInsensitive) == 0) {
            // Stepping over the whole word keeps its "e" from being read as a year.
            i += 6;
        } else if (lower == u'a' && (code.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0)) {
            // The "m" of the marker is stepped over so it marks no month; the marker itself counts
            // as time.
            hourOrSecond = true;
            i += 4;
        } else if (lower == u'e' && i + 1 < size && (code[i + 1] == u'+' || code[i + 1] == u'-')) {
            // An "e" directly followed by a sign is an exponent, as in "0.00E+00"; any other "e"
            // counts as a year below.
            notPlain = true;
        } else if (lower == u'd' || lower == u'y' || lower == u'e') {
            dayOrYear = true;
        } else if (lower == u'm') {
            month = true;
        } else if (lower == u'h' || lower == u's') {
            hourOrSecond = true;
        } else if (isDigitPlaceholder(c)) {
            digits = true;
            if (point) {
                ++maxDecimals;
                // The minimum grows only while every placeholder since the point has been "0":
                // "0.0#" gives 1 to 2 decimals, and "0.#0" gives 0 to 2.
                if (c == u'0' && maxDecimals == minDecimals + 1)
                    ++minDecimals;
            }
        } else if (c == u'.') {
            point = true;
        } else if (c == u',') {
            // A comma between digit placeholders groups thousands; one after them divides by a
            // thousand.
            if (i + 1 >= size || !isDigitPlaceholder(code[i + 1]))
                notPlain = true;
        } else if (c == u'%' || c == u'/' || c == u'@') {
            notPlain = true;
        }
    }

    // An "m" counts as a month only when no hour or second appears anywhere in the section. So
    // "mm" alone is a Date, "h:mm" and "mm:ss" are Time, and "dd.mm.yy hh:mm" is DateAndTime.
    const bool date = dayOrYear || (month && !hourOrSecond);
    if (date && hourOrSecond)
        return SheetNumberFormat(Kind::DateAndTime);
    if (date)
        return SheetNumberFormat(Kind::Date);
    if (hourOrSecond)
        return SheetNumberFormat(Kind::Time);
    // Placeholders with nothing that changes the number, as in "#,##0.00", give decimals(2, 2).
    // Anything else left over is General.
    if (digits && !notPlain)
        return decimals(minDecimals, maxDecimals);
    return SheetNumberFormat();
}

SheetNumberFormat SheetNumberFormat::fromExcelId(int id)
{
    switch (id) {
    case 1: case 3: case 5: case 6: case 37: case 38: case 41: case 42:
        return decimals(0, 0);
    case 2: case 4: case 7: case 8: case 39: case 40: case 43: case 44:
        return decimals(2, 2);
    case 14: case 15: case 16: case 17:
        return SheetNumberFormat(Kind::Date);
    case 18: case 19: case 20: case 21: case 45: case 46: case 47:
        return SheetNumberFormat(Kind::Time);
    case 22:
        return SheetNumberFormat(Kind::DateAndTime);
    default:
        break;
    }
    // The dates of East Asian locales.
    if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return SheetNumberFormat(Kind::Date);
    return SheetNumberFormat();
}

QString SheetNumberFormat::text(double value, DateSystem system) const
{
    switch (m_kind) {
    case Kind::General:
        // INT_MAX as the most decimals means only the 15-digit rounding in decimalText limits the
        // fraction.
        return decimalText(value, 0, INT_MAX);
    case Kind::Decimals:
        return decimalText(value, m_minDecimals, m_maxDecimals);
    case Kind::Date:
    case Kind::Time:
    case Kind::DateAndTime:
        return dateTimeText(value, system);
    }
    return QString();
}

QString SheetNumberFormat::dateTimeText(double value, DateSystem system) const
{
    // The first date is serial 1 in the 1900 system and 0 in the 1904 system, and a time alone
    // takes anything from 0. Non-finite values, and those at or past the day after the last date,
    // print as General numbers.
    const double first = system == DateSystem::From1900 ? 1.0 : 0.0;
    const double last = system == DateSystem::From1900 ? LastSerial1900 : LastSerial1904;
    const bool timeOnly = m_kind == Kind::Time;
    if (!std::isfinite(value) || value < (timeOnly ? 0.0 : first) || value >= last + 1.0)
        return decimalText(value, 0, INT_MAX);

    // The value is rounded to whole seconds first, so the day carries: 45000.75 gives 3888064800
    // seconds, that is day 45000 and 64800 seconds, shown as 18:00. A time alone drops the days,
    // so 1.25 shows 06:00.
    const qint64 totalSeconds = std::llround(value * 86400.0);
    const qint64 days = totalSeconds / 86400;
    const int seconds = static_cast<int>(totalSeconds % 86400);
    const QTime time = QTime(0, 0).addSecs(seconds);
    const QString timeText = time.toString(time.second() == 0 ? QStringLiteral("hh:mm") : QStringLiteral("hh:mm:ss"));
    if (timeOnly)
        return timeText;

    QDate date;
    // In the 1900 system, serials below 60 count from 31.12.1899 and later ones from 30.12.1899.
    // So serials 59 and 60 both show 28.02.1900, and 61 shows 01.03.1900.
    if (system == DateSystem::From1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 60)
        date = QDate(1899, 12, 31).addDays(days);  // Excel's 1900 had a 29 February
    else
        date = QDate(1899, 12, 30).addDays(days);
    const QString dateText = Formats::longDate(date);
    // A Date drops the time; a DateAndTime drops it only at exactly midnight.
    if (m_kind == Kind::Date || seconds == 0)
        return dateText;
    return dateText + u' ' + timeText;
}

QString SheetNumberFormat::decimalText(double value, int minDecimals, int maxDecimals)
{
    if (!std::isfinite(value))
        return QString();
    const double magnitude = std::fabs(value);

    // Whole numbers within the exact range print as they are.
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        // Below 1e15 a whole double converts to qint64 without loss, and the minimum pads zeros: 5
        // with two decimals gives "5.00".
        QString text = QString::number(static_cast<qint64>(value == 0.0 ? 0.0 : value));
        if (minDecimals > 0)
            text += u'.' + QString(minDecimals, u'0');
        return text;
    }

    // d.dddddddddddddde±x: the value rounded to 15 significant digits.
    std::array<char, 32> scientific{};
    // Precision 14 in scientific form gives 15 significant digits, as in "d.dddddddddddddde±xx".
    // One byte is kept back for the terminator, and the exponent is read after the "e".
    const auto [end, error] = std::to_chars(scientific.data(), scientific.data() + scientific.size() - 1, magnitude,
                                            std::chars_format::scientific, SignificantDigits - 1);
    if (error != std::errc())
        return QString();
    *end = '\0';
    const int exponent = std::atoi(std::char_traits<char>::find(scientific.data(), end - scientific.data(), 'e') + 1);

    // The digits of the whole part, then those of the fraction, with a place to spare in front
    // for a carry. The exponent of a double keeps them within the buffer.
    std::array<char, 400> buffer{};
    // digits starts one byte into the buffer, so a rounding carry can write a leading "1" in front
    // of it.
    char *digits = buffer.data() + 1;
    int length = 0;
    int wholeLength = exponent + 1;  // the significant digits before the point
    auto append = [&](char digit, int count) {
        std::fill_n(digits + length, count, digit);
        length += count;
    };
    // A value below 1 gets leading zeros: 0.00123 has exponent -3, so three zeros go in front of
    // "123000000000000", and the point falls after the first of them.
    if (wholeLength <= 0) {
        append('0', 1 - wholeLength);
        wholeLength = 1;
    }
    digits[length++] = scientific[0];
    std::copy_n(scientific.data() + 2, SignificantDigits - 1, digits + length);
    length += SignificantDigits - 1;
    // Past 15 significant digits the whole part is padded: 1e20 has exponent 20, so six zeros
    // follow the fifteen digits.
    if (length < wholeLength)
        append('0', wholeLength - length);

    // Rounds half up on the first dropped digit and carries left through nines. A carry past the
    // first digit puts "1" in the spare byte. For example, 9.996 with two decimals becomes "999",
    // then "000", then "1000" with two whole digits, and prints as "10" once the zeros are
    // trimmed.
    if (length - wholeLength > maxDecimals) {
        const bool up = digits[wholeLength + maxDecimals] >= '5';
        length = wholeLength + maxDecimals;
        for (int i = length - 1; up; --i) {
            if (i < 0) {
                *--digits = '1';
                ++length;
                ++wholeLength;
                break;
            }
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
        }
    }
    while (length - wholeLength > minDecimals && digits[length - 1] == '0')
        --length;
    if (length - wholeLength < minDecimals)
        append('0', minDecimals - (length - wholeLength));

    // A negative value that rounds to all zeros, such as -0.004 with two decimals, prints "0" with
    // no sign.
    const bool zero = std::all_of(digits, digits + length, [](char digit) { return digit == '0'; });
    QString text;
    text.reserve(length + 2);
    if (value < 0 && !zero)
        text += u'-';
    text += QLatin1StringView(digits, wholeLength);
    if (length > wholeLength) {
        text += u'.';
        text += QLatin1StringView(digits + wholeLength, length - wholeLength);
    }
    return text;
}
