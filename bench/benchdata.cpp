/*
 * Builds the benchmark journal database from one seeded Rng. planEstimates first lays out every
 * estimate's date and content size; fillHeaders, fillContent and fillFinance then insert rows
 * through prepared Inserters, each table in its own transaction. fillJournal passes the same Rng
 * through all of them in a fixed order, so each draw depends on every draw before it. Reordering
 * the calls, or adding or removing a single draw, changes all the data that follows. ensureJournal
 * hands fillJournal and the version string to DataGenerator::ensureDatabase, which decides whether
 * the database has to be built again.
 */
#include "benchdata.h"

#include "datagenerator.h"

#include "journal/estimateheader.h"
#include "money/money.h"
#include "storage/database.h"
#include "storage/values.h"

#include <QDate>
#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

using DataGenerator::Inserter;
using DataGenerator::Rng;

// Changes whenever the generated data changes, so an old cached database is rebuilt.
const auto GeneratorVersion = u"journal-5";

// Fixed seed, so every build with this generator draws the same sequence and writes the same
// database.
constexpr std::uint64_t Seed = 20090301;
// Width passed to SqlValue::text for header text fields and line names. Units use 30 and finance
// notes use 100.
constexpr int TextWidth = 255;
// Estimate dates are drawn from day 0 to day DaySpan - 1 after the first date, which spans two
// years.
constexpr int DaySpan = 730;

// The plan for one estimate, made before any insert. fillHeaders uses the date, fillFinance counts
// days from it, and fillContent uses the row count.
struct Estimate
{
    QDate date;
    // Always set by planEstimates to a value between 40 and 160.
    int contentRows = 0;
};

// One BContent line before it is inserted. The id is unique within its estimate and starts at 1,
// and parent is 0 only for the root. tip is the depth: 1 for the root, 2 for a group, 3 for a
// section and 4 for a priced line. order is the position among siblings, counted from 1.
struct ContentRow
{
    int id = 0;
    int parent = 0;
    int tip = 0;
    int order = 0;
    QString name;
    QString unit;
    Money kol;
    Money price;
    Money koef;
};

// A name and unit pair that a priced line copies.
struct Item
{
    QString name;
    QString unit;
};

// Joined with initials() to form a customer name. Like the other lists below, it is a
// function-local static built on the first call, and the returned reference stays valid for the
// rest of the program.
const QStringList &surnames()
{
    static const QStringList list = {
        QStringLiteral("Иванов"),   QStringLiteral("Петров"),    QStringLiteral("Сидоров"),  QStringLiteral("Кузнецов"),
        QStringLiteral("Смирнов"),  QStringLiteral("Попов"),     QStringLiteral("Васильев"), QStringLiteral("Соколов"),
        QStringLiteral("Михайлов"), QStringLiteral("Новиков"),   QStringLiteral("Фёдоров"),  QStringLiteral("Морозов"),
        QStringLiteral("Волков"),   QStringLiteral("Алексеев"),  QStringLiteral("Лебедев"),  QStringLiteral("Семёнов"),
        QStringLiteral("Егоров"),   QStringLiteral("Павлов"),    QStringLiteral("Козлов"),   QStringLiteral("Степанов"),
        QStringLiteral("Николаев"), QStringLiteral("Орлов"),     QStringLiteral("Андреев"),  QStringLiteral("Макаров"),
        QStringLiteral("Никитин"),  QStringLiteral("Захаров"),   QStringLiteral("Зайцев"),   QStringLiteral("Соловьёв"),
        QStringLiteral("Борисов"),  QStringLiteral("Яковлев"),   QStringLiteral("Григорьев"), QStringLiteral("Романов"),
    };
    return list;
}

const QStringList &initials()
{
    static const QStringList list = {
        QStringLiteral("А. В."), QStringLiteral("И. П."), QStringLiteral("С. Н."), QStringLiteral("В. А."),
        QStringLiteral("Н. И."), QStringLiteral("О. Г."), QStringLiteral("Е. М."), QStringLiteral("Д. С."),
        QStringLiteral("Т. Ю."), QStringLiteral("Л. К."), QStringLiteral("М. Ф."), QStringLiteral("Г. Р."),
    };
    return list;
}

