/*
 * Converts a backup of the older program, made of nine Paradox tables, into this program's
 * catalog, estimates, coefficients, payments and expenses. load reads the whole cabinet into
 * memory, checks the older version line and reads the tables in the order of tableFiles. OlderData
 * then reads and checks the groups, goods, coefficients and organisations once. EstimateConverter
 * builds the rows of the estimates from these, and convertCatalog builds those of the catalog. All
 * rows go into one TableReplacement, committed last, so any refusal thrown before that point
 * leaves the database as it was.
 */
#include "olderdatabase.h"

#include "archiveerror.h"
#include "cabinet.h"
#include "paradoxtable.h"
#include "tablefile.h"
#include "tablereader.h"
#include "tablereplacement.h"
#include "versionline.h"
#include "estimate/contentline.h"
#include "storage/schema.h"
#include "storage/values.h"

#include <QHash>
#include <QSet>

#include <limits>
#include <map>

namespace OlderDatabase {

namespace {

// Keys of the fixed lines of every converted estimate and of the converted catalog.
constexpr int RootId = 1;
// WorksId is also the line that the coefficients of a whole estimate attach to.
constexpr int WorksId = 2;
constexpr int MaterialsId = 3;
// Groups and lines are keyed past the fixed lines.
constexpr qint64 FixedLines = 3;

// These are the GrTov "Tip" values that make a group a work or material section. Groups with any
// other Tip are left out of the sections.
constexpr int WorkGroupTip = 2;
constexpr int MaterialGroupTip = 1;

const QString &olderName()
{
    static const QString name = QStringLiteral("«Корвена 2006»");
    return name;
}

// This function always throws. [[noreturn]] lets callers such as requiredKey go on without
// returning a value after it.
[[noreturn]] void refuseDamaged(const QString &table, const QString &detail)
{
    throw ArchiveError(ArchiveError::Reason::DamagedTable,
                       QStringLiteral("Таблица «%1» базы данных %2 повреждена. Выберите другую копию.")
                           .arg(table, olderName()),
                       detail);
}

// The older database as its tables were extracted.
struct OlderTables
{
    TableData grTov, sprTov, bDoc, bKoef, bDocKoef, docum, sprOrg, oplata, rashod;
};

// The loop starts past the first entry, which holds the version line. The first entry whose name
// matches, ignoring case, is used. A file that is not Paradox is refused, and so is a table that
// is missing.
TableData readTable(const QList<ArchiveEntry> &entries, const QString &table)
{
    const QString fileName = table + QStringLiteral(".DB");
    for (qsizetype i = 1; i < entries.size(); ++i) {
        const ArchiveEntry &entry = entries[i];
        if (entry.name().compare(fileName, Qt::CaseInsensitive) != 0)
            continue;
        if (TableFile::require(entry.data(), entry.name()) != TableFile::Format::Paradox)
            throw ArchiveError(ArchiveError::Reason::NotTable,
                               QStringLiteral("Таблица «%1» записана не в формате базы данных %2. Выберите другую копию.")
                                   .arg(entry.name(), olderName()));
        return ParadoxTable::read(entry.data(), entry.name());
    }
    throw ArchiveError(ArchiveError::Reason::MissingTables,
                       QStringLiteral("В архиве нет таблицы «%1» базы данных %2. Выберите другую копию.")
                           .arg(fileName, olderName()));
}

// A key that identifies a row: refused when empty.
int requiredKey(const TableReader &reader, qsizetype row, int field)
{
    // An empty key field refuses the whole archive. The row is reported counting from 1.
    const std::optional<int> key = reader.integer(row, field);
    if (!key)
        refuseDamaged(reader.tableName(), QStringLiteral("Запись %1 без ключа.").arg(row + 1));
    return *key;
}

// `seen` belongs to the caller, one set per table, so the same key may appear in different tables.
void requireUnique(QSet<qint64> &seen, qint64 key, const TableReader &reader)
{
    if (seen.contains(key))
        refuseDamaged(reader.tableName(), QStringLiteral("Ключ %1 записан дважды.").arg(key));
    seen.insert(key);
}

// An old key moved past the fixed lines; one that no longer fits a key is refused.
int movedKey(qint64 key, const QString &table)
{
    if (key > std::numeric_limits<int>::max() || key < std::numeric_limits<int>::min())
        refuseDamaged(table, QStringLiteral("Ключ %1 вне допустимых пределов.").arg(key));
    return int(key);
}

// `un` is the GrTov key. `works` is true for WorkGroupTip and false for MaterialGroupTip.
struct Group
{
    int un;
    QString name;
    bool works;
};

// A good without a key still becomes a catalog row. It is never put in goodAt, though, so no
// estimate line can refer to it.
struct Good
{
    std::optional<int> un;
    int group;
    QString name;
    QString edIzm;
    std::optional<Money> price;
};

struct Coefficient
{
    QString name;
    Money value;
};

// What the older tables hold, read and checked once.
class OlderData
{
public:
    // readGroups must run before readGoods, because goods are filtered by groupAt. The `tables`
    // passed in must outlive this object, because only a reference to them is kept.
    explicit OlderData(const OlderTables &tables) : m_tables(tables)
    {
        readGroups();
        readGoods();
        readCoefficients(m_tables.bKoef, QStringLiteral("BKoef.DB"), m_estimateCoefficients);
        readCoefficients(m_tables.bDocKoef, QStringLiteral("BDocKoef.DB"), m_lineCoefficients);
        readOrganisations();
    }

