/*
 * Tests ServerTransfer::copy, which moves a database file into a server schema. filledSource
 * builds a SQLite database with rows in every table, including edge amounts, dates and empty
 * fields. rowsOf renders each row as text, so values from either store compare equal when they
 * hold the same data. snapshot records a target's tables and rows before a refused or failed copy,
 * so the test can show the copy left nothing behind. The copy is checked for exact rows and sums,
 * steady progress, refusal outcomes, and a rollback when it fails partway.
 */
#include "storage/database.h"
#include "storage/databasefile.h"
#include "storage/schema.h"
#include "storage/serverdatabase.h"
#include "storage/servertransfer.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Outcome = ServerTransfer::Outcome;

// Builds an amount from text through Money::parse, so no value passes through a floating-point
// number. An unparsable literal would fail here.
QVariant money(const char *text)
{
    return SqlValue::money(Money::parse(QString::fromLatin1(text)));
}

// A database file with rows in all nine tables: Cyrillic names, amounts to the last of their four
// places up to the largest one, dates and empty fields.
std::unique_ptr<Database> filledSource(const QTemporaryDir &dir)
{
    // Creates the empty database file in a Base folder of the temporary directory. The caller
    // keeps the directory alive for as long as the database is open.
    const QString folder = dir.filePath(QStringLiteral("Base"));
    DatabaseFile::createEmpty(folder);
    std::unique_ptr<Database> db = Database::openSqlite(DatabaseFile::pathIn(folder));
    Database &d = *db;
    Transaction filling(d);
    // An empty text value bound with the field's length, used for an empty field in each estimate.
    const QVariant noText = SqlValue::text(QString(), 255);
    // 40 estimates, each with 34 rows across six tables. The second field cycles through 1..7 and
    // the last but two through 1..6, so the values vary between rows.
    for (int id = 1; id <= 40; ++id) {
        d.exec(QStringLiteral("insert into BSmeta values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {id, id % 7 + 1, SqlValue::date(QDate(2009, 1, 1).addDays(id)), QStringLiteral("Дом № %1").arg(id),
                QStringLiteral("Отделка"), QStringLiteral("ООО «Ремонт»"), QStringLiteral("Иванов И. И."), noText,
                money("5.5"), money("0"), money("1234.5678"), 1 + id % 6, money("1"), money("18")});
        d.exec(QStringLiteral("insert into BContent values (?, 1, 0, ?, NULL, NULL, ?, 1, ?, ?, 1)"),
               {id, QStringLiteral("Смета"), money("922337203685477.5807"), money("1.0001"), money("1")});
        for (int line = 2; line <= 30; ++line)
            d.exec(QStringLiteral("insert into BContent values (?, ?, 1, ?, ?, ?, ?, 4, ?, ?, ?)"),
                   {id, line, QStringLiteral("Штукатурка стен %1").arg(line), QStringLiteral("м²"), money("0.0001"),
                    money("-12.3456"), money("1.15"), money("0.9999"), line});
        d.exec(QStringLiteral("insert into BKoef values (1, ?, 2, ?, ?)"), {id, QStringLiteral("Зимний"), money("1.15")});
        d.exec(QStringLiteral("insert into Oplata values (1, ?, ?, ?, ?)"),
               {SqlValue::date(QDate(2009, 3, 10)), id, money("100000.0001"), QStringLiteral("Аванс")});
        d.exec(QStringLiteral("insert into Rashod values (1, NULL, ?, ?, NULL)"), {id, money("-0.0001")});
    }
    // The tables outside the estimates each get a few rows: a catalog item, a template with its
    // line and its coefficient.
    d.exec(QStringLiteral("insert into Catalog values (4, 2, ?, ?, ?, 4)"),
           {QStringLiteral("Кладка кирпича"), QStringLiteral("м³"), money("3500.25")});
    d.exec(QStringLiteral("insert into Presets values (1, ?)"), {QStringLiteral("Ванная")});
    d.exec(QStringLiteral("insert into BPresets values (1, 1, 0, ?, NULL, NULL, 0, 1, 1, 1, 1)"), {QStringLiteral("Смета")});
    d.exec(QStringLiteral("insert into KPresets values (1, 1, 1, ?, ?)"), {QStringLiteral("Высота"), money("1.2")});
    // All rows are committed at once, so filling the source does not commit row by row.
    filling.commit();
    return db;
}