// Street names for the object address of each header.
const QStringList &streets()
{
    static const QStringList list = {
        QStringLiteral("ул. Ленина"),          QStringLiteral("ул. Гагарина"),      QStringLiteral("пр. Мира"),
        QStringLiteral("ул. Советская"),       QStringLiteral("ул. Садовая"),       QStringLiteral("ул. Школьная"),
        QStringLiteral("ул. Набережная"),      QStringLiteral("пр. Победы"),        QStringLiteral("ул. Пушкина"),
        QStringLiteral("ул. Молодёжная"),      QStringLiteral("ул. Лесная"),        QStringLiteral("ул. Строителей"),
        QStringLiteral("ул. Заводская"),       QStringLiteral("пер. Почтовый"),     QStringLiteral("ул. Комсомольская"),
        QStringLiteral("ул. Октябрьская"),     QStringLiteral("ул. Кирова"),        QStringLiteral("ул. Чехова"),
    };
    return list;
}

const QStringList &works()
{
    static const QStringList list = {
        QStringLiteral("Ремонт квартиры"),        QStringLiteral("Отделка офиса"),
        QStringLiteral("Ремонт ванной комнаты"),  QStringLiteral("Устройство полов"),
        QStringLiteral("Электромонтажные работы"), QStringLiteral("Кровельные работы"),
        QStringLiteral("Фасадные работы"),        QStringLiteral("Ремонт кухни"),
        QStringLiteral("Косметический ремонт"),   QStringLiteral("Капитальный ремонт"),
    };
    return list;
}

const QStringList &contractors()
{
    static const QStringList list = {
        QStringLiteral("ООО «СтройМастер»"),  QStringLiteral("ИП Петров А. В."),
        QStringLiteral("ООО «Ремонт-Сервис»"), QStringLiteral("ООО «Уютный дом»"),
        QStringLiteral("ИП Соколов Д. С."),
    };
    return list;
}

// Notes for the Oplata rows; expenseNotes() serves the Rashod rows in the same way.
const QStringList &paymentNotes()
{
    static const QStringList list = {
        QStringLiteral("Аванс"), QStringLiteral("Оплата за материалы"), QStringLiteral("Оплата этапа работ"),
        QStringLiteral("Окончательный расчёт"), QStringLiteral("Предоплата"),
    };
    return list;
}

const QStringList &expenseNotes()
{
    static const QStringList list = {
        QStringLiteral("Закупка материалов"), QStringLiteral("Доставка"), QStringLiteral("Вывоз мусора"),
        QStringLiteral("Аренда инструмента"), QStringLiteral("Оплата бригаде"), QStringLiteral("Транспортные расходы"),
    };
    return list;
}

// Section names for the works group. Both section lists hold eight names, and each group has at
// most four sections, so names never repeat within a group.
const QStringList &workSections()
{
    static const QStringList list = {
        QStringLiteral("Демонтажные работы"),  QStringLiteral("Штукатурные работы"), QStringLiteral("Малярные работы"),
        QStringLiteral("Плиточные работы"),    QStringLiteral("Электромонтажные работы"),
        QStringLiteral("Сантехнические работы"), QStringLiteral("Устройство полов"), QStringLiteral("Потолки"),
    };
    return list;
}

const QStringList &materialSections()
{
    static const QStringList list = {
        QStringLiteral("Сухие смеси"),   QStringLiteral("Лакокрасочные материалы"), QStringLiteral("Плитка и клей"),
        QStringLiteral("Электротовары"), QStringLiteral("Сантехника"),              QStringLiteral("Напольные покрытия"),
        QStringLiteral("Крепёж"),        QStringLiteral("Прочие материалы"),
    };
    return list;
}

// Lines of the works group; each drawn line takes its name and unit from here.
const std::vector<Item> &workItems()
{
    static const std::vector<Item> list = {
        {QStringLiteral("Демонтаж старой штукатурки"), QStringLiteral("м2")},
        {QStringLiteral("Демонтаж напольного покрытия"), QStringLiteral("м2")},
        {QStringLiteral("Грунтовка стен"), QStringLiteral("м2")},
        {QStringLiteral("Штукатурка стен по маякам"), QStringLiteral("м2")},
        {QStringLiteral("Шпаклёвка стен под покраску"), QStringLiteral("м2")},
        {QStringLiteral("Покраска стен водоэмульсионной краской в 2 слоя"), QStringLiteral("м2")},
        {QStringLiteral("Поклейка обоев"), QStringLiteral("м2")},
        {QStringLiteral("Укладка керамической плитки на стены"), QStringLiteral("м2")},
        {QStringLiteral("Укладка керамогранита на пол"), QStringLiteral("м2")},
        {QStringLiteral("Затирка швов"), QStringLiteral("м2")},
        {QStringLiteral("Стяжка пола цементно-песчаная"), QStringLiteral("м2")},
        {QStringLiteral("Укладка ламината"), QStringLiteral("м2")},
        {QStringLiteral("Монтаж плинтуса"), QStringLiteral("м.п.")},
        {QStringLiteral("Монтаж подвесного потолка"), QStringLiteral("м2")},
        {QStringLiteral("Прокладка кабеля в гофре"), QStringLiteral("м.п.")},
        {QStringLiteral("Установка розетки"), QStringLiteral("шт")},
        {QStringLiteral("Установка выключателя"), QStringLiteral("шт")},
        {QStringLiteral("Монтаж светильника"), QStringLiteral("шт")},
        {QStringLiteral("Установка унитаза"), QStringLiteral("шт")},
        {QStringLiteral("Установка смесителя"), QStringLiteral("шт")},
        {QStringLiteral("Разводка труб водоснабжения"), QStringLiteral("м.п.")},
        {QStringLiteral("Вынос строительного мусора"), QStringLiteral("т")},
    };
    return list;
}