    QList<Group> groups;           // work and material groups, in table order
    QHash<int, qsizetype> groupAt;  // position in groups by Un
    // This value also counts groups of other Tip values. The `any` flag makes the first key its
    // starting value, so keys that are all negative are still handled.
    int largestGroupKey = 0;       // M: over all groups, whatever their kind
    QList<Good> goods;
    QHash<int, qsizetype> goodAt;  // by Un

    QList<Coefficient> estimateCoefficients(int estimate) const { return m_estimateCoefficients.value(estimate); }
    QList<Coefficient> lineCoefficients(int line) const { return m_lineCoefficients.value(line); }
    // A missing key, or an organisation that isn't known, gives an empty name.
    QString organisation(const std::optional<int> &un) const { return un ? m_organisations.value(*un) : QString(); }
    // Every good in `goods` was kept only when its group is in groupAt, so for those goods this
    // never returns nullptr. The returned pointer stays valid because `groups` is not changed
    // after construction.
    const Group *groupOf(const Good &good) const
    {
        const auto at = groupAt.find(good.group);
        return at == groupAt.end() ? nullptr : &groups[*at];
    }

private:
    void readGroups()
    {
        const TableReader reader(m_tables.grTov, QStringLiteral("GrTov.DB"));
        const int un = reader.field(QStringLiteral("Un"));
        const int name = reader.field(QStringLiteral("Name"));
        const int tip = reader.field(QStringLiteral("Tip"));
        QSet<qint64> seen;
        bool any = false;
        for (qsizetype r = 0; r < reader.rowCount(); ++r) {
            const int key = requiredKey(reader, r, un);
            requireUnique(seen, key, reader);
            // Uniqueness and the largest key are taken before the Tip check, so they cover every
            // row of GrTov.
            largestGroupKey = any ? std::max(largestGroupKey, key) : key;
            any = true;
            const std::optional<int> kind = reader.integer(r, tip);
            // A row with no Tip is an empty optional, which matches neither value, so the row is
            // skipped.
            if (kind == WorkGroupTip || kind == MaterialGroupTip) {
                groupAt.insert(key, groups.size());
                groups.append({key, reader.text(r, name), kind == WorkGroupTip});
            }
        }
    }