// Every row of a table in the program's own terms, ordered by its key: the same text for the same
// values on either store.
QStringList rowsOf(Database &db, const TableLayout &table)
{
    // Columns and key come from the program's table layout, not from what the store reports, so
    // both stores are read with the same statement and the same order.
    QStringList names;
    for (const Field &field : table.fields)
        names.append(field.name);
    QStringList rows;
    QSqlQuery query = db.exec(QStringLiteral("select %1 from %2 order by %3")
                                  .arg(names.join(u','), table.name, table.key.join(u',')));
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < table.fields.size(); ++i) {
            const QVariant value = query.value(i);
            switch (table.fields.at(i).type) {
            // Amounts go through Money and dates through ISO text, so the server's and the file's
            // different representations of the same value give the same string.
            case FieldType::Money: {
                const std::optional<Money> amount = SqlValue::toMoney(value);
                values.append(amount ? amount->toString() : QStringLiteral("NULL"));
                break;
            }
            case FieldType::Date: values.append(SqlValue::toDate(value).toString(Qt::ISODate)); break;
            // NULL is written as a word so that it differs from an empty string.
            default: values.append(value.isNull() ? QStringLiteral("NULL") : value.toString());
            }
        }
        rows.append(values.join(u'|'));
    }
    return rows;
}

Money sumOf(Database &db, const QString &sql)
{
    // A sum over no rows gives NULL, which becomes a default Money here.
    return SqlValue::toMoney(db.scalar(sql)).value_or(Money());
}

// Names of the tables and the rows of each: what a refused or failed copy must leave as it was.
QStringList snapshot(Database &db)
{
    QStringList lines;
    QSqlQuery names = db.exec(db.dialect().tableNamesQuery());
    QStringList tables;
    while (names.next())
        tables.append(names.value(0).toString());
    tables.sort();
    for (const QString &table : tables) {
        // A table unknown to the program, such as another program's table, shows only by name,
        // since no layout exists to read its rows with.
        const TableLayout *layout = Schema::table(table);
        lines.append(table);
        if (layout)
            lines.append(rowsOf(db, *layout));
    }
    return lines;
}

} // namespace

class TestServerTransfer : public QObject
{
    Q_OBJECT

private slots:
    void copiesEveryRowExactly_data()
    {
        QTest::addColumn<bool>("laidOut");
        QTest::newRow("database without tables") << false;
        QTest::newRow("laid out at a first start") << true;
    }

    void copiesEveryRowExactly()
    {
        QFETCH(bool, laidOut);
        QTemporaryDir dir;
        const std::unique_ptr<Database> source = filledSource(dir);
        const std::unique_ptr<Database> target = Database::openServer(TestServer::newSchema());
        if (laidOut)
            Schema::create(*target);

        qint64 lastDone = 0;
        qint64 lastTotal = -1;
        const Outcome outcome = ServerTransfer::copy(*source, *target, [&](qint64 done, qint64 total) {
            // Progress never goes back, and the last report must equal the last total.
            QVERIFY(done >= lastDone);
            lastDone = done;
            lastTotal = total;
        });
        QCOMPARE(outcome, Outcome::Copied);
        QCOMPARE(lastDone, lastTotal);
        // 34 rows for each of 40 estimates: the estimate, its root line, 29 lines, a coefficient,
        // a payment and an expense. Then come 4, 1, 1 and 1 rows of the other four tables.
        QCOMPARE(lastTotal, qint64(40 * 34 + 4 + 1 + 1 + 1));

        // The copy leaves a complete layout at the current version, both when the target had no
        // tables and when it was already laid out.
        QVERIFY(Schema::problem(*target).isEmpty());
        QCOMPARE(Schema::storedVersion(*target), Schema::Version);
        for (const TableLayout &table : Schema::tables())
            QCOMPARE(rowsOf(*target, table), rowsOf(*source, table));
        const QStringList sums = {QStringLiteral("select sum(Summa) from Oplata"),
                                  QStringLiteral("select sum(Summa) from Rashod"),
                                  QStringLiteral("select sum(Kol) from BContent")};
        for (const QString &sum : sums)
            QCOMPARE(sumOf(*target, sum), sumOf(*source, sum));
        // 29 lines in each of 40 estimates at -12.3456 each: 1160 × -12.3456 = -14320.896. An
        // amount rounded on the way would change this sum.
        QCOMPARE(sumOf(*target, QStringLiteral("select sum(Price) from BContent where Tip = 4")),
                 Money::parse(u"-14320.896").value());
        // The copy works on the server as on the file: the next key follows the copied ones.
        QCOMPARE(target->scalar(QStringLiteral("select max(Id) from BSmeta")).toInt(), 40);
    }

