/*
 * Checks PickList, which gathers distinct names for selection lists from the database. Each test
 * fills a fresh TestDatabase with header, content, catalog or coefficient rows, calls
 * PickList::load for one kind and compares the names in the order returned. The last pair drives
 * PickList::matches through a table of name, typed text and prefix mode.
 */
#include "catalog/picklist.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QTest>

namespace {

// Keeps the entries' order, so a comparison checks both the set of names and their sorting.
QStringList namesOf(const QList<PickList::Entry> &entries)
{
    QStringList names;
    for (const PickList::Entry &e : entries)
        names.append(e.name);
    return names;
}

// Every line is put under parent 1 of the given estimate; the unit defaults to a null string, so a
// line added without one gives no unit.
void addLine(Database &db, int estimate, int id, int tip, const QString &name, const QString &unit = QString())
{
    db.exec(QStringLiteral("insert into BContent (IdSmeta, Id, ParentD, Name, EdIzm, Tip) values (?, ?, 1, ?, ?, ?)"),
            {estimate, id, SqlValue::text(name, 255), SqlValue::text(unit, 30), tip});
}

} // namespace

class TestPickList : public QObject
{
    Q_OBJECT

private slots:
    // Each kind listed gets its own row, so a failure names the kind that offered something from
    // an empty database.
    void emptyDatabaseOffersNothing_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind : {1, 2, 3, 4, 7, 9, 10})
            QTest::addRow("kind %d", kind) << kind;
    }
    void emptyDatabaseOffersNothing()
    {
        QFETCH(int, kind);
        TestDatabase t;
        QVERIFY(PickList::load(t.db(), kind).isEmpty());
    }

    // Expects duplicates collapsed to one entry, a missing customer skipped and case ignored in
    // sorting, so lower-case "арбузов" comes before "Борисов".
    void headerValuesEachOnceInRussianOrder()
    {
        TestDatabase t;
        t.addEstimate(QDate(2009, 3, 1), 1, QStringLiteral("Яковлев"));
        t.addEstimate(QDate(2009, 3, 1), 2, QStringLiteral("арбузов"));
        t.addEstimate(QDate(2009, 3, 1), 3, QStringLiteral("Борисов"));
        t.addEstimate(QDate(2009, 3, 1), 4, QStringLiteral("Борисов"));
        t.addEstimate(QDate(2009, 3, 1), 5);  // no customer: not offered
        QCOMPARE(namesOf(PickList::load(t.db(), PickList::Customers)),
                 QStringList({QStringLiteral("арбузов"), QStringLiteral("Борисов"), QStringLiteral("Яковлев")}));
        QCOMPARE(PickList::caption(PickList::Customers), QStringLiteral("Поиск/ Заказчики"));
        QCOMPARE(PickList::caption(PickList::LineNames), QStringLiteral("Поиск в сметах"));
    }

    // Expects units from content and catalog rows merged without repeats ("м2" appears twice but
    // is offered once). Sections also include "Материалы" and "Работы", though no inserted row
    // carries them. LineNames takes names only from BContent, so the catalog's "Грунтовка" is
    // absent.
    void unitsAndSectionsFromEstimatesAndCatalog()
    {
        TestDatabase t;
        addLine(t.db(), 1, 2, 3, QStringLiteral("Стены"));
        addLine(t.db(), 1, 3, 4, QStringLiteral("Штукатурка"), QStringLiteral("м2"));
        addLine(t.db(), 1, 4, 4, QStringLiteral("Шпаклевка"), QStringLiteral("кг"));
        t.db().exec(QStringLiteral("insert into Catalog (Id, ParentD, Name, EdIzm, Tip) values (4, 2, ?, ?, 4)"),
                    {QStringLiteral("Грунтовка"), QStringLiteral("м2")});
        t.db().exec(QStringLiteral("insert into Catalog (Id, ParentD, Name, Tip) values (5, 2, ?, 3)"),
                    {QStringLiteral("Стены")});
        QCOMPARE(namesOf(PickList::load(t.db(), PickList::Units)),
                 QStringList({QStringLiteral("кг"), QStringLiteral("м2")}));
        QCOMPARE(namesOf(PickList::load(t.db(), PickList::Sections)),
                 QStringList({QStringLiteral("Материалы"), QStringLiteral("Работы"), QStringLiteral("Стены")}));
        QCOMPARE(namesOf(PickList::load(t.db(), PickList::LineNames)),
                 QStringList({QStringLiteral("Стены"), QStringLiteral("Шпаклевка"), QStringLiteral("Штукатурка")}));
    }

    // Two rows named "Зимнее удорожание" with 1.1 and 1.25 give one entry that keeps 1.25. After
    // sorting it is entry 1, behind "Высота".
    void coefficientNamesWithTheirLargestValue()
    {
        TestDatabase t;
        const QString insert = QStringLiteral("insert into BKoef (Id, IdSmeta, IdRec, Name, Koef) values (?, ?, 1, ?, ?)");
        t.db().exec(insert, {1, 1, QStringLiteral("Зимнее удорожание"), QStringLiteral("1.1")});
        t.db().exec(insert, {2, 1, QStringLiteral("Зимнее удорожание"), QStringLiteral("1.25")});
        t.db().exec(insert, {1, 2, QStringLiteral("Высота"), QStringLiteral("1.15")});
        const QList<PickList::Entry> entries = PickList::load(t.db(), PickList::Coefficients);
        QCOMPARE(namesOf(entries), QStringList({QStringLiteral("Высота"), QStringLiteral("Зимнее удорожание")}));
        QCOMPARE(entries.at(1).koef, Money::parse(u"1.25"));
    }

    void matching_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<bool>("passes");
        // Prefix mode ignores letter case, so "шту" matches the start of "Штукатурка".
        QTest::newRow("prefix in other case") << QStringLiteral("Штукатурка стен") << QStringLiteral("шту") << true << true;
        QTest::newRow("prefix misses inner text") << QStringLiteral("Штукатурка стен") << QStringLiteral("стен") << true
                                                  << false;
        QTest::newRow("anywhere finds inner text") << QStringLiteral("Штукатурка СТЕН") << QStringLiteral("стен")
                                                   << false << true;
        // An empty text passes even an empty name, while any text fails on an empty name.
        QTest::newRow("empty text passes all") << QString() << QString() << true << true;
        QTest::newRow("empty name with text") << QString() << QStringLiteral("а") << false << false;
        // Latin letters, digits and the hyphen are compared case-insensitively too: "cd-6" is
        // found inside "CD-60".
        QTest::newRow("latin and digits") << QStringLiteral("Профиль CD-60") << QStringLiteral("cd-6") << false << true;
    }
    void matching()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, prefix);
        QFETCH(bool, passes);
        QCOMPARE(PickList::matches(name, text, prefix), passes);
    }
};

QTEST_GUILESS_MAIN(TestPickList)
#include "tst_picklist.moc"
