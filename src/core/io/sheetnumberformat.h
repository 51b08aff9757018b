#pragma once

#include <QString>
#include <QStringView>

// How a spreadsheet shows a number, as far as the import needs it: the decimals a format fixes,
// or that the number is a date or a time. The text is what a user reads in the sheet, written
// for the program's own parsers: "." as the decimal point, no digit grouping, dates as
// "dd.mm.yyyy".
class SheetNumberFormat
{
public:
    enum class Kind { General, Decimals, Date, Time, DateAndTime };
    // Which day a date serial counts from: 1900 (serial 1 is 01.01.1900, with the year's
    // nonexistent 29 February counted as Excel counts it) or 1904 (serial 0 is 01.01.1904).
    enum class DateSystem { From1900, From1904 };

    SheetNumberFormat() = default;
    static SheetNumberFormat decimals(int minimum, int maximum);
    static SheetNumberFormat date() { return SheetNumberFormat(Kind::Date); }

    // An Excel format code ("0.00", "#,##0.00\ \"р.\"", "dd.mm.yyyy", "General"). Codes other
    // than fixed decimals, dates and times (percent, fractions, exponents, scaling) read as
    // General.
    static SheetNumberFormat fromExcelCode(QStringView code);
    // The format Excel means by a built-in number format id (0 to 163).
    static SheetNumberFormat fromExcelId(int id);

    Kind kind() const { return m_kind; }

    // General: the value at Excel's precision of 15 significant digits, without trailing zeros,
    // so the noise of binary fractions (0.30000000000000004) never shows. Decimals: rounded to
    // the maximum, halves away from zero, trailing zeros kept down to the minimum. Dates outside
    // 01.01.1900 to 31.12.9999 read as General. Infinite or NaN values give nothing.
    QString text(double value, DateSystem system = DateSystem::From1900) const;

    // The value at 15 significant digits with between minDecimals and maxDecimals decimals.
    static QString decimalText(double value, int minDecimals, int maxDecimals);

private:
    explicit SheetNumberFormat(Kind kind) : m_kind(kind) {}

    QString dateTimeText(double value, DateSystem system) const;

    Kind m_kind = Kind::General;
    int m_minDecimals = 0;
    int m_maxDecimals = 0;
};