    void readGoods()
    {
        const TableReader reader(m_tables.sprTov, QStringLiteral("SprTov.DB"));
        const int un = reader.field(QStringLiteral("Un"));
        const int gr = reader.field(QStringLiteral("Gr"));
        const int name = reader.field(QStringLiteral("Name"));
        const int edIzm = reader.field(QStringLiteral("EdIzm"));
        const int price = reader.field(QStringLiteral("Price"));
        QSet<qint64> seen;
        for (qsizetype r = 0; r < reader.rowCount(); ++r) {
            // A missing key is allowed here, unlike in groups. Uniqueness is checked only among
            // the goods that are kept.
            const std::optional<int> key = reader.integer(r, un);
            const std::optional<int> group = reader.integer(r, gr);
            // A good outside the work and material groups has no section to stand in.
            if (!group || !groupAt.contains(*group))
                continue;
            if (key) {
                requireUnique(seen, *key, reader);
                goodAt.insert(*key, goods.size());
            }
            goods.append({key, *group, reader.text(r, name), reader.text(r, edIzm), reader.money(r, price)});
        }
    }

    // BKoef and BDocKoef each get their own `seen`, so duplicates are merged only within one
    // table. A row matches an earlier one when owner, value and name are all equal. For example,
    // two rows for owner 5, both named "Зима" with the same value, give one coefficient.
    static void readCoefficients(const TableData &table, const QString &tableName,
                                 QHash<int, QList<Coefficient>> &byOwner)
    {
        const TableReader reader(table, tableName);
        const int owner = reader.field(QStringLiteral("KodDoc"));
        const int name = reader.field(QStringLiteral("NameKoef"));
        const int value = reader.field(QStringLiteral("Koef"));
        QSet<QString> seen;
        for (qsizetype r = 0; r < reader.rowCount(); ++r) {
            const std::optional<int> key = reader.integer(r, owner);
            const std::optional<Money> koef = reader.money(r, value);
            // A coefficient without a value multiplies nothing; the same one written twice for
            // the same owner counts once, as the older version merged the two tables' rows.
            if (!key || !koef)
                continue;
            const QString text = reader.text(r, name);
            // The separator keeps the three parts apart, so a name cannot run into the numbers
            // beside it.
            const QString seenKey = QStringLiteral("%1\x1f%2\x1f%3")
                                        .arg(QString::number(*key), QString::number(koef->units()), text);
            if (seen.contains(seenKey))
                continue;
            seen.insert(seenKey);
            byOwner[*key].append({text, *koef});
        }
    }

    // Rows without a key are skipped. When a key repeats, the first name read is kept and the
    // later rows are ignored.
    void readOrganisations()
    {
        const TableReader reader(m_tables.sprOrg, QStringLiteral("SprOrg.DB"));
        const int un = reader.field(QStringLiteral("Un"));
        const int name = reader.field(QStringLiteral("Mnemokod"));
        for (qsizetype r = 0; r < reader.rowCount(); ++r) {
            const std::optional<int> key = reader.integer(r, un);
            if (key && !m_organisations.contains(*key))
                m_organisations.insert(*key, reader.text(r, name));
        }
    }

