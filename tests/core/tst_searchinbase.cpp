// The search across estimates on a real database: which estimates hold a line of a name, each
// once, in the journal's order with its total after discount, and where the editor opens.
#include "catalog/searchinbase.h"
#include "journal/journal.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QTest>

namespace {

void addLine(Database &db, int smeta, int id, const QString &name, int tip = 4)
{
    db.exec(QStringLiteral("insert into BContent (IdSmeta, Id, ParentD, Name, Kol, Price, Tip, Koef, KoefOut, IdOrder) "
                           "values (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)"),
            {smeta, id, SqlValue::text(name, 255), SqlValue::money(Money::fromInt(1)),
             SqlValue::money(Money::fromInt(10)), tip, SqlValue::money(Money::fromInt(1)),
             SqlValue::money(Money::fromInt(1)), id});
}

QList<int> ids(const QList<JournalRow> &rows)
{
    QList<int> list;
    for (const JournalRow &row : rows)
        list.append(row.header.id);
    return list;
}

} // namespace

class TestSearchInBase : public QObject
{
    Q_OBJECT

private slots:
    void estimatesHoldingAName()
    {
        TestDatabase t;
        Database &db = t.db();
        const int later = t.addEstimate(QDate(2009, 3, 12), 1, QStringLiteral("Петров"));
        const int earlier = t.addEstimate(QDate(2009, 3, 10), 4, QStringLiteral("Иванов"));
        const int without = t.addEstimate(QDate(2009, 3, 11), 2);
        for (const int smeta : {later, earlier, without})
            t.setRootTotal(smeta, QStringLiteral("1000"));
        db.exec(QStringLiteral("update BSmeta set Skidka = ? where Id = ?"), {SqlValue::money(Money::fromInt(10)), earlier});
        // Three lines of the name in two estimates; a section of the name counts as well.
        addLine(db, later, 5, QStringLiteral("Штукатурка"));
        addLine(db, earlier, 7, QStringLiteral("Штукатурка"));
        addLine(db, earlier, 3, QStringLiteral("Штукатурка"), 3);
        addLine(db, without, 2, QStringLiteral("штукатурка"));

        const QList<JournalRow> rows = Journal::loadHolding(db, QStringLiteral("Штукатурка"));
        QCOMPARE(ids(rows), QList<int>({earlier, later}));  // each once, by date and number
        QCOMPARE(rows.first().sumSmeta, Money::fromInt(900));
        QCOMPARE(rows.last().sumSmeta, Money::fromInt(1000));
        QVERIFY(Journal::loadHolding(db, QStringLiteral("Покраска")).isEmpty());

        // The editor opens at the line of the smaller key.
        QCOMPARE(SearchInBase::firstLine(db, earlier, QStringLiteral("Штукатурка")), 3);
        QCOMPARE(SearchInBase::firstLine(db, later, QStringLiteral("Штукатурка")), 5);
        QCOMPARE(SearchInBase::firstLine(db, without, QStringLiteral("Штукатурка")), 0);
    }

    void namesAreValuesNotStatementText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("double quotes") << QStringLiteral("Плитка \"Керама\" 20х30");
        QTest::newRow("single quote") << QStringLiteral("Д'Артаньян");
        QTest::newRow("statement") << QStringLiteral("\") or (1 = 1) or (\"");
    }
    void namesAreValuesNotStatementText()
    {
        QFETCH(QString, name);
        TestDatabase t;
        Database &db = t.db();
        const int holding = t.addEstimate(QDate(2009, 3, 10), 1);
        const int other = t.addEstimate(QDate(2009, 3, 11), 2);
        addLine(db, holding, 4, name);
        addLine(db, other, 2, QStringLiteral("Прочее"));
        QCOMPARE(ids(Journal::loadHolding(db, name)), QList<int>({holding}));
        QCOMPARE(SearchInBase::firstLine(db, holding, name), 4);
    }

    void theRootLineIsNotALineOfTheName()
    {
        // Every estimate's root is "Смета"; a line named so lists only the estimates holding it.
        TestDatabase t;
        Database &db = t.db();
        const int first = t.addEstimate(QDate(2009, 3, 10), 1);
        const int second = t.addEstimate(QDate(2009, 3, 11), 2);
        t.setRootTotal(first, QStringLiteral("1"));
        t.setRootTotal(second, QStringLiteral("1"));
        addLine(db, second, 6, QStringLiteral("Смета"));
        QCOMPARE(ids(Journal::loadHolding(db, QStringLiteral("Смета"))), QList<int>({second}));
        QCOMPARE(SearchInBase::firstLine(db, second, QStringLiteral("Смета")), 6);
    }
};

QTEST_GUILESS_MAIN(TestSearchInBase)
#include "tst_searchinbase.moc"
