/*
 * Tests OlderDatabase::load, which converts an older archive into the current store. Each test
 * fills a TestDatabase, writes an archive built by sampleArchive to a temporary file and loads it,
 * then reads the tables back with SQL. contentOf and brokenTotals read the converted BContent
 * rows, and tempPath gives every test the same archive location. The refusal tests hash every
 * table, and for a file store also take the raw file bytes, before and after the load, to show
 * that a failed load leaves everything as it was.
 */
#include "archive/archiveerror.h"
#include "archive/cabinet.h"
#include "archive/olderdatabase.h"
#include "backupsupport.h"
#include "estimate/contentline.h"
#include "money/money.h"
#include "storage/databasefile.h"
#include "storage/schema.h"
#include "storage/storeerror.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <map>

Q_DECLARE_METATYPE(ArchiveError::Reason)

namespace {

// Wraps Money in a QVariant, the form that archive rows hold; the parsed optional is dereferenced
// directly, so callers pass only literals that parse.
QVariant money(const char *text)
{
    return QVariant::fromValue(*Money::parse(QString::fromLatin1(text)));
}

// Same parse as money, but returns the Money itself for comparing with values read back from the
// store.
Money amount(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// An older database with what the conversion has to get right: two work groups and one material
// group, a group of another kind, goods of a group that is none of them, an estimate-wide
// coefficient of 1.2, a line coefficient, each coefficient written twice (it counts once),
// estimates with both sums 0 (one of them with a payment), an estimate without lines,
// organisations.
OlderArchive sampleArchive()
{
    // A null QVariant stands for an empty field in the Docum and Oplata rows below.
    const QVariant null;
    OlderArchive archive;
    // GrTov rows: Un, Name, Tip. The expected catalog puts Tip 2 groups under the work section and
    // the Tip 1 group under the material section, while group 7 with Tip 3 goes nowhere.
    archive.rows[QStringLiteral("GrTov")] = {{1, QStringLiteral("Отделочные работы"), 2},
                                             {2, QStringLiteral("Сантехника"), 2},
                                             {5, QStringLiteral("Краски"), 1},
                                             {7, QStringLiteral("Архив"), 3}};
    // SprTov rows: Un, Gr, Name, EdIzm, Price. Good 105 belongs to group 7, so neither it nor the
    // BDoc line that uses it survives the load.
    archive.rows[QStringLiteral("SprTov")] = {{101, 1, QStringLiteral("Штукатурка стен"), QStringLiteral("м2"), money("150.5")},
                                              {102, 1, QStringLiteral("Покраска «в два слоя»"), QStringLiteral("м2"), money("33.3333")},
                                              {103, 2, QStringLiteral("Замена труб"), QStringLiteral("шт"), money("100")},
                                              {104, 5, QStringLiteral("Краска белая"), QStringLiteral("кг"), money("80")},
                                              {105, 7, QStringLiteral("Старое"), QStringLiteral("шт"), money("1")}};
    // BDoc: Un, KodDoc, Tovar, Kol, Price, PriceRec
    archive.rows[QStringLiteral("BDoc")] = {{1, 10, 101, money("2"), money("150.5"), money("150.5")},
                                            {2, 10, 103, money("3"), money("100"), money("100")},
                                            {3, 10, 104, money("1.5"), money("80"), money("80")},
                                            {4, 10, 102, money("10"), money("33.3333"), money("36.6666")},
                                            {5, 10, 105, money("1"), money("1"), money("1")},
                                            {6, 20, 101, money("1"), money("150.5"), money("150.5")}};
    // BKoef rows: KodDoc, name, value. The third row repeats the first and must give one BKoef
    // row, and the row for estimate 20 goes when that estimate is dropped.
    archive.rows[QStringLiteral("BKoef")] = {{10, QStringLiteral("Зимнее удорожание"), money("1.2")},
                                             {20, QStringLiteral("Сложность"), money("1.5")},
                                             {10, QStringLiteral("Зимнее удорожание"), money("1.2")}};
    archive.rows[QStringLiteral("BDocKoef")] = {{4, QStringLiteral("Стесненность"), money("1.1")},
                                                {6, QStringLiteral("Высота"), money("2")},
                                                {4, QStringLiteral("Стесненность"), money("1.1")}};
    // Docum: Un, Nn, DateSmeta, ObjectD, WorkD, NameP, Org, Podr, SumRashod, Summa1, Summa2
    archive.rows[QStringLiteral("Docum")] = {
        {10, 1, QDate(2006, 3, 11), QStringLiteral("Квартира"), QStringLiteral("Ремонт"), QStringLiteral("ООО «Строй»"),
         1, 2, money("500"), money("967.67"), money("120")},
        {20, 2, QDate(2006, 3, 12), QStringLiteral("Пустая"), null, null, null, null, null, money("0"), money("0")},
        {30, 3, QDate(2006, 3, 13), QStringLiteral("Пустая с оплатой"), null, null, 2, null, null, money("0"), money("0")},
        {40, 4, QDate(2006, 3, 14), QStringLiteral("Без строк"), null, null, null, null, null, money("10"), null}};
    // SprOrg rows resolve the Org and Podr keys of Docum: estimate 10 has Org 1 and Podr 2, which
    // become its Customer and Brigade.
    archive.rows[QStringLiteral("SprOrg")] = {{1, QStringLiteral("Петров П. П.")}, {2, QStringLiteral("Бригада Иванова")}};
    // Payments: the one for estimate 30 keeps that estimate although its sums are 0, and the one
    // for estimate 99 names no estimate, so it must not be loaded.
    archive.rows[QStringLiteral("Oplata")] = {{1, QDate(2006, 4, 1), 10, money("1000.5"), QStringLiteral("Аванс")},
                                              {1, QDate(2006, 4, 2), 30, money("5"), null},
                                              {1, QDate(2006, 4, 3), 99, money("7"), QStringLiteral("смета удалена")}};
    // A single expense row; after the load Rashod must hold exactly one row.
    archive.rows[QStringLiteral("Rashod")] = {{1, QDate(2006, 4, 5), 10, money("99.99"), QStringLiteral("Краска")}};
    return archive;
}

// The BContent columns of one line that the tests compare: ParentD, Tip, Name, Price (optional
// because the column may be NULL), Koef and KoefOut.
struct Line
{
    int parent;
    int tip;
    QString name;
    std::optional<Money> price;
    Money koef;
    Money koefOut;
};

// Collects every BContent row of one estimate into a map keyed by Id, so iteration runs in
// ascending Id order. Koef and KoefOut are dereferenced, so a NULL in either column is not
// expected here.
std::map<int, Line> contentOf(Database &db, int estimate)
{
    std::map<int, Line> lines;
    QSqlQuery query = db.exec(QStringLiteral("select Id, ParentD, Tip, Name, Price, Koef, KoefOut, IdOrder from BContent "
                                             "where IdSmeta = ?"),
                              {estimate});
    while (query.next()) {
        const int id = query.value(0).toInt();
        lines[id] = {query.value(1).toInt(), query.value(2).toInt(), query.value(3).toString(),
                     SqlValue::toMoney(query.value(4)), *SqlValue::toMoney(query.value(5)), *SqlValue::toMoney(query.value(6))};
        // The conversion must give each line an IdOrder equal to its Id; qFatal aborts the whole
        // test process, not just the current test.
        if (query.value(7).toInt() != id)
            qFatal("IdOrder of line %d is %d", id, query.value(7).toInt());
    }
    return lines;
}

// The editor's invariant: every section and the root hold the exact sum of their children's
// contributions. Returns what breaks it, empty when nothing does.
QString brokenTotals(Database &db)
{
    // Keyed by (estimate, section Id): the sum of the contributions of that section's children.
    std::map<std::pair<int, int>, Money> sums;
    // Keyed the same way: the Price stored on each section.
    std::map<std::pair<int, int>, Money> prices;
    QSqlQuery query = db.exec(QStringLiteral("select %1 from BContent").arg(ContentLine::columns()));
    while (query.next()) {
        const ContentLine line = ContentLine::fromQuery(query);
        // The root has ParentD 0 and contributes to no parent.
        if (line.parentD != 0)
            sums[{line.idSmeta, line.parentD}] += line.contribution();
        if (LineKind::isSection(line.tip)) {
            // A section with a NULL Price counts as 0.
            prices[{line.idSmeta, line.id}] = line.price.value_or(Money());
            // Gives a childless section a zero sum, so sums.at below finds its key, and such a
            // section must then have Price 0.
            sums.try_emplace({line.idSmeta, line.id});
        }
    }
    // Walks sections in key order and reports the first mismatch only.
    for (const auto &[key, price] : prices) {
        if (sums.at(key) != price)
            return QStringLiteral("estimate %1 line %2: Price %3, children %4")
                .arg(key.first)
                .arg(key.second)
                .arg(price.toString(), sums.at(key).toString());
    }
    return QString();
}

// Each test writes and loads this path, and it is valid only while dir exists. The file name
// contains Cyrillic letters and a space.
QString tempPath(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("Корвена 2006.rdb"));
}

} // namespace