    const OlderTables &m_tables;
    QHash<int, QList<Coefficient>> m_estimateCoefficients;  // by Docum.Un
    QHash<int, QList<Coefficient>> m_lineCoefficients;      // by BDoc.Un
    QHash<int, QString> m_organisations;
};

// The name and the unit go through SqlValue::text with their field widths. The price goes through
// SqlValue::money, which is also given an empty price.
QVariantList catalogRow(int id, int parent, const QString &name, const QString &edIzm, const std::optional<Money> &price,
                        int tip)
{
    return {id, parent, SqlValue::text(name, FieldWidth::Name), SqlValue::text(edIzm, FieldWidth::Unit),
            SqlValue::money(price), tip};
}

// The three fixed lines come first, then the work sections, then the material sections, each in
// GrTov order, and then the goods. A section's key is its GrTov key plus FixedLines, and each
// good's parent is computed the same way, so it points at its section's row.
QList<QVariantList> convertCatalog(const OlderData &data)
{
    QList<QVariantList> rows = {catalogRow(RootId, 0, QStringLiteral("Все разделы"), {}, {}, LineKind::Root),
                                catalogRow(WorksId, RootId, QStringLiteral("Работы"), {}, {}, LineKind::Sections),
                                catalogRow(MaterialsId, RootId, QStringLiteral("Материалы"), {}, {}, LineKind::Sections)};
    qint64 largestSection = 0;
    for (const bool works : {true, false}) {
        for (const Group &group : data.groups) {
            if (group.works != works)
                continue;
            rows.append(catalogRow(movedKey(group.un + FixedLines, QStringLiteral("GrTov.DB")),
                                   works ? WorksId : MaterialsId, group.name, {}, {}, LineKind::Works));
            largestSection = std::max<qint64>(largestSection, group.un);
        }
    }
    // Goods are numbered on from the largest group key plus one, as the next free key would be,
    // and then moved past the fixed lines like the groups.
    qint64 next = (largestSection > 0 ? largestSection + 1 : 1) + FixedLines;
    for (const Good &good : data.goods) {
        ++next;
        rows.append(catalogRow(movedKey(next, QStringLiteral("SprTov.DB")),
                               movedKey(good.group + FixedLines, QStringLiteral("GrTov.DB")), good.name, good.edIzm,
                               good.price, LineKind::Work));
    }
    return rows;
}

// The price starts at zero, because addToPrice dereferences it. idOrder follows the key.
ContentLine sectionLine(int estimate, int id, int parent, const QString &name, int tip, Money koef, Money koefOut)
{
    ContentLine line;
    line.idSmeta = estimate;
    line.id = id;
    line.parentD = parent;
    line.name = name;
    line.price = Money();
    line.tip = tip;
    line.koef = koef;
    line.koefOut = koefOut;
    line.idOrder = id;
    return line;
}

QVariantList contentRow(const ContentLine &line)
{
    return {line.idSmeta,
            line.id,
            line.parentD,
            SqlValue::text(line.name, FieldWidth::Name),
            SqlValue::text(line.edIzm, FieldWidth::Unit),
            SqlValue::money(line.kol),
            SqlValue::money(line.price),
            line.tip,
            SqlValue::money(line.koef),
            SqlValue::money(line.koefOut),
            line.idOrder};
}

// The section must already have a price. sectionLine always sets one.
void addToPrice(ContentLine &section, Money amount)
{
    section.price = *section.price + amount;
}

// The estimates, their content and coefficients.
class EstimateConverter
{
public:
    // Lines and payments must be read before convert runs. convert uses the payments and expenses
    // to decide which estimates to keep, and it uses the lines to build each estimate's content.
    EstimateConverter(const OlderTables &tables, const OlderData &data) : m_tables(tables), m_data(data)
    {
        readLines();
        readPayments(m_tables.oplata, QStringLiteral("Oplata.DB"), m_payments);
        readPayments(m_tables.rashod, QStringLiteral("Rashod.DB"), m_expenses);
        convert();
    }

    QList<QVariantList> headers, content, estimateKoef, lineKoef, payments, expenses;

private:
    // `good` and `group` point into OlderData, which must outlive this converter. `group` is never
    // null for a kept good.
    struct OldLine
    {
        int un;
        std::optional<Money> kol;
        std::optional<Money> price;
        const Good *good;
        const Group *group;
    };
    // Payment or expense rows by the estimate they belong to.
    using RowsByEstimate = std::map<int, QList<QVariantList>>;