const std::vector<Item> &materialItems()
{
    static const std::vector<Item> list = {
        {QStringLiteral("Штукатурка гипсовая, мешок 30 кг"), QStringLiteral("шт")},
        {QStringLiteral("Шпаклёвка финишная, мешок 20 кг"), QStringLiteral("шт")},
        {QStringLiteral("Грунтовка глубокого проникновения, 10 л"), QStringLiteral("шт")},
        {QStringLiteral("Краска водоэмульсионная белая, 14 кг"), QStringLiteral("шт")},
        {QStringLiteral("Обои виниловые, рулон"), QStringLiteral("шт")},
        {QStringLiteral("Плитка керамическая настенная"), QStringLiteral("м2")},
        {QStringLiteral("Керамогранит 600×600"), QStringLiteral("м2")},
        {QStringLiteral("Клей плиточный, мешок 25 кг"), QStringLiteral("шт")},
        {QStringLiteral("Ламинат 33 класс"), QStringLiteral("м2")},
        {QStringLiteral("Подложка под ламинат"), QStringLiteral("м2")},
        {QStringLiteral("Плинтус пластиковый"), QStringLiteral("м.п.")},
        {QStringLiteral("Кабель ВВГнг 3×2,5"), QStringLiteral("м.п.")},
        {QStringLiteral("Розетка с заземлением"), QStringLiteral("шт")},
        {QStringLiteral("Светильник потолочный"), QStringLiteral("шт")},
        {QStringLiteral("Труба полипропиленовая 20 мм"), QStringLiteral("м.п.")},
        {QStringLiteral("Смеситель для ванны"), QStringLiteral("шт")},
        {QStringLiteral("Саморезы по дереву, упаковка"), QStringLiteral("уп")},
        {QStringLiteral("Дюбель-гвоздь 6×40, упаковка"), QStringLiteral("уп")},
        {QStringLiteral("Профиль потолочный 60×27"), QStringLiteral("шт")},
        {QStringLiteral("Гипсокартон влагостойкий"), QStringLiteral("лист")},
    };
    return list;
}

// Dates over two years in ascending order, several a day; one estimate in fifty is entered a
// few days after its date, so the order of keys is not quite the order of the journal. Content
// sizes vary from 40 to 160 lines in pairs that add up to 200, so the total is exact.
std::vector<Estimate> planEstimates(Rng &rng)
{
    // average must be a whole number, and the pairing loop below needs an even count: 1,000,000 /
    // 10,000 = 100 rows per estimate.
    static_assert(BenchData::ContentRows % BenchData::Estimates == 0 && BenchData::Estimates % 2 == 0);
    constexpr int average = BenchData::ContentRows / BenchData::Estimates;
    std::vector<int> days(BenchData::Estimates);
    // Days are drawn independently, so several estimates can fall on the same day.
    for (int &day : days)
        day = rng.between(0, DaySpan - 1);
    // After sorting, estimate keys follow date order. The shift below is applied after the sort so
    // that a few dates break that order.
    std::sort(days.begin(), days.end());
    const QDate first(2007, 1, 15);
    std::vector<Estimate> estimates(BenchData::Estimates);
    for (int i = 0; i < BenchData::Estimates; ++i) {
        int day = days[i];
        if (rng.chance(2))
            day = std::max(0, day - rng.between(1, 20));
        estimates[i].date = first.addDays(day);
    }
    for (int i = 0; i < BenchData::Estimates; i += 2) {
        // The spread runs from 0 to 100 * 3 / 5 = 60. A spread of 37 gives the pair 137 and 63
        // rows. The smallest size, 40, still exceeds the 3 + 8 fixed rows that contentOf needs.
        const int spread = rng.between(0, average * 3 / 5);
        estimates[i].contentRows = average + spread;
        estimates[i + 1].contentRows = average - spread;
    }
    return estimates;
}