    void refusedTargetIsUnchanged_data()
    {
        QTest::addColumn<bool>("laidOut");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<Outcome>("outcome");
        // A target holding any estimate, template or catalog item beyond its fresh layout is
        // refused as holding data. A foreign table gives a separate outcome.
        QTest::newRow("an estimate") << true << QStringLiteral("insert into BSmeta (Id, Nn) values (?, ?)")
                                     << QVariantList{1, 1} << Outcome::TargetHoldsData;
        QTest::newRow("a template") << true << QStringLiteral("insert into Presets (Id, Name) values (?, ?)")
                                    << QVariantList{7, QStringLiteral("Кухня")} << Outcome::TargetHoldsData;
        QTest::newRow("a catalog item")
            << true << QStringLiteral("insert into Catalog (Id, ParentD, Name, Tip) values (?, ?, ?, ?)")
            << QVariantList{4, 2, QStringLiteral("Кладка"), 4} << Outcome::TargetHoldsData;
        QTest::newRow("another program's tables") << false << QStringLiteral("create table clients (id integer)")
                                                  << QVariantList{} << Outcome::TargetHoldsOtherTables;
    }

    void refusedTargetIsUnchanged()
    {
        QFETCH(bool, laidOut);
        QFETCH(QString, statement);
        QFETCH(QVariantList, values);
        QFETCH(Outcome, outcome);
        QTemporaryDir dir;
        const std::unique_ptr<Database> source = filledSource(dir);
        const std::unique_ptr<Database> target = Database::openServer(TestServer::newSchema());
        if (laidOut)
            Schema::create(*target);
        target->exec(statement, values);
        const QStringList before = snapshot(*target);

        // A refusal comes back as an outcome, not an exception, and the snapshot shows no table or
        // row was touched.
        QCOMPARE(ServerTransfer::copy(*source, *target), outcome);
        QCOMPARE(snapshot(*target), before);
    }

    void failureMidwayLeavesTargetAsItWas_data()
    {
        QTest::addColumn<bool>("laidOut");
        QTest::newRow("database without tables") << false;
        QTest::newRow("laid out at a first start") << true;
    }

    void failureMidwayLeavesTargetAsItWas()
    {
        QFETCH(bool, laidOut);
        QTemporaryDir dir;
        const std::unique_ptr<Database> source = filledSource(dir);
        // A damaged value in the last table copied: a number beyond the field's range.
        source->exec(QStringLiteral("update KPresets set IdRec = ?"), {qint64(99999999999)});
        const std::unique_ptr<Database> target = Database::openServer(TestServer::newSchema());
        if (laidOut)
            Schema::create(*target);
        const QStringList before = snapshot(*target);

        qint64 copied = 0;
        QVERIFY_THROWS_EXCEPTION(StoreError, ServerTransfer::copy(*source, *target, [&](qint64 done, qint64) {
            copied = done;
        }));
        // More than 1000 rows were reported as copied before the failure, so the rollback had real
        // rows to undo.
        QVERIFY(copied > 1000);  // it failed well into the copy
        QCOMPARE(snapshot(*target), before);
        // The failed copy leaves no transaction open on the target connection.
        QVERIFY(!target->inTransaction());
    }
};

QTEST_GUILESS_MAIN(TestServerTransfer)
#include "tst_servertransfer.moc"