    // Every row's key is checked for presence and uniqueness before the line is filtered out.
    void readLines()
    {
        const TableReader reader(m_tables.bDoc, QStringLiteral("BDoc.DB"));
        const int un = reader.field(QStringLiteral("Un"));
        const int doc = reader.field(QStringLiteral("KodDoc"));
        const int tovar = reader.field(QStringLiteral("Tovar"));
        const int kol = reader.field(QStringLiteral("Kol"));
        const int price = reader.field(QStringLiteral("Price"));
        QSet<qint64> seen;
        for (qsizetype r = 0; r < reader.rowCount(); ++r) {
            const int key = requiredKey(reader, r, un);
            requireUnique(seen, key, reader);
            const std::optional<int> estimate = reader.integer(r, doc);
            const std::optional<int> goodKey = reader.integer(r, tovar);
            // A line of no estimate, or of a good not in a work or material group, has no place.
            if (!estimate || !goodKey || !m_data.goodAt.contains(*goodKey))
                continue;
            const Good &good = m_data.goods[m_data.goodAt.value(*goodKey)];
            m_lines[*estimate].append({key, reader.money(r, kol), reader.money(r, price), &good, m_data.groupOf(good)});
        }
    }

    // Rows without an estimate are dropped before their key is demanded. Keys need only be unique
    // within one estimate, so the same Un may be used under two estimates.
    static void readPayments(const TableData &table, const QString &tableName, RowsByEstimate &byEstimate)
    {
        const TableReader reader(table, tableName);
        const int un = reader.field(QStringLiteral("Un"));
        const int date = reader.field(QStringLiteral("DateD"));
        const int doc = reader.field(QStringLiteral("KodDoc"));
        const int summa = reader.field(QStringLiteral("Summa"));
        const int prim = reader.field(QStringLiteral("Prim"));
        QSet<QPair<int, int>> seen;
        for (qsizetype r = 0; r < reader.rowCount(); ++r) {
            const std::optional<int> estimate = reader.integer(r, doc);
            if (!estimate)
                continue;
            const int key = requiredKey(reader, r, un);
            if (seen.contains({*estimate, key}))
                refuseDamaged(tableName, QStringLiteral("Ключ %1 сметы %2 записан дважды.").arg(key).arg(*estimate));
            seen.insert({*estimate, key});
            // Each row holds the key, the date, the estimate, the sum and the note, in this order.
            byEstimate[*estimate].append({key, SqlValue::date(reader.date(r, date)), *estimate,
                                          SqlValue::money(reader.money(r, summa)),
                                          SqlValue::text(reader.text(r, prim), FieldWidth::Prim)});
        }
    }

    // Estimates are kept in Docum order. Payments and expenses are taken only for the estimates
    // that are kept, so rows of other estimates are dropped.
    void convert()
    {
        const TableReader reader(m_tables.docum, QStringLiteral("Docum.DB"));
        const int un = reader.field(QStringLiteral("Un"));
        const int nn = reader.field(QStringLiteral("Nn"));
        const int date = reader.field(QStringLiteral("DateSmeta"));
        const int object = reader.field(QStringLiteral("ObjectD"));
        const int work = reader.field(QStringLiteral("WorkD"));
        const int contractor = reader.field(QStringLiteral("NameP"));
        const int customer = reader.field(QStringLiteral("Org"));
        const int brigade = reader.field(QStringLiteral("Podr"));
        const int planned = reader.field(QStringLiteral("SumRashod"));
        const int summa1 = reader.field(QStringLiteral("Summa1"));
        const int summa2 = reader.field(QStringLiteral("Summa2"));
        QSet<qint64> seen;
        for (qsizetype r = 0; r < reader.rowCount(); ++r) {
            const int id = requiredKey(reader, r, un);
            requireUnique(seen, id, reader);
            const std::optional<Money> sum1 = reader.money(r, summa1);
            const std::optional<Money> sum2 = reader.money(r, summa2);
            // An estimate counts as empty only when both sums are present and zero. For example,
            // Summa1 of 0 with an empty Summa2 keeps the estimate. An empty estimate is still kept
            // when it has payments or expenses.
            const bool empty = sum1 && sum1->isZero() && sum2 && sum2->isZero();
            if (empty && !m_payments.contains(id) && !m_expenses.contains(id))
                continue;
            const auto text = [](const QString &value) { return SqlValue::text(value, FieldWidth::Name); };
            headers.append({id, SqlValue::integer(reader.integer(r, nn)), SqlValue::date(reader.date(r, date)),
                            text(reader.text(r, object)), text(reader.text(r, work)), text(reader.text(r, contractor)),
                            text(m_data.organisation(reader.integer(r, customer))),
                            text(m_data.organisation(reader.integer(r, brigade))), SqlValue::money({}),
                            SqlValue::money({}), SqlValue::money(reader.money(r, planned)), SqlValue::integer({}),
                            SqlValue::money({}), SqlValue::money({})});
            convertContent(id);
            payments.append(m_payments[id]);
            expenses.append(m_expenses[id]);
        }
        // Estimate coefficients are numbered first, then those of lines, over the whole table.
        int next = 0;
        for (QList<QVariantList> *rows : {&estimateKoef, &lineKoef}) {
            for (QVariantList &row : *rows)
                row[0] = ++next;
        }
    }

