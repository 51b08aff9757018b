/*
 * Builds the benchmark's database of estimates, one for each size in EstimateData::Sizes.
 * planEstimate lays out a tree of top sections, flats and sections of works with exact line
 * counts, and buildEstimate then writes that tree through EstimateCommands, drawing names,
 * quantities, prices and coefficients from a single seeded Rng. That Rng is shared by all
 * estimates in the order of Sizes, so each estimate's draws depend on those built before it. After
 * building, every estimate is read back and checked, and any mismatch throws std::logic_error.
 * ensureEstimates passes fillEstimates to DataGenerator::ensureDatabase, which reuses the database
 * while it carries GeneratorVersion as its stamp.
 */
#include "estimatedata.h"

#include "datagenerator.h"

#include "estimate/coefficients.h"
#include "estimate/contentline.h"
#include "estimate/estimatecommands.h"
#include "estimate/newestimate.h"
#include "estimate/estimatemodel.h"
#include "journal/estimateheader.h"
#include "money/money.h"
#include "storage/database.h"
#include "storage/values.h"

#include <QDate>
#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using DataGenerator::Rng;

// Changes whenever the generated data changes, so an old cached database is rebuilt.
const auto GeneratorVersion = u"editor-4";

// Fixed, so each rebuild draws the same sequence and produces the same estimates.
constexpr std::uint64_t Seed = 20090310;

// A line's name and unit of measure, picked at random for each generated work or material line.
struct Item
{
    QString name;
    QString unit;
};

struct Factor
{
    QString name;
    // In the units Money::fromUnits takes; Rng::hundredths turns hundredths into units by
    // multiplying by 100, so 11500 units is 1.15 and 9500 is 0.95.
    Money koef;
};

// Top sections that hold their sections of works directly.
const QStringList &commonSections()
{
    // planEstimate indexes this with t / 2 for even t, and at most six tops are planned, so three
    // names cover every size.
    static const QStringList list = {
        QStringLiteral("Подготовительные работы"),
        QStringLiteral("Места общего пользования"),
        QStringLiteral("Фасад и кровля"),
    };
    return list;
}

// Top sections that hold flats, each flat with its own sections of works.
const QStringList &blockSections()
{
    static const QStringList list = {
        QStringLiteral("Подъезд 1"),
        QStringLiteral("Подъезд 2"),
        QStringLiteral("Подъезд 3"),
    };
    return list;
}

// A group takes a run of these starting at a random offset and wrapping around; at most 8 are
// taken, so no kind repeats within one group.
const QStringList &workKinds()
{
    static const QStringList list = {
        QStringLiteral("Демонтажные работы"),  QStringLiteral("Штукатурные работы"), QStringLiteral("Малярные работы"),
        QStringLiteral("Плиточные работы"),    QStringLiteral("Электромонтажные работы"),
        QStringLiteral("Сантехнические работы"), QStringLiteral("Устройство полов"), QStringLiteral("Потолки"),
    };
    return list;
}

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
        {QStringLiteral("Стяжка пола цементно-песчаная"), QStringLiteral("м2")},
        {QStringLiteral("Укладка ламината"), QStringLiteral("м2")},
        {QStringLiteral("Монтаж плинтуса"), QStringLiteral("м.п.")},
        {QStringLiteral("Монтаж подвесного потолка"), QStringLiteral("м2")},
        {QStringLiteral("Прокладка кабеля в гофре"), QStringLiteral("м.п.")},
        {QStringLiteral("Установка розетки"), QStringLiteral("шт")},
        {QStringLiteral("Монтаж светильника"), QStringLiteral("шт")},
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
        {QStringLiteral("Плитка керамическая настенная"), QStringLiteral("м2")},
        {QStringLiteral("Клей плиточный, мешок 25 кг"), QStringLiteral("шт")},
        {QStringLiteral("Ламинат 33 класс"), QStringLiteral("м2")},
        {QStringLiteral("Кабель ВВГнг 3×2,5"), QStringLiteral("м.п.")},
        {QStringLiteral("Труба полипропиленовая 20 мм"), QStringLiteral("м.п.")},
        {QStringLiteral("Профиль потолочный 60×27"), QStringLiteral("шт")},
    };
    return list;
}

