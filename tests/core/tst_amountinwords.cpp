/*
 * Checks the words a money amount is written in on printouts: AmountInWords for a currency code
 * and an amount, and estimateAmountInWords for an estimate total after its discount. Each test is
 * data-driven: a _data slot adds rows of inputs and expected text, and the slot of the same name
 * without the suffix compares the function's result with that text. The expected texts fix the
 * plural form after each number, the gender of the unit word, rounding to hundredths, and the
 * empty text for amounts or codes that get no words.
 */
#include "reports/amountinwords.h"

#include <QTest>

#include <array>
#include <limits>
#include <optional>

// Registered so that QTest columns can hold these types, as addColumn and QFETCH need each column
// type known to the meta-type system.
Q_DECLARE_METATYPE(Money)
Q_DECLARE_METATYPE(std::optional<Money>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Parses a decimal written in Latin-1, such as "1.03", into Money; every row in this file builds
// its amounts through it.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// The largest amount Money holds in units. Its comment shows four decimal places, so the fraction
// .5807 rounds to 58 hundredths, which is why every "largest" text ends in 58 of the fraction
// unit.
const Money Largest = Money::fromUnits(std::numeric_limits<std::int64_t>::max());   // 922 337 203 685 477.5807

// The words of Largest before its unit word.
const QString LargestWords = QStringLiteral("Девятьсот двадцать два триллиона триста тридцать семь миллиардов двести "
                                            "три миллиона шестьсот восемьдесят пять тысяч четыреста семьдесят семь ");

} // namespace

class TestAmountInWords : public QObject
{
    Q_OBJECT

private slots:
    // The same amounts in every currency: the three forms of the unit and of the fraction, the
    // gender of the unit, and the whole-amount ending.
    void everyCurrency_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<Money>("amount");
        QTest::addColumn<QString>("text");

