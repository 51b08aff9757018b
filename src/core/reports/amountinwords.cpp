#include "amountinwords.h"

#include "estimate/calculation.h"

#include <QStringList>

#include <array>
#include <cstdint>

namespace {

// Russian nouns after a number take one of three forms: 1 рубль, 2-4 рубля, 5-20 and 0 рублей.
enum Form { One, Few, Many };

Form formFor(std::int64_t number)
{
    const std::int64_t lastTwo = number % 100;
    const std::int64_t last = number % 10;
    if (lastTwo >= 11 && lastTwo <= 19)
        return Many;
    if (last == 1)
        return One;
    if (last >= 2 && last <= 4)
        return Few;
    return Many;
}

struct CurrencyWords
{
    std::array<QStringView, 3> unit;      // by Form, each with its trailing space
    bool feminine;                        // "одна гривна", "две гривны"
    QStringView belowOne;                 // the whole part of an amount below one unit
    std::array<QStringView, 3> fraction;  // by Form, each with its leading space
};

const CurrencyWords *currencyWords(int code)
{
    static const CurrencyWords ruble{{u"рубль ", u"рубля ", u"рублей "}, false, u"Ноль рублей ",
                                     {u" копейка", u" копейки", u" копеек"}};
    static const CurrencyWords hryvnia{{u"гривна ", u"гривны ", u"гривен "}, true, u"Ноль гривен ",
                                       {u" копейка", u" копейки", u" копеек"}};
    static const CurrencyWords tenge{{u"тенге ", u"тенге ", u"тенге "}, false, u"Ноль тенге ",
                                     {u" тиын", u" тиын", u" тиын"}};
    static const CurrencyWords dollar{{u"доллар ", u"доллара ", u"долларов "}, false, u"Ноль долларов ",
                                      {u" цент", u" цента", u" центов"}};
    static const CurrencyWords euro{{u"евро ", u"евро ", u"евро "}, false, u"Ноль евро ",
                                    {u" цент", u" цента", u" центов"}};
    static const CurrencyWords sum{{u"сум ", u"сум ", u"сум "}, false, u"Ноль сум ",
                                   {u" тийин", u" тийин", u" тийин"}};
    static const CurrencyWords manat{{u"манат ", u"манат ", u"манат "}, false, u"Ноль манат ",
                                     {u" тенге", u" тенге", u" тенге"}};
    static const CurrencyWords som{{u"сом ", u"сома ", u"сомов "}, false, u"Ноль сомов ",
                                   {u" тыйын", u" тыйын", u" тыйын"}};
    switch (code) {
    case AmountCurrency::Ruble: return &ruble;
    case AmountCurrency::Hryvnia: return &hryvnia;
    case AmountCurrency::Tenge: return &tenge;
    case AmountCurrency::Dollar: return &dollar;
    case AmountCurrency::Euro: return &euro;
    case AmountCurrency::Sum: return &sum;
    case AmountCurrency::Manat: return &manat;
    case AmountCurrency::Som: return &som;
    default: return nullptr;
    }
}

// Words of a group of three digits and of its scale ("тысяча", "миллион" ...). Where the scale
// word already says the units ("один миллион", "две тысячи"), the group's units word is left out.
struct ScaleWords
{
    QStringView withOne;   // units digit 1, holding the units word
    QStringView withTwo;   // units digit 2
    QStringView withFew;   // units digit 3 or 4
    QStringView other;
    bool twoHoldsUnits;    // "две тысячи" says the two itself
};

constexpr ScaleWords Trillions{u"один триллион ", u"триллиона ", u"триллиона ", u"триллионов ", false};
constexpr ScaleWords Billions{u"один миллиард ", u"миллиарда ", u"миллиарда ", u"миллиардов ", false};
constexpr ScaleWords Millions{u"один миллион ", u"миллиона ", u"миллиона ", u"миллионов ", false};
constexpr ScaleWords Thousands{u"одна тысяча ", u"две тысячи ", u"тысячи ", u"тысяч ", true};

constexpr std::array<QStringView, 10> HundredsWords{
    u"", u"сто ", u"двести ", u"триста ", u"четыреста ", u"пятьсот ", u"шестьсот ", u"семьсот ",
    u"восемьсот ", u"девятьсот "};
constexpr std::array<QStringView, 10> TensWords{
    u"", u"десять ", u"двадцать ", u"тридцать ", u"сорок ", u"пятьдесят ", u"шестьдесят ",
    u"семьдесят ", u"восемьдесят ", u"девяносто "};
constexpr std::array<QStringView, 10> TeenStems{
    u"", u"один", u"две", u"три", u"четыр", u"пят", u"шест", u"сем", u"восем", u"девят"};
constexpr std::array<QStringView, 10> UnitsMasculine{
    u"", u"один ", u"два ", u"три ", u"четыре ", u"пять ", u"шесть ", u"семь ", u"восемь ", u"девять "};
constexpr std::array<QStringView, 10> UnitsFeminine{
    u"", u"одна ", u"две ", u"три ", u"четыре ", u"пять ", u"шесть ", u"семь ", u"восемь ", u"девять "};

// The words of one group (1 to 999), followed by its scale word when it has one. The feminine
// units words are for the units group only: "два миллиона гривен", "двадцать одна гривна".
QString groupWords(int group, const ScaleWords *scale, bool feminineUnits)
{
    const int hundreds = group / 100;
    const int tens = group / 10 % 10;
    const int units = group % 10;
    const bool teen = tens == 1 && units != 0;

    QString words = HundredsWords[hundreds].toString();
    if (teen) {
        words += TeenStems[units];
        words += u"надцать ";
    } else {
        words += TensWords[tens];
        const bool scaleSaysUnits = scale && (units == 1 || (units == 2 && scale->twoHoldsUnits));
        if (!scaleSaysUnits)
            words += (feminineUnits ? UnitsFeminine : UnitsMasculine)[units];
    }
    if (!scale)
        return words;
    if (!teen && units == 1)
        words += scale->withOne;
    else if (!teen && units == 2)
        words += scale->withTwo;
    else if (!teen && (units == 3 || units == 4))
        words += scale->withFew;
    else
        words += scale->other;
    return words;
}

// "05 копеек" after a whole amount, "5 копеек" after "Ноль рублей"; nothing for no hundredths.
QString fractionText(int hundredths, const CurrencyWords &currency, bool leadingZero)
{
    if (hundredths == 0)
        return QString();
    const QString digits = leadingZero ? QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0'))
                                       : QString::number(hundredths);
    return digits + currency.fraction[formFor(hundredths)].toString();
}

QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

QString AmountInWords(Money amount, int currencyCode)
{
    const CurrencyWords *currency = currencyWords(currencyCode);
    if (!currency || amount.units() <= 0)
        return QString();

    // Rounded to hundredths, halves away from zero, as the amount is printed. Split before
    // rounding so that the largest amount cannot overflow.
    std::int64_t whole = amount.units() / Money::Scale;
    int hundredths = static_cast<int>((amount.units() % Money::Scale + 50) / 100);
    if (hundredths == 100) {
        ++whole;
        hundredths = 0;
    }
    // Whether the amount is whole is decided on the rounded amount, so 100.004 still reads
    // "Сто рублей 00 копеек" rather than stopping after the unit word.
    const QString wholeEnding =
        hundredths == 0 ? QStringLiteral("00") + currency->fraction[Many].toString() : QString();

    if (whole == 0) {
        const QString fraction = fractionText(hundredths, *currency, false);
        return currency->belowOne.toString() + (fraction.isEmpty() ? wholeEnding : fraction);
    }

    // Money holds below 10^15 units of currency: five groups of three digits cover them all.
    const std::array<const ScaleWords *, 5> scales{&Trillions, &Billions, &Millions, &Thousands, nullptr};
    std::array<int, 5> groups{};
    std::int64_t rest = whole;
    for (int i = 4; i >= 0; --i) {
        groups[i] = static_cast<int>(rest % 1000);
        rest /= 1000;
    }
    QString text;
    for (int i = 0; i < 5; ++i) {
        const bool unitsGroup = scales[i] == nullptr;
        if (groups[i] != 0)
            text += groupWords(groups[i], scales[i], unitsGroup && currency->feminine);
    }
    text += currency->unit[formFor(groups[4])];
    text += fractionText(hundredths, *currency, true);
    return capitalized(text) + wholeEnding;
}

int currencyCodeForValuta(const std::optional<int> &valuta)
{
    switch (valuta.value_or(0)) {
    case 1: return AmountCurrency::Ruble;
    case 2: return AmountCurrency::Hryvnia;
    case 3: return AmountCurrency::Dollar;
    case 4: return AmountCurrency::Euro;
    case 5: return AmountCurrency::Som;
    case 6: return AmountCurrency::Tenge;
    default: return 0;
    }
}

QString estimateAmountInWords(const Calculation::EstimateTotal &total, const std::optional<int> &valuta)
{
    return AmountInWords(total.afterDiscount, currencyCodeForValuta(valuta));
}