const std::vector<Factor> &factors()
{
    static const std::vector<Factor> list = {
        {QStringLiteral("Стеснённые условия"), Money::fromUnits(11500)},
        {QStringLiteral("Высота помещения более 3 м"), Money::fromUnits(11000)},
        {QStringLiteral("Работа в жилом помещении"), Money::fromUnits(12000)},
        {QStringLiteral("Зимнее удорожание"), Money::fromUnits(10500)},
        {QStringLiteral("Скидка поставщика"), Money::fromUnits(9500)},
        {QStringLiteral("Срочность"), Money::fromUnits(12500)},
    };
    return list;
}

// The plan of one estimate before a line of it is written.
struct KindPlan
{
    QString name;
    int lines = 0;
};

struct GroupPlan
{
    QString name;  // a flat; empty when the sections of works go straight under the top section
    std::vector<KindPlan> kinds;
};

struct TopPlan
{
    QString name;
    std::vector<GroupPlan> groups;
};

// Top sections alternate between common ones and blocks of flats, a block last, so the last line
// of the estimate is one of the deepest. About fourteen lines go to a section of works and five
// or six sections of works to a flat; the lines are then spread over the sections of works so that
// the estimate has exactly lineCount lines.
std::vector<TopPlan> planEstimate(Rng &rng, int lineCount)
{
    // 100 lines gives 2 tops, 1000 gives 4, anything larger 6; common tops get t / 2 and block
    // tops the rest.
    const int tops = lineCount <= 100 ? 2 : lineCount <= 1000 ? 4 : 6;
    const int commonTops = tops / 2;
    const int blockTops = tops - commonTops;
    const int targetKinds = std::max(2, lineCount / 14);
    // Roughly one group per 5.5 sections of works, never fewer than tops. At 10000 lines:
    // targetKinds 714, groups (1428 + 10) / 11 = 130, flats 130 − 3 = 127.
    const int groups = std::max(tops, (targetKinds * 2 + 10) / 11);
    const int flats = groups - commonTops;

    std::vector<TopPlan> plan;
    int flatNumber = 0;
    for (int t = 0; t < tops; ++t) {
        TopPlan top;
        if (t % 2 == 0) {
            top.name = commonSections().at(t / 2);
            // One unnamed group, so the common top's sections of works go directly under it.
            top.groups.push_back({});
        } else {
            const int block = t / 2;
            top.name = blockSections().at(block);
            // Flats spread evenly over the blocks, the first blocks taking the remainder: 127
            // flats over 3 blocks gives 43, 42, 42.
            const int count = flats / blockTops + (block < flats % blockTops ? 1 : 0);
            for (int k = 0; k < count; ++k)
                top.groups.push_back({QStringLiteral("Квартира %1").arg(++flatNumber), {}});
        }
        plan.push_back(top);
    }

    // Filled only after every group's kinds vector is complete, because a push_back into
    // group.kinds would move its elements and leave earlier pointers dangling.
    std::vector<KindPlan *> kinds;
    for (TopPlan &top : plan) {
        for (GroupPlan &group : top.groups) {
            // The order of these draws is part of the generated data; reordering them changes
            // every estimate after this point.
            const int count = rng.between(3, 8);
            const int offset = rng.between(0, static_cast<int>(workKinds().size()) - 1);
            for (int k = 0; k < count; ++k)
                group.kinds.push_back({workKinds().at((offset + k) % workKinds().size()), 0});
        }
    }
    for (TopPlan &top : plan) {
        for (GroupPlan &group : top.groups) {
            for (KindPlan &kind : group.kinds)
                kinds.push_back(&kind);
        }
    }
    const int kindCount = static_cast<int>(kinds.size());
    // What remains after the root, the tops, the flats and the sections of works. At 100 lines
    // with 10 kinds: 100 − 1 − 2 − 1 − 10 = 86.
    const int works = lineCount - 1 - tops - flats - kindCount;
    // At least two lines per section keeps base ≥ 2, so after the spread below every section still
    // has at least one line.
    if (works < 2 * kindCount)
        throw std::logic_error("estimate plan: too few lines for its sections");
    const int base = works / kindCount;
    // The first works % kindCount sections get one extra line: 86 over 10 gives base 8, the first
    // six 9 lines.
    for (int i = 0; i < kindCount; ++i)
        kinds[i]->lines = base + (i < works % kindCount ? 1 : 0);
    // Sections of different sizes, in pairs that keep the sum.
    for (int i = 0; i + 1 < kindCount; i += 2) {
        // Up to two thirds of base moves from the second section of a pair to the first; with base
        // 8 that is 0 to 5 lines.
        const int spread = rng.between(0, base * 2 / 3);
        kinds[i]->lines += spread;
        kinds[i + 1]->lines -= spread;
    }
    return plan;
}