        // Ten amounts checked in every currency, matched by index to captions and to each
        // currency's ten expected texts. They cover the plural forms (1 singular, 2 few, 5 and 11
        // many, 21 singular again), a thousand, a million and both extremes.
        const std::array<Money, 10> amounts{Money(), m("0.05"), m("1"), m("2"), m("5"), m("11"), m("21"),
                                            m("1000"), m("1000000"), Largest};
        const char *const captions[] = {"zero", "below one", "1", "2", "5", "11", "21", "1000", "1000000", "largest"};
        struct Expected
        {
            int code;
            std::array<const char16_t *, 10> texts;
        };
        // Money() expects an empty text in each currency, while 0.05 gets words with its fraction
        // in one digit ("5"); the whole amounts here show two fraction digits ("00"). Hryvnia
        // takes feminine number words ("Одна", "Две"), the others masculine. Each "largest" text
        // holds only the unit and fraction words, as the loop below prepends LargestWords.
        const Expected table[] = {
            {1, {u"", u"Ноль рублей 5 копеек", u"Один рубль 00 копеек", u"Два рубля 00 копеек", u"Пять рублей 00 копеек",
                 u"Одиннадцать рублей 00 копеек", u"Двадцать один рубль 00 копеек", u"Одна тысяча рублей 00 копеек",
                 u"Один миллион рублей 00 копеек", u"рублей 58 копеек"}},
            {2, {u"", u"Ноль гривен 5 копеек", u"Одна гривна 00 копеек", u"Две гривны 00 копеек", u"Пять гривен 00 копеек",
                 u"Одиннадцать гривен 00 копеек", u"Двадцать одна гривна 00 копеек", u"Одна тысяча гривен 00 копеек",
                 u"Один миллион гривен 00 копеек", u"гривен 58 копеек"}},
            {3, {u"", u"Ноль тенге 5 тиын", u"Один тенге 00 тиын", u"Два тенге 00 тиын", u"Пять тенге 00 тиын",
                 u"Одиннадцать тенге 00 тиын", u"Двадцать один тенге 00 тиын", u"Одна тысяча тенге 00 тиын",
                 u"Один миллион тенге 00 тиын", u"тенге 58 тиын"}},
            {4, {u"", u"Ноль долларов 5 центов", u"Один доллар 00 центов", u"Два доллара 00 центов",
                 u"Пять долларов 00 центов", u"Одиннадцать долларов 00 центов", u"Двадцать один доллар 00 центов",
                 u"Одна тысяча долларов 00 центов", u"Один миллион долларов 00 центов", u"долларов 58 центов"}},
            {5, {u"", u"Ноль евро 5 центов", u"Один евро 00 центов", u"Два евро 00 центов", u"Пять евро 00 центов",
                 u"Одиннадцать евро 00 центов", u"Двадцать один евро 00 центов", u"Одна тысяча евро 00 центов",
                 u"Один миллион евро 00 центов", u"евро 58 центов"}},
            {6, {u"", u"Ноль сум 5 тийин", u"Один сум 00 тийин", u"Два сум 00 тийин", u"Пять сум 00 тийин",
                 u"Одиннадцать сум 00 тийин", u"Двадцать один сум 00 тийин", u"Одна тысяча сум 00 тийин",
                 u"Один миллион сум 00 тийин", u"сум 58 тийин"}},
            {7, {u"", u"Ноль манат 5 тенге", u"Один манат 00 тенге", u"Два манат 00 тенге", u"Пять манат 00 тенге",
                 u"Одиннадцать манат 00 тенге", u"Двадцать один манат 00 тенге", u"Одна тысяча манат 00 тенге",
                 u"Один миллион манат 00 тенге", u"манат 58 тенге"}},
            {AmountCurrency::Som,
             {u"", u"Ноль сомов 5 тыйын", u"Один сом 00 тыйын", u"Два сома 00 тыйын", u"Пять сомов 00 тыйын",
              u"Одиннадцать сомов 00 тыйын", u"Двадцать один сом 00 тыйын", u"Одна тысяча сомов 00 тыйын",
              u"Один миллион сомов 00 тыйын", u"сомов 58 тыйын"}},
        };
        for (const Expected &currency : table) {
            for (std::size_t i = 0; i < amounts.size(); ++i) {
                QString text = QString::fromUtf16(currency.texts[i]);
                // Comparing by value finds the largest amount; its number words can be shared by
                // every currency because its last group, 477, ends in "семь", the same for a
                // masculine and a feminine unit.
                if (amounts[i] == Largest)
                    text.prepend(LargestWords);
                QTest::addRow("code %d, %s", currency.code, captions[i]) << currency.code << amounts[i] << text;
            }
        }
    }
    void everyCurrency()
    {
        QFETCH(int, code);
        QFETCH(Money, amount);
        QFETCH(QString, text);
        QCOMPARE(AmountInWords(amount, code), text);
    }

    // The examples the printouts are known by, the fraction forms, rounding to hundredths, and the
    // two corrected readings: a feminine unit word only in the units group, and the whole-amount
    // ending decided on the rounded amount.
    void cases_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<Money>("amount");
        QTest::addColumn<QString>("text");
        // Every row's amount goes through m(), so a row holds only its caption, code, amount text
        // and expected words.
        const auto row = [](const char *caption, int code, const char *amount, const char16_t *text) {
            QTest::newRow(caption) << code << m(amount) << QString::fromUtf16(text);
        };
        row("101.05", 1, "101.05", u"Сто один рубль 05 копеек");
        // A feminine unit word changes "один" and "два" only in the units group (2001 and 22
        // hryvnias); higher groups keep their own gender, so 2 000 000 hryvnias still reads "Два
        // миллиона".
        row("2001 hryvnias", 2, "2001", u"Две тысячи одна гривна 00 копеек");
        row("22 hryvnias", 2, "22", u"Двадцать две гривны 00 копеек");
        // 12 takes the many form although it ends in 2, just as 11 does although it ends in 1.
        row("12 hryvnias", 2, "12", u"Двенадцать гривен 00 копеек");
        row("2000 hryvnias", 2, "2000", u"Две тысячи гривен 00 копеек");
        row("22000 hryvnias", 2, "22000", u"Двадцать две тысячи гривен 00 копеек");
        row("2 000 000 hryvnias", 2, "2000000", u"Два миллиона гривен 00 копеек");
        row("2 000 000 000 hryvnias", 2, "2000000000", u"Два миллиарда гривен 00 копеек");
        row("12345.67 dollars", 4, "12345.67", u"Двенадцать тысяч триста сорок пять долларов 67 центов");
        row("1234567890.21 euro", 5, "1234567890.21",
            u"Один миллиард двести тридцать четыре миллиона пятьсот шестьдесят семь тысяч восемьсот девяносто евро 21 цент");
        row("0.5 tenge", 3, "0.5", u"Ноль тенге 50 тиын");
        row("15.01 sum", 6, "15.01", u"Пятнадцать сум 01 тийин");
        row("12000", 1, "12000", u"Двенадцать тысяч рублей 00 копеек");
        row("1 001 000", 1, "1001000", u"Один миллион одна тысяча рублей 00 копеек");
        row("111 111 111 111.11", 1, "111111111111.11",
            u"Сто одиннадцать миллиардов сто одиннадцать миллионов сто одиннадцать тысяч сто одиннадцать рублей 11 копеек");
        row("a trillion", 1, "1000000000000", u"Один триллион рублей 00 копеек");
        // The fraction unit follows the same forms as whole units: 1 and 21 singular, 3 and 94
        // few, 11 many.
        row("fraction 1", 1, "1.01", u"Один рубль 01 копейка");
        row("fraction 3", 1, "1.03", u"Один рубль 03 копейки");
        row("fraction 11", 1, "1.11", u"Один рубль 11 копеек");
        row("fraction 21", 1, "1.21", u"Один рубль 21 копейка");
        row("fraction 94", 1, "1.94", u"Один рубль 94 копейки");
        row("one kopeck", 1, "0.01", u"Ноль рублей 1 копейка");
        // Rounding to hundredths happens before the words and the ending are chosen: 0.995 becomes
        // 1.00 and reads with the singular "рубль", 1.999 becomes 2.00 with "рубля", and 0.004
        // becomes 0.00 yet still gives words, unlike the exact zero in everyCurrency, which gives
        // an empty text.
        row("100.004 rounds to a whole amount", 1, "100.004", u"Сто рублей 00 копеек");
        row("0.995 rounds up to one", 1, "0.995", u"Один рубль 00 копеек");
        row("1.999 rounds up to two", 1, "1.999", u"Два рубля 00 копеек");
        row("0.004 rounds to nothing", 1, "0.004", u"Ноль рублей 00 копеек");
        // A negative amount, a code no currency has (9) and code 0 each give an empty text rather
        // than an error.
        row("negative", 1, "-5", u"");
        row("unknown code", 9, "5", u"");
        row("no code", 0, "5", u"");
    }
    void cases()
    {
        QFETCH(int, code);
        QFETCH(Money, amount);
        QFETCH(QString, text);
        QCOMPARE(AmountInWords(amount, code), text);
    }

    // "СуммаПрописью" of an estimate: the total after its discount, in the words of its currency.
    void estimateAmount_data()
    {
        QTest::addColumn<Money>("total");
        QTest::addColumn<std::optional<Money>>("discount");
        QTest::addColumn<std::optional<int>>("valuta");
        QTest::addColumn<QString>("text");
        const std::optional<Money> none;
        // 10 off 1000 leaves 900, so the discount acts as a percentage, and the words are built
        // from estimateTotal's result rather than from the raw total.
        QTest::newRow("10 % off 1000 rubles") << m("1000") << std::optional(m("10")) << std::optional(1)
                                              << QStringLiteral("Девятьсот рублей 00 копеек");
        // The valuta numbers differ from the codes of AmountInWords: valuta 3 expects dollar words
        // where code 3 gives tenge, and valuta 5 expects som where code 5 gives euro.
        QTest::newRow("hryvnia") << m("21") << none << std::optional(2) << QStringLiteral("Двадцать одна гривна 00 копеек");
        QTest::newRow("dollar") << m("3") << none << std::optional(3) << QStringLiteral("Три доллара 00 центов");
        QTest::newRow("euro") << m("3") << none << std::optional(4) << QStringLiteral("Три евро 00 центов");
        QTest::newRow("som") << m("3") << none << std::optional(5) << QStringLiteral("Три сома 00 тыйын");
        QTest::newRow("tenge") << m("3") << none << std::optional(6) << QStringLiteral("Три тенге 00 тиын");
        // 0.07 at 50 off is 0.035, which rounds up to 0.04 and reads "4 копейки" with no leading
        // zero, as the whole part is zero.
        QTest::newRow("half a kopeck after the discount rounds up") << m("0.07") << std::optional(m("50")) << std::optional(1)
                                                   << QStringLiteral("Ноль рублей 4 копейки");
        // A 100 discount leaves zero, worded as an empty text; a missing valuta, or valuta 7, also
        // gives no words even though code 7 has words in AmountInWords.
        QTest::newRow("whole discount") << m("1000") << std::optional(m("100")) << std::optional(1) << QString();
        QTest::newRow("no currency") << m("1000") << none << std::optional<int>() << QString();
        QTest::newRow("unknown currency") << m("1000") << none << std::optional(7) << QString();
    }
    void estimateAmount()
    {
        QFETCH(Money, total);
        QFETCH(std::optional<Money>, discount);
        QFETCH(std::optional<int>, valuta);
        QFETCH(QString, text);
        // The second argument of estimateTotal is Money::fromInt(1) in every row, so only total
        // and discount change the amount that is worded.
        QCOMPARE(estimateAmountInWords(Calculation::estimateTotal(total, Money::fromInt(1), discount), valuta), text);
    }
};

QTEST_GUILESS_MAIN(TestAmountInWords)
#include "tst_amountinwords.moc"