    // The estimate's coefficients are multiplied into k. For example, 1.1 and 1.2 give 1.32. Their
    // rows are attached to the "Работы" line.
    void convertContent(int estimate)
    {
        const QList<Coefficient> wholeEstimate = m_data.estimateCoefficients(estimate);
        Money k = Money::fromInt(1);
        for (const Coefficient &coefficient : wholeEstimate) {
            k = k * coefficient.value;
            estimateKoef.append(koefRow(estimate, WorksId, coefficient));
        }

        // Sections by group key, in the order of their first line.
        std::map<int, ContentLine> sections;
        QList<int> sectionOrder;
        QList<ContentLine> lines;
        for (const OldLine &old : m_lines.value(estimate)) {
            const bool works = old.group->works;
            // Adding largestGroupKey places each line past every section key, which is at most
            // largestGroupKey plus 3. For example, with largestGroupKey 40, BDoc Un 1 becomes 44,
            // while the sections reach at most 43. This holds for positive BDoc keys.
            const int id = movedKey(qint64(old.un) + FixedLines + m_data.largestGroupKey, QStringLiteral("BDoc.DB"));
            const int sectionId = movedKey(qint64(old.group->un) + FixedLines, QStringLiteral("GrTov.DB"));
            ContentLine line;
            line.idSmeta = estimate;
            line.id = id;
            line.parentD = sectionId;
            line.name = old.good->name;
            line.edIzm = old.good->edIzm;
            line.kol = old.kol;
            line.price = old.price;
            line.tip = LineKind::Work;
            for (const Coefficient &coefficient : m_data.lineCoefficients(old.un)) {
                line.koef = line.koef * coefficient.value;
                lineKoef.append(koefRow(estimate, id, coefficient));
            }
            // Only work lines and work sections carry the estimate's factor k. Material lines and
            // sections keep 1.
            line.koefOut = works ? k : Money::fromInt(1);
            line.idOrder = id;
            lines.append(line);

            // A section is created at its first line, and each line adds its contribution to that
            // section's price.
            auto section = sections.find(sectionId);
            if (section == sections.end()) {
                section = sections
                              .emplace(sectionId, sectionLine(estimate, sectionId, works ? WorksId : MaterialsId,
                                                              old.group->name, LineKind::Works, Money::fromInt(1),
                                                              works ? k : Money::fromInt(1)))
                              .first;
                sectionOrder.append(sectionId);
            }
            addToPrice(section->second, line.contribution());
        }

        ContentLine root = sectionLine(estimate, RootId, 0, QStringLiteral("Смета"), LineKind::Root, Money::fromInt(1),
                                       Money::fromInt(1));
        ContentLine worksLine = sectionLine(estimate, WorksId, RootId, QStringLiteral("Работы"), LineKind::Sections, k,
                                            Money::fromInt(1));
        ContentLine materialsLine = sectionLine(estimate, MaterialsId, RootId, QStringLiteral("Материалы"),
                                                LineKind::Sections, Money::fromInt(1), Money::fromInt(1));
        // Estimate coefficients make the "Работы" line appear even when there are no work lines,
        // because their rows refer to it.
        bool anyWorks = !wholeEstimate.isEmpty();  // the coefficients belong to "Работы"
        bool anyMaterials = false;
        for (const int id : sectionOrder) {
            const ContentLine &section = sections.at(id);
            const bool works = section.parentD == WorksId;
            addToPrice(works ? worksLine : materialsLine, section.contribution());
            (works ? anyWorks : anyMaterials) = true;
        }
        if (anyWorks)
            addToPrice(root, worksLine.contribution());
        if (anyMaterials)
            addToPrice(root, materialsLine.contribution());

        // Rows are written as the root, then the section headings that appear, then the sections
        // in the order of their first line, then the lines in BDoc order.
        content.append(contentRow(root));
        if (anyWorks)
            content.append(contentRow(worksLine));
        if (anyMaterials)
            content.append(contentRow(materialsLine));
        for (const int id : sectionOrder)
            content.append(contentRow(sections.at(id)));
        for (const ContentLine &line : lines)
            content.append(contentRow(line));
    }