void addFactor(EstimateCommands &commands, Rng &rng, int lineId)
{
    const Factor &factor = rng.pick(factors());
    const KoefRow row{0, commands.smetaId(), lineId, factor.name, factor.koef};
    // A zero result is taken as the coefficient not having been added.
    if (commands.addCoefficient(row) == 0)
        throw std::logic_error("estimate data: a coefficient was refused");
}

void saveHeader(Database &db, int smetaId, int lineCount)
{
    EstimateHeader header;
    header.id = smetaId;
    // The number shown for the estimate equals its id, and the object text carries the line count
    // so each estimate is told apart.
    header.nn = smetaId;
    header.dateD = QDate(2009, 3, 10).addDays(smetaId);
    header.objectD = QStringLiteral("Жилой дом, ул. Строителей, д. %1 (%2 строк)").arg(10 + smetaId).arg(lineCount);
    header.tipWork = QStringLiteral("Капитальный ремонт");
    header.contractor = QStringLiteral("ООО «СтройМастер»");
    header.customer = QStringLiteral("ЖСК «Северный»");
    header.brigade = QStringLiteral("Бригада №3");
    header.skidka = Money::fromInt(5);
    header.valuta = 1;
    header.valutaCourse = Money::fromInt(1);
    header.nds = Money::fromInt(18);
    EstimateHeaders::insert(db, header);
}

// Marked noreturn so the checks in check() need no further branch after calling it.
[[noreturn]] void inconsistent(int smetaId, const char *what)
{
    throw std::logic_error("estimate data: estimate " + std::to_string(smetaId) + ": " + what);
}

// Reads the estimate back and checks it against the model that built it and against itself:
// every section's Price is the sum of what its children contribute, and every line's KoefOut
// is its parent's Koef × KoefOut.
void check(Database &db, int smetaId, int lineCount, const EstimateModel &built)
{
    EstimateModel stored;
    EstimateCommands reader(db, smetaId, stored);
    reader.reload();
    if (stored.itemCount() != lineCount || built.itemCount() != lineCount)
        inconsistent(smetaId, "wrong number of lines");
    // Per parent id, the running sum of what its children contribute; a section with no children
    // reads a default Money here and so must have a zero Price.
    std::unordered_map<int, Money> sums;
    const QList<ContentLine> lines = stored.allItems();
    for (const ContentLine &line : lines) {
        const ContentLine *same = built.item(line.id);
        if (!same || !(*same == line))
            inconsistent(smetaId, "a stored line differs from the model");
        // The root has no parent and is neither compared for KoefOut nor added to any sum.
        if (line.parentD == 0)
            continue;
        const ContentLine *parent = stored.item(line.parentD);
        if (!parent)
            inconsistent(smetaId, "a line without its parent");
        // KoefOut is the product carried down the tree, so a line's value must equal its parent's
        // own Koef times the parent's KoefOut.
        if (line.koefOut != parent->koef * parent->koefOut)
            inconsistent(smetaId, "a KoefOut that is not its parent's");
        sums[line.parentD] += line.contribution();
    }
    for (const ContentLine &line : lines) {
        // A missing Price counts as zero, matching the value_or in the sum above.
        if (LineKind::isSection(line.tip) && line.price.value_or(Money()) != sums[line.id])
            inconsistent(smetaId, "a section whose Price is not the sum of its children");
    }
}