// The tree of one estimate: the root line, the sections "Работы" and "Материалы", their
// sections of lines, and the lines. Every section's price is the sum of what it holds, so the
// root's price is the estimate's total.
std::vector<ContentRow> contentOf(Rng &rng, int rowCount)
{
    std::vector<ContentRow> rows;
    rows.reserve(rowCount);
    const Money one = Money::fromInt(1);
    // The root has id 1, parent 0, tip 1 and order 1. Its price starts empty and collects the
    // group totals below.
    rows.push_back({1, 0, 1, 1, QStringLiteral("Смета"), QString(), one, Money(), one});

    // Between 2 and 8 sections, split across the two groups.
    const int sections = rng.between(2, 8);
    // The rows left for priced lines: all rows minus the root, the two group rows and the section
    // rows.
    const int lines = rowCount - 3 - sections;
    // With an odd count, the works group gets the extra section; 5 sections split into 3 and 2.
    const int groupSections[2] = {(sections + 1) / 2, sections / 2};
    int nextId = 2;
    // section keeps counting across both groups, so the leftover lines from the division below go
    // to the first sections of the whole estimate.
    int section = 0;
    for (int group = 0; group < 2; ++group) {
        const size_t groupAt = rows.size();
        const QString groupName = group == 0 ? QStringLiteral("Работы") : QStringLiteral("Материалы");
        rows.push_back({nextId++, 1, 2, group + 1, groupName, QString(), one, Money(), one});
        const QStringList &sectionNames = group == 0 ? workSections() : materialSections();
        const std::vector<Item> &items = group == 0 ? workItems() : materialItems();
        // A random starting name. The index wraps modulo the list size, so consecutive sections
        // get consecutive names.
        const int nameOffset = rng.between(0, static_cast<int>(sectionNames.size()) - 1);
        for (int k = 0; k < groupSections[group]; ++k, ++section) {
            const size_t sectionAt = rows.size();
            const QString &name = sectionNames.at((nameOffset + k) % sectionNames.size());
            rows.push_back({nextId++, rows[groupAt].id, 3, k + 1, name, QString(), one, Money(), one});
            // Lines are spread evenly over the sections, with one extra line for each of the first
            // lines % sections sections. For example, 137 rows with 5 sections leaves 129 lines:
            // 129 / 5 = 25 remainder 4, giving 26, 26, 26, 26 and 25.
            const int count = lines / sections + (section < lines % sections ? 1 : 0);
            for (int j = 0; j < count; ++j) {
                const Item &item = items.at(rng.between(0, static_cast<int>(items.size()) - 1));
                const Money kol = rng.hundredths(1, 5000);
                const Money price = rng.hundredths(5000, 300000);
                // koef is one unless the draw fails, in which case it takes one of five values
                // built with Money::fromUnits.
                const Money koef = rng.chance(90) ? one : Money::fromUnits(10000 + 500 * rng.between(1, 5));
                rows.push_back({nextId++, rows[sectionAt].id, 4, j + 1, item.name, item.unit, kol, price, koef});
                // A section's price is complete before it is added to its group, and a group's
                // price is complete before it is added to the root.
                rows[sectionAt].price += kol * price * koef;
            }
            rows[groupAt].price += rows[sectionAt].price;
        }
        rows[0].price += rows[groupAt].price;
    }
    // The total row count must match the plan exactly, so that the database holds exactly
    // BenchData::ContentRows lines.
    if (static_cast<int>(rows.size()) != rowCount)
        throw std::logic_error("content tree has the wrong size");
    return rows;
}

// Returns no value when chance(percentNone) holds; otherwise returns a whole-number Money picked
// from values. values must not be empty.
std::optional<Money> percentOrNone(Rng &rng, int percentNone, const QList<int> &values)
{
    if (rng.chance(percentNone))
        return std::nullopt;
    return Money::fromInt(values.at(rng.between(0, static_cast<int>(values.size()) - 1)));
}

