/*
 * Tests the fixed-point Money type, which holds an amount as a 64-bit count of ten-thousandths
 * parsed from text with a point or comma. Its operators round to four places with halves to even
 * and throw MoneyError rather than overflow. NumberFormat pictures and Formats then turn amounts,
 * doubles and dates into display text, and their rounding takes halves away from zero instead.
 */
#include "format/formats.h"
#include "estimate/calculation.h"
#include "estimate/contentline.h"
#include "money/money.h"

#include <QDate>
#include <QTest>


// Lets Money travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(Money)

namespace {
// Shorthand for a Money literal; the optional from parse is dereferenced without a check.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}
} // namespace

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("units");
        // Units count ten-thousandths: 150.5 → 1505000 and -0.0001 → -1. Spaces between digit
        // groups and around the text are ignored.
        QTest::newRow("point") << QStringLiteral("150.5") << true << qint64(1505000);
        QTest::newRow("comma") << QStringLiteral("1,15") << true << qint64(11500);
        QTest::newRow("negative") << QStringLiteral("-0,0001") << true << qint64(-1);
        QTest::newRow("spaces in groups") << QStringLiteral(" 1 000,50 ") << true << qint64(10005000);
        QTest::newRow("no integer part") << QStringLiteral(",5") << true << qint64(5000);
        // A fifth decimal rounds half to even: 0.00005 → 0 units and 0.00015 → 2 units, while
        // 0.000051, above half, gives 1.
        QTest::newRow("fifth decimal half to even down") << QStringLiteral("0.00005") << true << qint64(0);
        QTest::newRow("fifth decimal half to even up") << QStringLiteral("0.00015") << true << qint64(2);
        QTest::newRow("above half") << QStringLiteral("0.000051") << true << qint64(1);
        QTest::newRow("empty") << QString() << false << qint64(0);
        QTest::newRow("letters") << QStringLiteral("12a") << false << qint64(0);
        QTest::newRow("two separators") << QStringLiteral("1.2.3") << false << qint64(0);
        QTest::newRow("sign only") << QStringLiteral("-") << false << qint64(0);
        // Twenty digits exceed the 64-bit range, so parse gives no value.
        QTest::newRow("too large") << QStringLiteral("99999999999999999999") << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, units);
        const std::optional<Money> value = Money::parse(text);
        QCOMPARE(value.has_value(), valid);
        if (valid)
            QCOMPARE(value->units(), units);
    }

    // round4: products and quotients rounded to four places, halves to the even neighbour.
    void round4_data()
    {
        QTest::addColumn<Money>("a");
        QTest::addColumn<Money>("b");
        QTest::addColumn<Money>("product");
        QTest::newRow("coefficients 1.15 x 1.1") << m("1.15") << m("1.1") << m("1.265");
        QTest::newRow("section 1.2 x 301") << m("1.2") << m("301") << m("361.2");
        QTest::newRow("half goes down to even") << m("0.0001") << m("0.5") << m("0");
        QTest::newRow("half goes up to even") << m("0.0003") << m("0.5") << m("0.0002");
        QTest::newRow("negative half to even") << m("-0.0003") << m("0.5") << m("-0.0002");
        // 1.0001 × 1.0001 = 1.00020001, below half at the fifth place, so the result is 1.0002.
        QTest::newRow("below half") << m("1.0001") << m("1.0001") << m("1.0002");
        QTest::newRow("large exact") << m("123456789.1234") << m("10") << m("1234567891.234");
    }
    void round4()
    {
        QFETCH(Money, a);
        QFETCH(Money, b);
        QFETCH(Money, product);
        // Both orders are checked, so rounding keeps the product commutative.
        QCOMPARE(a * b, product);
        QCOMPARE(b * a, product);
    }

    void arithmetic()
    {
        QCOMPARE(m("0.1") + m("0.2"), m("0.3"));
        // The quotients round to four places: 1 / 3 → 0.3333 and 2 / 3 → 0.6667.
        QCOMPARE(m("1") / m("3"), m("0.3333"));
        QCOMPARE(m("2") / m("3"), m("0.6667"));
        QCOMPARE(m("0.0001") / m("2"), m("0"));      // 0.00005 to even
        QCOMPARE(m("0.0003") / m("2"), m("0.0002")); // 0.00015 to even
        // Division by a zero amount and a sum one unit past INT64_MAX both throw MoneyError.
        QVERIFY_THROWS_EXCEPTION(MoneyError, m("1") / Money());
        QVERIFY_THROWS_EXCEPTION(MoneyError, Money::fromUnits(INT64_MAX) + Money::fromUnits(1));
        // fromDouble rounds to the nearest ten-thousandth and so absorbs binary error: 0.1 + 0.2
        // becomes 0.3, and -1.005 stays -1.005.
        QCOMPARE(Money::fromDouble(361.2).units(), qint64(3612000));
        QCOMPARE(Money::fromDouble(0.1 + 0.2), m("0.3"));
        QCOMPARE(Money::fromDouble(0.57), m("0.57"));    // 5699.999… ten-thousandths
        QCOMPARE(Money::fromDouble(-1.005), m("-1.005"));
        // toString drops trailing zeros, so 3.000 prints as 3.
        QCOMPARE(m("150.5").toString(), QStringLiteral("150.5"));
        QCOMPARE(m("-0.0001").toString(), QStringLiteral("-0.0001"));
        QCOMPARE(m("3.000").toString(), QStringLiteral("3"));
    }

    // Every product and sum checks its range: an amount too large ends the command, it never
    // wraps around to another amount.
    void limits_data()
    {
        // operation selects the expression in compute below: 0 sum, 1 difference, 2 negation, 3
        // product, 4 round4Product, 5 quotient, 6 total after discount.
        QTest::addColumn<int>("operation");
        QTest::addColumn<Money>("a");
        QTest::addColumn<Money>("b");
        QTest::addColumn<Money>("c");
        QTest::addColumn<std::optional<Money>>("result");  // none: it does not fit
        // max is 922337203685477.5807 and min is -922337203685477.5808, so negating min has no
        // positive counterpart.
        const Money max = Money::fromUnits(INT64_MAX);
        const Money min = Money::fromUnits(INT64_MIN);
        const Money inputMax = m("99999999999.9999");  // the most an amount box takes
        const std::optional<Money> none;
        QTest::newRow("sum at the top") << 0 << max << Money() << Money() << std::optional<Money>(max);
        QTest::newRow("sum past the top") << 0 << max << m("0.0001") << Money() << none;
        QTest::newRow("difference past the bottom") << 1 << min << m("0.0001") << Money() << none;
        QTest::newRow("negation of the bottom") << 2 << min << Money() << Money() << none;
        QTest::newRow("product past the top") << 3 << max << m("1.0001") << Money() << none;
        // 92233720368547.758 × 0.5 = 46116860184273.879, which is within range.
        QTest::newRow("product just fits") << 3 << m("92233720368547.758") << m("0.5") << Money()
                                           << std::optional<Money>(m("46116860184273.879"));
        // inputMax cubed is near 1e33, far beyond range, while 1000000 × 1000000 × 9 =
        // 9000000000000 fits.
        QTest::newRow("line of three largest inputs") << 4 << inputMax << inputMax << inputMax << none;
        QTest::newRow("line that fits") << 4 << m("1000000") << m("1000000") << m("9")
                                        << std::optional<Money>(m("9000000000000"));
        QTest::newRow("quotient past the top") << 5 << max << m("0.5") << Money() << none;
        // The squared input root is near 1e22 and overflows; 1000000000 × 1.5 = 1500000000, less
        // 10%, gives 1350000000.
        QTest::newRow("total after discount of a huge root") << 6 << inputMax << inputMax << m("10") << none;
        QTest::newRow("total after discount that fits") << 6 << m("1000000000") << m("1.5") << m("10")
                                                        << std::optional<Money>(m("1350000000"));
    }
    void limits()
    {
        QFETCH(int, operation);
        QFETCH(Money, a);
        QFETCH(Money, b);
        QFETCH(Money, c);
        QFETCH(std::optional<Money>, result);
        // A lambda, so that QVERIFY_THROWS_EXCEPTION can run the same expression QCOMPARE runs
        // when the result fits.
        const auto compute = [&] {
            switch (operation) {
            case 0: return a + b;
            case 1: return a - b;
            case 2: return -a;
            case 3: return a * b;
            case 4: return round4Product(a, b, c);
            case 5: return a / b;
            default: return Calculation::estimateTotal(a, b, c).afterDiscount;
            }
        };
        if (result)
            QCOMPARE(compute(), *result);
        else
            QVERIFY_THROWS_EXCEPTION(MoneyError, compute());
    }

    void textBeyondTheRange()
    {
        // parse gives no value for text beyond the range, whereas parseChecked throws MoneyError
        // there. parseChecked still gives no value for text that is not a number.
        // 922337203685477.5808 is one unit above INT64_MAX.
        QVERIFY(!Money::parse(u"99999999999999999999").has_value());
        QVERIFY_THROWS_EXCEPTION(MoneyError, Money::parseChecked(u"99999999999999999999"));
        QVERIFY_THROWS_EXCEPTION(MoneyError, Money::parseChecked(u"922337203685477.5808"));
        QCOMPARE(Money::parseChecked(u"922337203685477.5807"), std::optional<Money>(Money::fromUnits(INT64_MAX)));
        QVERIFY(!Money::parseChecked(u"12a").has_value());
    }

    void numberFormats_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<Money>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("#0.00 whole") << QStringLiteral("#0.00") << m("250") << QStringLiteral("250.00");
        QTest::newRow("#0.00 worked example") << QStringLiteral("#0.00") << m("325.08") << QStringLiteral("325.08");
        QTest::newRow("#0.00 zero") << QStringLiteral("#0.00") << m("0") << QStringLiteral("0.00");
        QTest::newRow("#0.00 below one") << QStringLiteral("#0.00") << m("0.5") << QStringLiteral("0.50");
        // Display rounding takes halves away from zero, unlike arithmetic: 100.005 → 100.01, and
        // 9.995 carries to 10.00. -0.001 rounds to a zero shown without a sign.
        QTest::newRow("#0.00 half away from zero") << QStringLiteral("#0.00") << m("100.005") << QStringLiteral("100.01");
        QTest::newRow("#0.00 drops below half") << QStringLiteral("#0.00") << m("100.004") << QStringLiteral("100.00");
        QTest::newRow("#0.00 carries") << QStringLiteral("#0.00") << m("9.995") << QStringLiteral("10.00");
        QTest::newRow("#0.00 negative") << QStringLiteral("#0.00") << m("-12.3") << QStringLiteral("-12.30");
        QTest::newRow("#0.00 no grouping") << QStringLiteral("#0.00") << m("1234567.891") << QStringLiteral("1234567.89");
        QTest::newRow("#0.00 negative rounds to zero") << QStringLiteral("#0.00") << m("-0.001") << QStringLiteral("0.00");
        QTest::newRow("#0.#### quantity") << QStringLiteral("#0.####") << m("2.5") << QStringLiteral("2.5");
        QTest::newRow("#0.#### whole") << QStringLiteral("#0.####") << m("2") << QStringLiteral("2");
        QTest::newRow("#0.#### four places") << QStringLiteral("#0.####") << m("0.1234") << QStringLiteral("0.1234");
        // A '#' before the point drops the leading zero below one (.5), and '#' after it drops
        // trailing zeros.
        QTest::newRow("#.## coefficient") << QStringLiteral("#.##") << m("1.2") << QStringLiteral("1.2");
        QTest::newRow("#.## rounds") << QStringLiteral("#.##") << m("1.265") << QStringLiteral("1.27");
        QTest::newRow("#.## below one") << QStringLiteral("#.##") << m("0.5") << QStringLiteral(".5");
        QTest::newRow("#.## zero") << QStringLiteral("#.##") << m("0") << QString();
        QTest::newRow("#.00 below one") << QStringLiteral("#.00") << m("0.5") << QStringLiteral(".50");
        // % is appended to the value as it stands (10 → 10%), and 12.5 rounds away from zero to
        // 13%.
        QTest::newRow("#0% discount") << QStringLiteral("#0%") << m("10") << QStringLiteral("10%");
        QTest::newRow("#0% rounds") << QStringLiteral("#0%") << m("12.5") << QStringLiteral("13%");
        QTest::newRow("#0 rate") << QStringLiteral("#0") << m("20") << QStringLiteral("20");
        QTest::newRow("#0.### quantity in dialog") << QStringLiteral("#0.###") << m("2.5") << QStringLiteral("2.5");
        // INT64_MIN units is -922337203685477.5808, shown to two places as -922337203685477.58.
        QTest::newRow("#0.00 smallest amount") << QStringLiteral("#0.00") << Money::fromUnits(INT64_MIN)
                                               << QStringLiteral("-922337203685477.58");
        QTest::newRow("#0.#### largest amount") << QStringLiteral("#0.####") << Money::fromUnits(INT64_MAX)
                                                << QStringLiteral("922337203685477.5807");
    }
    void numberFormats()
    {
        QFETCH(QString, picture);
        QFETCH(Money, value);
        QFETCH(QString, shown);
        QCOMPARE(NumberFormat(picture)(value), shown);
    }

    void floatingFormats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        // Doubles go through Formats::Amount: 1.2 × 150.5 is not exactly 180.6 in binary yet shows
        // 180.60, and the exact 0.125 rounds up to 0.13.
        QTest::newRow("product of binary values") << 1.2 * 150.5 << QStringLiteral("180.60");
        QTest::newRow("exact half") << 0.125 << QStringLiteral("0.13");
        QTest::newRow("sum") << 2 * 1.2 * 150.5 << QStringLiteral("361.20");
    }
    void floatingFormats()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(Formats::Amount(value), shown);
    }

    void dates()
    {
        // Short dates show day.month and a two-digit year, long dates a four-digit year, and an
        // invalid date shows as an empty string.
        QCOMPARE(Formats::shortDate(QDate(2009, 3, 5)), QStringLiteral("05.03.09"));
        QCOMPARE(Formats::longDate(QDate(2009, 3, 5)), QStringLiteral("05.03.2009"));
        QCOMPARE(Formats::shortDate(QDate()), QString());
        QCOMPARE(Formats::parseDate(u"11.03.2009"), QDate(2009, 3, 11));
        QCOMPARE(Formats::parseDate(u"11.03.09"), QDate(2009, 3, 11));
        // Two digits name the year nearest to this one (these rows hold until 2049).
        QCOMPARE(Formats::parseDate(u"5.3.99"), QDate(1999, 3, 5));
        // A two-digit 00 names a leap year, so the 29th of the second month is accepted, while 01
        // does not name one.
        QCOMPARE(Formats::parseDate(u"29.02.00"), QDate(2000, 2, 29));
        QVERIFY(!Formats::parseDate(u"29.02.01").isValid());
        QVERIFY(!Formats::parseDate(u"32.01.2009").isValid());
        QVERIFY(!Formats::parseDate(u"  .  .    ").isValid());
    }
};

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