// Builds one estimate through the editor's own commands, line by line as a user would.
void buildEstimate(Database &db, Rng &rng, int smetaId, int lineCount)
{
    // The plan is drawn first, so its draws come before those for the lines themselves.
    const std::vector<TopPlan> plan = planEstimate(rng, lineCount);
    saveHeader(db, smetaId, lineCount);
    NewEstimate::insertRoot(db, smetaId);
    EstimateModel model;
    EstimateCommands commands(db, smetaId, model);
    commands.reload();
    const auto perhapsFactor = [&](int lineId, int percent) {
        if (rng.chance(percent))
            addFactor(commands, rng, lineId);
    };

    int lastWork = 0;
    int lastKind = 0;
    int lastFlat = 0;
    for (const TopPlan &top : plan) {
        const int topId = commands.addSection(1, top.name, LineKind::Sections);
        for (const GroupPlan &group : top.groups) {
            // An unnamed group is not a line of its own; its sections of works go under the top,
            // and then groupId == topId.
            const int groupId =
                group.name.isEmpty() ? topId : commands.addSection(topId, group.name, LineKind::Sections);
            for (const KindPlan &kind : group.kinds) {
                const int kindId = commands.addSection(groupId, kind.name, LineKind::Works);
                for (int j = 0; j < kind.lines; ++j) {
                    // About 30 % of the lines use a material name and unit, the rest a work's.
                    const Item &item = rng.pick(rng.chance(30) ? materialItems() : workItems());
                    // Quantity 0.50 to 200.00 and, below, price 30.00 to 3000.00, both with two
                    // places after the point.
                    const Money kol = rng.hundredths(50, 20000);
                    const Money price = rng.hundredths(3000, 300000);
                    lastWork = commands.addWork(kindId, {item.name, item.unit, kol, price});
                    // Coefficients are added to 5 % of lines, 10 % of sections of works, 8 % of
                    // flats and 25 % of tops, each after its children are in.
                    perhapsFactor(lastWork, 5);
                }
                perhapsFactor(kindId, 10);
                lastKind = kindId;
            }
            // True only for flats, since groups of common tops reuse topId.
            if (groupId != topId) {
                perhapsFactor(groupId, 8);
                lastFlat = groupId;
            }
        }
        perhapsFactor(topId, 25);
    }
    // The last line is the one the edit benchmarks change: with coefficients on it, its section
    // and its flat, the walk up multiplies on every level.
    for (int id : {lastWork, lastKind, lastFlat})
        addFactor(commands, rng, id);
    // Checked against the model that received every command, after the final coefficients have
    // been added.
    check(db, smetaId, lineCount, model);
}

void fillEstimates(Database &db)
{
    // One generator for all sizes, so the estimates depend on the order of Sizes as well as on
    // Seed.
    Rng rng(Seed);
    for (int lines : EstimateData::Sizes)
        buildEstimate(db, rng, EstimateData::estimateId(lines), lines);
}

} // namespace

namespace EstimateData {

int estimateId(int lines)
{
    // Ids are positions in Sizes counted from 1: with sizes 100, 1000 and 10000, 1000 maps to 2. A
    // size not in Sizes gives 0.
    const auto *at = std::find(std::begin(Sizes), std::end(Sizes), lines);
    return at == std::end(Sizes) ? 0 : static_cast<int>(at - std::begin(Sizes)) + 1;
}

QString ensureEstimates(const QString &dataDir)
{
    // No check is passed, so a database with the right stamp is reused without reading its
    // estimates; the returned folder is dataDir's "editor" subfolder.
    return DataGenerator::ensureDatabase(QDir(dataDir).filePath(QStringLiteral("editor")),
                                         QString::fromUtf16(GeneratorVersion), fillEstimates);
}

} // namespace EstimateData