    // Columns are the key, the estimate, the line, the name and the value. The key stays 0 until
    // convert numbers the rows.
    static QVariantList koefRow(int estimate, int line, const Coefficient &coefficient)
    {
        // The key is given once all coefficients are known.
        return {0, estimate, line, SqlValue::text(coefficient.name, FieldWidth::KoefName),
                SqlValue::money(coefficient.value)};
    }

    const OlderTables &m_tables;
    const OlderData &m_data;
    QHash<int, QList<OldLine>> m_lines;  // by Docum.Un, in table order
    RowsByEstimate m_payments;
    RowsByEstimate m_expenses;
};

// The result of Schema::table is dereferenced without a check, so the name must be a table of the
// schema.
const TableLayout &layout(const char *name)
{
    return *Schema::table(QLatin1String(name));
}

} // namespace

// The order here must match the `targets` list in load. Each name is read into the member at the
// same position.
QStringList tableFiles()
{
    return {QStringLiteral("GrTov.DB"),  QStringLiteral("SprTov.DB"), QStringLiteral("BDoc.DB"),
            QStringLiteral("BKoef.DB"),  QStringLiteral("BDocKoef.DB"), QStringLiteral("Docum.DB"),
            QStringLiteral("SprOrg.DB"), QStringLiteral("Oplata.DB"), QStringLiteral("Rashod.DB")};
}

void load(Database &db, const QString &filePath, const ArchiveProgress &progress)
{
    report(progress, QStringLiteral("Чтение архива"));
    // The whole archive is held in memory, within Cabinet's size limits.
    const QList<ArchiveEntry> entries = Cabinet::read(filePath);
    VersionLine::check(entries, VersionLine::older());

    OlderTables tables;
    const QList<TableData *> targets = {&tables.grTov, &tables.sprTov, &tables.bDoc,   &tables.bKoef, &tables.bDocKoef,
                                        &tables.docum, &tables.sprOrg, &tables.oplata, &tables.rashod};
    const QStringList files = tableFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
        report(progress, QStringLiteral("Чтение таблицы %1").arg(files[i]));
        *targets[i] = readTable(entries, files[i].chopped(3));
    }

    report(progress, QStringLiteral("Преобразование данных"));
    // All reading and conversion finish before the replacement is built. A damaged table therefore
    // throws while the database is still untouched.
    const OlderData data(tables);
    const EstimateConverter estimates(tables, data);

    TableReplacement replacement(db);
    replacement.addRows(layout("Catalog"), convertCatalog(data));
    replacement.addRows(layout("BSmeta"), estimates.headers);
    replacement.addRows(layout("BContent"), estimates.content);
    replacement.addRows(layout("BKoef"), estimates.estimateKoef + estimates.lineKoef);
    replacement.addRows(layout("Oplata"), estimates.payments);
    replacement.addRows(layout("Rashod"), estimates.expenses);
    replacement.commit(progress);
}

} // namespace OlderDatabase