// QtTest object: each private slot is run as a separate test with fresh data.
class TestOlderDatabase : public QObject
{
    Q_OBJECT

private slots:
    void catalogBecomesATreeUnderTheFixedSections()
    {
        TestDatabase t;
        // The store starts full, and the expected list below holds only converted rows, so the
        // load must replace Catalog, not add to it.
        fillAllTables(t.db());
        QTemporaryDir dir;
        sampleArchive().write(tempPath(dir));
        OlderDatabase::load(t.db(), tempPath(dir));

        QStringList catalog;
        // Ordered by Id so the list compares in a fixed order.
        QSqlQuery query = t.db().exec(QStringLiteral("select Id, ParentD, Name, EdIzm, Price, Tip from Catalog order by Id"));
        while (query.next()) {
            // Sections have no Price and print "-"; their EdIzm is empty, hence the double space
            // in the expected strings.
            const std::optional<Money> price = SqlValue::toMoney(query.value(4));
            catalog.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                               .arg(query.value(0).toInt())
                               .arg(query.value(1).toInt())
                               .arg(query.value(2).toString(), query.value(3).toString(),
                                    price ? price->toString() : QStringLiteral("-"))
                               .arg(query.value(5).toInt()));
        }
        // Groups keep their key plus 3; goods are numbered on past the largest work or material
        // group (5, the next free key 6): 6 + 1 + 3 = 10 onwards. The good of group 7, which is
        // no work or material group, has no section to go to.
        const QStringList expected = {
            QStringLiteral("1 0 Все разделы  - 1"),
            QStringLiteral("2 1 Работы  - 2"),
            QStringLiteral("3 1 Материалы  - 2"),
            QStringLiteral("4 2 Отделочные работы  - 3"),
            QStringLiteral("5 2 Сантехника  - 3"),
            QStringLiteral("8 3 Краски  - 3"),
            QStringLiteral("10 4 Штукатурка стен м2 150.5 4"),
            QStringLiteral("11 4 Покраска «в два слоя» м2 33.3333 4"),
            QStringLiteral("12 5 Замена труб шт 100 4"),
            QStringLiteral("13 8 Краска белая кг 80 4"),
        };
        QCOMPARE(catalog, expected);
    }

    void estimatesBecomeTreesWithTheirCoefficients()
    {
        TestDatabase t;
        fillAllTables(t.db());
        // Taken before the load; only the template tables are compared with it at the end.
        const QMap<QString, QByteArray> before = tableHashes(t.db());
        QTemporaryDir dir;
        sampleArchive().write(tempPath(dir));
        OlderDatabase::load(t.db(), tempPath(dir));

        // Lines are keyed BDoc.Un + 3 + 7 (the largest group key, group 7 included).
        const std::map<int, Line> lines = contentOf(t.db(), 10);
        QList<int> ids;
        for (const auto &entry : lines)
            ids.append(entry.first);
        // Sections keep their catalog Ids 1–8, and the lines become 11–14: BDoc 1 to 4 plus 10.
        // BDoc 5, whose good lies in group 7, is gone.
        QCOMPARE(ids, (QList<int>{1, 2, 3, 4, 5, 8, 11, 12, 13, 14}));

        const Money one = Money::fromInt(1);
        const Money k = amount("1.2");
        // Checks one line by Id against its expected parent, kind, name, price and both
        // coefficients.
        const auto check = [&](int id, int parent, int tip, const QString &name, const char *price, Money koef,
                               Money koefOut) {
            const Line &line = lines.at(id);
            QCOMPARE(line.parent, parent);
            QCOMPARE(line.tip, tip);
            QCOMPARE(line.name, name);
            QCOMPARE(line.price, std::optional<Money>(amount(price)));
            QCOMPARE(line.koef, koef);
            QCOMPARE(line.koefOut, koefOut);
        };
        // 2 × 150.5 + round4(10 × 33.3333 × 1.1) = 301 + 366.6663; "Работы" passes on ×1.2.
        check(1, 0, 1, QStringLiteral("Смета"), "1281.1996", one, one);
        // The root's 1281.1996 is round4(967.6663 × 1.2) + 120 = 1161.1996 + 120. The Works price
        // is computed from its lines, not copied from Summa1 (967.67).
        check(2, 1, 2, QStringLiteral("Работы"), "967.6663", k, one);
        // 1.5 kg × 80 = 120, matching Summa2 of estimate 10.
        check(3, 1, 2, QStringLiteral("Материалы"), "120", one, one);
        check(4, 2, 3, QStringLiteral("Отделочные работы"), "667.6663", one, k);
        check(5, 2, 3, QStringLiteral("Сантехника"), "300", one, k);
        check(8, 3, 3, QStringLiteral("Краски"), "120", one, one);
        check(11, 4, 4, QStringLiteral("Штукатурка стен"), "150.5", one, k);
        check(12, 5, 4, QStringLiteral("Замена труб"), "100", one, k);
        check(13, 8, 4, QStringLiteral("Краска белая"), "80", one, one);
        // The line keeps its catalog price 33.3333, not PriceRec 36.6666, and carries its own
        // coefficient 1.1, counted once.
        check(14, 4, 4, QStringLiteral("Покраска «в два слоя»"), "33.3333", amount("1.1"), k);
        // Every section price must equal the sum of its children's contributions, across all
        // estimates.
        QCOMPARE(brokenTotals(t.db()), QString());

        QStringList koef;
        QSqlQuery query = t.db().exec(QStringLiteral("select Id, IdSmeta, IdRec, Name, Koef from BKoef order by Id"));
        while (query.next())
            koef.append(QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(query.value(0).toInt())
                            .arg(query.value(1).toInt())
                            .arg(query.value(2).toInt())
                            .arg(query.value(3).toString(), SqlValue::toMoney(query.value(4))->toString()));
        QCOMPARE(koef, (QStringList{QStringLiteral("1 10 2 Зимнее удорожание 1.2"), QStringLiteral("2 10 14 Стесненность 1.1")}));

        // The estimate without lines keeps its root; the one with a payment is kept although its
        // sums are 0; the other empty one is dropped with its lines and coefficients.
        QCOMPARE(contentOf(t.db(), 40).size(), size_t(1));
        // The root of the estimate without lines has Price 0, not NULL, although Summa1 was 10.
        QCOMPARE(contentOf(t.db(), 40).at(1).price, std::optional<Money>(Money()));
        QCOMPARE(contentOf(t.db(), 30).size(), size_t(1));
        QCOMPARE(t.column(QStringLiteral("select Id from BSmeta order by Id")),
                 QStringLiteral("10,30,40"));
        QCOMPARE(t.count(QStringLiteral("BContent where IdSmeta = 20")), 0);

        QSqlQuery header = t.db().exec(QStringLiteral("select Nn, DateD, ObjectD, TipWork, Contractor, Customer, Brigade, "
                                                      "Skidka, Rashod, Valuta, NDS from BSmeta where Id = 10"));
        QVERIFY(header.next());
        QCOMPARE(header.value(0).toInt(), 1);
        QCOMPARE(SqlValue::toDate(header.value(1)), QDate(2006, 3, 11));
        QCOMPARE(header.value(2).toString(), QStringLiteral("Квартира"));
        QCOMPARE(header.value(3).toString(), QStringLiteral("Ремонт"));
        QCOMPARE(header.value(4).toString(), QStringLiteral("ООО «Строй»"));
        // Customer comes from SprOrg through Org 1, and Brigade through Podr 2.
        QCOMPARE(header.value(5).toString(), QStringLiteral("Петров П. П."));
        QCOMPARE(header.value(6).toString(), QStringLiteral("Бригада Иванова"));
        QVERIFY(header.value(7).isNull());
        // Rashod takes SumRashod 500, while Skidka, Valuta and NDS stay NULL.
        QCOMPARE(SqlValue::toMoney(header.value(8)), std::optional<Money>(Money::fromInt(500)));
        QVERIFY(header.value(9).isNull());
        QVERIFY(header.value(10).isNull());

        // Payments of loaded estimates only: none may wait for a later estimate to take its key.
        QCOMPARE(t.column(QStringLiteral("select KodDoc from Oplata order by KodDoc")), QStringLiteral("10,30"));
        QCOMPARE(SqlValue::toMoney(t.db().scalar(QStringLiteral("select Summa from Oplata where KodDoc = 10"))),
                 std::optional<Money>(amount("1000.5")));
        QCOMPARE(t.count(QStringLiteral("Rashod")), 1);

        // Templates stay as they were.
        const QMap<QString, QByteArray> after = tableHashes(t.db());
        // The template tables must hash the same as before the load.
        for (const char *table : {"Presets", "BPresets", "KPresets"})
            QCOMPARE(after.value(QLatin1String(table)), before.value(QLatin1String(table)));
    }

    // Each row is an archive that load must refuse, paired with a fragment that the error message
    // must contain.
    void refusedArchivesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("inMessage");

        OlderArchive current = sampleArchive();
        // A version line naming the current program marks the file as a backup of this program,
        // not an older archive.
        current.version = QStringLiteral("Корвена 3.0");
        QTest::newRow("a backup of this program") << cabinetBytes(current.entries())
                                                  << QStringLiteral("Это данные от Корвена 3.0.");
        OlderArchive missing = sampleArchive();
        // leftOut drops the named table from the archive entries.
        missing.leftOut = {QStringLiteral("BDocKoef")};
        QTest::newRow("a table missing") << cabinetBytes(missing.entries()) << QStringLiteral("«BDocKoef.DB»");
        OlderArchive twice = sampleArchive();
        // Appends a copy of the first Docum row, so estimate key 10 appears twice.
        twice.rows[QStringLiteral("Docum")].append(twice.rows[QStringLiteral("Docum")].first());
        QTest::newRow("an estimate key twice") << cabinetBytes(twice.entries()) << QStringLiteral("«Docum.DB»");
        OlderArchive keyless = sampleArchive();
        // Clears the Un of the third BDoc row.
        keyless.rows[QStringLiteral("BDoc")][2][0] = QVariant();
        QTest::newRow("a line without its key") << cabinetBytes(keyless.entries()) << QStringLiteral("«BDoc.DB»");

        QList<ArchiveEntry> entries = sampleArchive().entries();
        // The second entry is replaced by a GrTov.DB holding an empty table of the Presets layout,
        // which lacks the Un field.
        entries[1] = ArchiveEntry(QStringLiteral("GrTov.DB"), referenceTable(*Schema::table(QStringLiteral("Presets")), {}));
        QTest::newRow("a table of other fields") << cabinetBytes(entries) << QStringLiteral("нет поля Un");
        // A file-backed store whose database file is packed as GrTov.DB, so that entry holds an
        // SQLite file instead of the expected table format.
        TestDatabase sqlite(TestDatabase::Store::File);
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("b.rdb"));
        Cabinet::write(backup, {versionEntry(QStringLiteral("Корвена 2.5")),
                                ArchiveEntry(QStringLiteral("GrTov.DB"), readFileBytes(DatabaseFile::pathIn(sqlite.databaseDir())))});
        QTest::newRow("an SQLite table") << readFileBytes(backup) << QStringLiteral("не в формате");
    }

    void refusedArchivesChangeNothing()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, inMessage);
        TestDatabase t;
        // Filled before the load, so a refused load has existing data that it must leave
        // untouched.
        fillAllTables(t.db(), 2, 2);
        const QMap<QString, QByteArray> tablesBefore = tableHashes(t.db());
        // A server store has no local file, so only a file store also has its raw bytes compared.
        const QByteArray before = t.onServer() ? QByteArray() : readFileBytes(DatabaseFile::pathIn(t.databaseDir()));
        QTemporaryDir dir;
        writeFileBytes(tempPath(dir), archive);
        try {
            OlderDatabase::load(t.db(), tempPath(dir));
            QFAIL("loaded");
        } catch (const ArchiveError &error) {
            // On failure, the full error text is printed.
            QVERIFY2(error.message().contains(inMessage), qPrintable(error.fullText()));
        }
        // Both the table hashes and the file bytes must match what they were before the load.
        QCOMPARE(tableHashes(t.db()), tablesBefore);
        if (!t.onServer())
            QCOMPARE(readFileBytes(DatabaseFile::pathIn(t.databaseDir())), before);
    }

    void aFailingStatementLeavesTheCatalogToo()
    {
        // A line whose key (-2 + 3 + 7 = 8) is that of a section of the same estimate: the store
        // refuses it after the new catalog and headers are in. Everything goes back.
        OlderArchive archive = sampleArchive();
        // A good of group 5 that is valid except for the key it produces.
        archive.rows[QStringLiteral("BDoc")].append({-2, 10, 104, money("1"), money("1"), money("1")});
        TestDatabase t;
        fillAllTables(t.db(), 2, 2);
        const QMap<QString, QByteArray> before = tableHashes(t.db());
        QTemporaryDir dir;
        archive.write(tempPath(dir));
        // The refusal comes from the store as a StoreError, not an ArchiveError.
        QVERIFY_THROWS_EXCEPTION(StoreError, OlderDatabase::load(t.db(), tempPath(dir)));
        // Equal hashes show that the catalog and headers already written were rolled back together
        // with the failing line.
        QCOMPARE(tableHashes(t.db()), before);
    }
};

QTEST_GUILESS_MAIN(TestOlderDatabase)
#include "tst_olderdatabase.moc"