void fillHeaders(Database &db, Rng &rng, const std::vector<Estimate> &estimates)
{
    using namespace SqlValue;
    Transaction transaction(db);
    // The column list from EstimateHeaders::columns() must name exactly 14 columns in the order of
    // the values bound below.
    Inserter insert(db, QStringLiteral("insert into BSmeta (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(EstimateHeaders::columns()));
    // Each estimate gets one header row. Its first two values are both i + 1, the 1-based key that
    // fillContent and fillFinance also use for this estimate.
    for (int i = 0; i < static_cast<int>(estimates.size()); ++i) {
        const QString customer = rng.pick(surnames()) + u' ' + rng.pick(initials());
        const QString object = QStringLiteral("%1, д. %2, кв. %3")
                                   .arg(rng.pick(streets()))
                                   .arg(rng.between(1, 120))
                                   .arg(rng.between(1, 300));
        // The brigade is left empty when chance(15) holds; otherwise it gets a number from 1 to 8.
        const QString brigade = rng.chance(15) ? QString() : QStringLiteral("Бригада №%1").arg(rng.between(1, 8));
        const std::optional<Money> skidka = percentOrNone(rng, 60, {3, 5, 7, 10});
        const std::optional<Money> premia = percentOrNone(rng, 85, {5, 10});
        // rashod is absent when chance(70) holds; otherwise it is an amount drawn with hundredths
        // between 100000 and 5000000.
        const std::optional<Money> rashod =
            rng.chance(70) ? std::nullopt : std::optional<Money>(rng.hundredths(100000, 5000000));
        const std::optional<Money> nds = percentOrNone(rng, 50, {18});
        insert.run({i + 1, i + 1, date(estimates[i].date), text(object, TextWidth), text(rng.pick(works()), TextWidth),
                    text(rng.pick(contractors()), TextWidth), text(customer, TextWidth), text(brigade, TextWidth),
                    money(skidka), money(premia), money(rashod), integer(1), money(Money::fromInt(1)), money(nds)});
    }
    transaction.commit();
}

void fillContent(Database &db, Rng &rng, const std::vector<Estimate> &estimates)
{
    using namespace SqlValue;
    Transaction transaction(db);
    Inserter insert(db, QStringLiteral("insert into BContent (IdSmeta, Id, ParentD, Name, EdIzm, Kol, Price, Tip, Koef, "
                                       "KoefOut, IdOrder) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const Money one = Money::fromInt(1);
    // Estimates are processed in order, so each content tree is drawn only after all the header
    // draws, which keeps the sequence fixed. IdSmeta is i + 1, matching the header key, and
    // KoefOut is always one.
    for (int i = 0; i < static_cast<int>(estimates.size()); ++i) {
        for (const ContentRow &row : contentOf(rng, estimates[i].contentRows)) {
            insert.run({i + 1, row.id, row.parent, text(row.name, TextWidth), text(row.unit, 30), money(row.kol),
                        money(row.price), row.tip, money(row.koef), money(one), row.order});
        }
    }
    transaction.commit();
}

// Payments or expenses: each goes to an estimate drawn at random, dated within three months
// after it; keys run on within an estimate.
void fillFinance(Database &db, Rng &rng, const std::vector<Estimate> &estimates, const QString &table, int count,
                 const QStringList &notes)
{
    using namespace SqlValue;
    Transaction transaction(db);
    Inserter insert(db, QStringLiteral("insert into %1 (Un, DateD, KodDoc, Summa, Prim) values (?, ?, ?, ?, ?)").arg(table));
    // One counter per estimate, so Un restarts at 1 for each estimate. If estimate index 7 is
    // drawn three times, its rows get Un 1, 2 and 3 with KodDoc 8.
    std::vector<int> lastUn(estimates.size(), 0);
    for (int n = 0; n < count; ++n) {
        const int i = rng.between(0, static_cast<int>(estimates.size()) - 1);
        // A finance row is dated between 0 and 90 days after its estimate's date.
        const QDate day = estimates[i].date.addDays(rng.between(0, 90));
        insert.run(
            {++lastUn[i], date(day), i + 1, money(rng.hundredths(50000, 20000000)), text(rng.pick(notes), 100)});
    }
    transaction.commit();
}

void fillJournal(Database &db)
{
    // A larger page cache while a million lines go in.
    db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    // Headers, content, payments and expenses draw from this one Rng in this order; each step
    // continues the sequence where the previous one stopped.
    Rng rng(Seed);
    const std::vector<Estimate> estimates = planEstimates(rng);
    fillHeaders(db, rng, estimates);
    fillContent(db, rng, estimates);
    fillFinance(db, rng, estimates, QStringLiteral("Oplata"), BenchData::Payments, paymentNotes());
    fillFinance(db, rng, estimates, QStringLiteral("Rashod"), BenchData::Expenses, expenseNotes());
}

} // namespace

namespace BenchData {

QString ensureJournal(const QString &dataDir)
{
    // The program folder is dataDir/journal. The generator version string lets ensureDatabase tell
    // whether a cached database was built by this same generator.
    return DataGenerator::ensureDatabase(QDir(dataDir).filePath(QStringLiteral("journal")),
                                         QString::fromUtf16(GeneratorVersion), fillJournal);
}

} // namespace BenchData
