#include "journal/journal.h"
#include "storage/database.h"
#include "storage/databasefile.h"
#include "storage/keys.h"
#include "storage/rowcopy.h"
#include "storage/schema.h"
#include "storage/storeerror.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QDate>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    void emptyDatabaseHasNineTablesAndCatalogRoot()
    {
        TestDatabase t;
        QVERIFY(Schema::hasMainTables(t.db()));
        for (const QString &table : Schema::mainTables())
            QCOMPARE(t.count(table), table == u"Catalog" ? 3 : 0);
        QSqlQuery root = t.db().exec(QStringLiteral("select Id, ParentD, Name, Tip from Catalog order by Id"));
        QVERIFY(root.next());
        QCOMPARE(root.value(2).toString(), QStringLiteral("Все разделы"));
        QCOMPARE(root.value(1).toInt(), 0);
        QCOMPARE(root.value(3).toInt(), 1);
        QVERIFY(root.next());
        QCOMPARE(root.value(2).toString(), QStringLiteral("Работы"));
        QVERIFY(root.next());
        QCOMPARE(root.value(2).toString(), QStringLiteral("Материалы"));
        QCOMPARE(t.db().scalar(QStringLiteral("select Value from meta where Name = ?"), {QStringLiteral("schema_version")})
                     .toString(),
                 QString::number(Schema::Version));
        QCOMPARE(Schema::problem(t.db()), QString());
        if (!t.onServer())
            QVERIFY(DatabaseFile::isUsable(t.databaseDir()));
    }

    void fieldOrderOfTables()
    {
        TestDatabase t;
        const auto fields = [&t](const QString &table) {
            QStringList names;
            QSqlQuery q = t.db().exec(t.db().dialect().columnNamesQuery(), {table.toLower()});
            while (q.next())
                names.append(q.value(0).toString());
            // A server keeps unquoted names in lower case.
            return names.join(u',').toLower();
        };
        QCOMPARE(fields(QStringLiteral("BSmeta")),
                 QStringLiteral("Id,Nn,DateD,ObjectD,TipWork,Contractor,Customer,Brigade,Skidka,Premia,Rashod,Valuta,"
                                "ValutaCourse,NDS")
                     .toLower());
        QCOMPARE(fields(QStringLiteral("BContent")),
                 QStringLiteral("IdSmeta,Id,ParentD,Name,EdIzm,Kol,Price,Tip,Koef,KoefOut,IdOrder").toLower());
        QCOMPARE(fields(QStringLiteral("BPresets")), fields(QStringLiteral("BContent")));
        QCOMPARE(fields(QStringLiteral("BKoef")), QStringLiteral("Id,IdSmeta,IdRec,Name,Koef").toLower());
        QCOMPARE(fields(QStringLiteral("KPresets")), fields(QStringLiteral("BKoef")));
        QCOMPARE(fields(QStringLiteral("Catalog")), QStringLiteral("Id,ParentD,Name,EdIzm,Price,Tip").toLower());
        QCOMPARE(fields(QStringLiteral("Oplata")), QStringLiteral("Un,DateD,KodDoc,Summa,Prim").toLower());
        QCOMPARE(fields(QStringLiteral("Rashod")), fields(QStringLiteral("Oplata")));
        QCOMPARE(fields(QStringLiteral("Presets")), QStringLiteral("Id,Name").toLower());
    }

    void unusableFolders()
    {
        QTemporaryDir dir;
        QVERIFY(!DatabaseFile::isUsable(dir.path()));
        // A file of that name without the tables is no database of ours.
        QFile junk(DatabaseFile::pathIn(dir.path()));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a database");
        junk.close();
        QVERIFY(!DatabaseFile::isUsable(dir.path()));
        QVERIFY_THROWS_EXCEPTION(StoreError, Database::openSqlite(dir.filePath(QStringLiteral("none.db"))));
    }

    // Under a umask that takes even the owner's right to write, the owner keeps it: the program
    // could not open its own database otherwise.
    void newDatabaseKeepsItsOwnersRightToWrite()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Base"));
        QVERIFY(QDir().mkpath(folder));
        const mode_t maskBefore = ::umask(0277);
        DatabaseFile::createEmpty(folder);
        ::umask(maskBefore);
        struct stat database {};
        QCOMPARE(::stat(QFile::encodeName(DatabaseFile::pathIn(folder)).constData(), &database), 0);
        QCOMPARE(database.st_mode & 0777, mode_t(0600));
    }

    // A database another workstation holds is the right one, busy: said so, not taken for a
    // wrong folder.
    void busyDatabaseIsStillUsable()
    {
        TestDatabase t(TestDatabase::Store::File);
        std::unique_ptr<Database> other = t.connect();
        other->exec(QStringLiteral("begin exclusive"));
        try {
            DatabaseFile::isUsable(t.databaseDir(), 100);
            QFAIL("a busy database was judged");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::Busy);
        }
        other->exec(QStringLiteral("rollback"));
        QVERIFY(DatabaseFile::isUsable(t.databaseDir(), 100));
    }

    // A key once given out is never given again, not even after its row and every row above it
    // are deleted: a window elsewhere that still shows the deleted row would reach the new one.
    void keysAreNeverGivenAgain()
    {
        TestDatabase t;
        Database &db = t.db();
        QCOMPARE(Keys::nextEstimateId(db), 1);
        for (int id : {1, 2, 7})
            db.exec(QStringLiteral("insert into BSmeta (Id) values (?)"), {id});
        QCOMPARE(Keys::nextEstimateId(db), 8);
        db.exec(QStringLiteral("delete from BSmeta where Id >= 2"));
        QCOMPARE(Keys::nextEstimateId(db), 9);
        // Rows above the counter (a restored backup) are stepped over.
        db.exec(QStringLiteral("insert into BSmeta (Id) values (20)"));
        QCOMPARE(Keys::nextEstimateId(db), 21);

        // Keys of lines, coefficients, payments and expenses run for each estimate on its own.
        QCOMPARE(Keys::nextContentId(db, 5), 1);
        QCOMPARE(Keys::nextContentId(db, 6), 1);
        QCOMPARE(Keys::nextKoefIds(db, 5, 3), 1);  // three in a row: 1, 2, 3
        QCOMPARE(Keys::nextKoefIds(db, 5), 4);
        QCOMPARE(Keys::nextPaymentUn(db, 5), 1);
        QCOMPARE(Keys::nextPaymentUn(db, 5), 2);
        QCOMPARE(Keys::nextExpenseUn(db, 5), 1);
        QCOMPARE(Keys::nextPresetId(db), 1);
        QCOMPARE(Keys::nextCatalogIds(db), 4);  // after the root and its two sections

        // Keys past the largest an int holds are refused, and nothing is taken.
        db.exec(QStringLiteral("insert into Catalog (Id, ParentD, Name, Tip) values (2147483646, 1, 'x', 4)"));
        QVERIFY_THROWS_EXCEPTION(StoreError, Keys::nextCatalogIds(db, 2));
        QCOMPARE(Keys::nextCatalogIds(db), 2147483647);
        QVERIFY_THROWS_EXCEPTION(StoreError, Keys::nextCatalogIds(db));

        QCOMPARE(MaxUn(db, QStringLiteral("select -5 as MaxUn")), 1);
        QCOMPARE(MaxUn(db, QStringLiteral("select 0 as MaxUn")), 1);
    }

    void paymentKeysRestartForEveryEstimate()
    {
        TestDatabase t;
        const int a = t.addEstimate(QDate(2009, 3, 10), 1);
        const int b = t.addEstimate(QDate(2009, 3, 10), 2);
        t.addPayment(a, QDate(2009, 3, 11), QStringLiteral("100"));
        t.addPayment(a, QDate(2009, 3, 12), QStringLiteral("50"));
        t.addPayment(b, QDate(2009, 3, 12), QStringLiteral("70"));
        QCOMPARE(t.db().scalar(QStringLiteral("select max(Un) from Oplata where KodDoc = ?"), {a}).toInt(), 2);
        QCOMPARE(t.db().scalar(QStringLiteral("select Un from Oplata where KodDoc = ?"), {b}).toInt(), 1);
        QCOMPARE(Keys::nextExpenseUn(t.db(), a), 1);
    }

    void estimateNumberRunsOnAcrossDays_data()
    {
        QTest::addColumn<QList<QDate>>("dates");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("next");
        QTest::newRow("empty journal") << QList<QDate>{} << QList<int>{} << 1;
        QTest::newRow("latest date has 4 and 7")
            << QList<QDate>{QDate(2009, 3, 9), QDate(2009, 3, 10), QDate(2009, 3, 10)} << QList<int>{12, 4, 7} << 8;
        QTest::newRow("earlier day's larger number plays no part")
            << QList<QDate>{QDate(2009, 3, 9), QDate(2009, 3, 11)} << QList<int>{30, 2} << 3;
    }
    void estimateNumberRunsOnAcrossDays()
    {
        QFETCH(QList<QDate>, dates);
        QFETCH(QList<int>, numbers);
        QFETCH(int, next);
        TestDatabase t;
        for (int i = 0; i < dates.size(); ++i)
            t.addEstimate(dates.at(i), numbers.at(i));
        QCOMPARE(Keys::nextEstimateNumber(t.db()), next);
    }

    void transactionIsAllOrNothing()
    {
        TestDatabase t;
        Database &db = t.db();
        try {
            Transaction transaction(db);
            db.exec(QStringLiteral("insert into BSmeta (Id) values (1)"));
            db.exec(QStringLiteral("insert into BSmeta (Id) values (1)"));  // duplicate key
            transaction.commit();
            QFAIL("the duplicate key was accepted");
        } catch (const StoreError &error) {
            // The user reads what happened in Russian; the store's own words stay as a detail.
            // On a server another workstation may have taken the key: the command may run again.
            if (t.onServer())
                QCOMPARE(error.kind(), StoreError::Kind::KeyTaken);
            else
                QCOMPARE(error.message(), QStringLiteral("Ошибка базы данных: команда не выполнена, изменения отменены."));
            QVERIFY2(error.detail().contains(u"UNIQUE", Qt::CaseInsensitive), qPrintable(error.detail()));
        }
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 0);
        QVERIFY(!db.inTransaction());

        {
            Transaction outer(db);
            db.exec(QStringLiteral("insert into BSmeta (Id) values (1)"));
            {
                Transaction inner(db);  // joins the outer one
                db.exec(QStringLiteral("insert into BSmeta (Id) values (2)"));
                inner.commit();
            }
            outer.commit();
        }
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 2);

        // An inner part abandoned without commit spoils the whole command.
        {
            Transaction outer(db);
            db.exec(QStringLiteral("insert into BSmeta (Id) values (3)"));
            { Transaction inner(db); }
            QVERIFY_THROWS_EXCEPTION(StoreError, outer.commit());
        }
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 2);
    }

    void writingTransactionLocksOutOtherWorkstations()
    {
        SKIP_ON_SERVER("opens the database file itself; the server's turn to write is tested with the workstations");
        TestDatabase t;
        auto other = Database::openSqlite(DatabaseFile::pathIn(t.databaseDir()));
        other->exec(QStringLiteral("PRAGMA busy_timeout = 0"));
        Transaction transaction(t.db());
        // The other workstation cannot start writing (and so cannot read the same largest key
        // for a new row) until this command ends.
        try {
            Transaction refused(*other);
            QFAIL("the other workstation was let in");
        } catch (const StoreError &error) {
            // Said in Russian with what to do; SQLite's own words stay as the detail.
            QCOMPARE(error.kind(), StoreError::Kind::Busy);
            QCOMPARE(error.message(), QStringLiteral("База данных занята другим рабочим местом. Повторите действие."));
            QVERIFY2(error.detail().contains(u"locked"), qPrintable(error.detail()));
        }
        transaction.commit();
        Transaction later(*other);
        later.commit();
    }

    // The database file renamed or moved away while the program runs: a write says so, and does
    // not send the user to look for missing rights.
    void fileMovedAwayIsNotAMatterOfRights()
    {
        SKIP_ON_SERVER("moves the database file");
        TestDatabase t;
        const QString path = DatabaseFile::pathIn(t.databaseDir());
        QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
        try {
            Transaction transaction(t.db());
            t.db().exec(QStringLiteral("insert into BSmeta (Id) values (99)"));
            transaction.commit();
            QFAIL("written to a file that is gone");
        } catch (const StoreError &error) {
            QVERIFY2(error.message().startsWith(u"Файл базы данных переименован, перемещен или удален"),
                     qPrintable(error.message()));
        }
        QVERIFY(QFile::rename(path + QStringLiteral(".moved"), path));
    }

    void valuesAreBoundNotSpliced()
    {
        TestDatabase t;
        const QString tricky = QStringLiteral("ООО \"Рога\"'); delete from BSmeta; --");
        t.db().exec(QStringLiteral("insert into BSmeta (Id, Customer) values (?, ?)"), {1, SqlValue::text(tricky, 255)});
        QCOMPARE(t.db().scalar(QStringLiteral("select Customer from BSmeta where Id = 1")).toString(), tricky);
    }

    void storedValues_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("ten-thousandth") << QStringLiteral("0.0001");
        QTest::newRow("large with four places") << QStringLiteral("123456789.1234");
        QTest::newRow("negative") << QStringLiteral("-5.5");
        QTest::newRow("whole") << QStringLiteral("1000");
        QTest::newRow("binary-unfriendly") << QStringLiteral("0.3");
    }
    void storedValues()
    {
        QFETCH(QString, amount);
        TestDatabase t;
        const Money value = *Money::parse(amount);
        t.db().exec(QStringLiteral("insert into Oplata (Un, KodDoc, Summa, DateD) values (1, 1, ?, ?)"),
                    {SqlValue::money(value), SqlValue::date(QDate(2009, 3, 11))});
        QSqlQuery q = t.db().exec(QStringLiteral("select Summa, DateD, Prim from Oplata"));
        QVERIFY(q.next());
        QCOMPARE(SqlValue::toMoney(q.value(0)), std::optional<Money>(value));
        QCOMPARE(SqlValue::toDate(q.value(1)), QDate(2009, 3, 11));
        QVERIFY(q.value(2).isNull());
        // Kept exactly: a count of ten-thousandths, never a binary fraction.
        if (!t.onServer())
            QCOMPARE(t.db().scalar(QStringLiteral("select typeof(Summa) from Oplata")).toString(), QStringLiteral("integer"));
    }

    // 100,000 payments of 0.0001 to 0.9999 over three estimates: the journal's sums are exact.
    void journalSumsAreExact()
    {
        TestDatabase t;
        for (int i = 0; i < 3; ++i)
            t.addEstimate(QDate(2009, 3, 10), i + 1);
        qint64 expected[3] = {0, 0, 0};
        {
            Transaction transaction(t.db());
            for (int i = 0; i < 100000; ++i) {
                const Money amount = Money::fromUnits(i % 9999 + 1);
                expected[i % 3] += amount.units();
                t.db().exec(QStringLiteral("insert into Oplata (Un, DateD, KodDoc, Summa) values (?, ?, ?, ?)"),
                            {i / 3 + 1, SqlValue::date(QDate(2009, 3, 11)), i % 3 + 1, SqlValue::money(amount)});
            }
            transaction.commit();
        }
        const QList<JournalRow> rows = Journal::load(t.db());
        QCOMPARE(rows.size(), 3);
        for (const JournalRow &row : rows)
            QCOMPARE(row.oplata, std::optional<Money>(Money::fromUnits(expected[row.header.id - 1])));
    }

    // A database of the first layout kept its amounts in NUMERIC fields (binary floating point in
    // SQLite): opening it for work converts every amount to its exact value, in one transaction,
    // and raises the version.
    void olderLayoutIsMigratedOnOpen()
    {
        QTemporaryDir dir;
        {
            auto db = Database::openSqlite(DatabaseFile::pathIn(dir.path()), Database::Access::ReadWrite, true);
            for (const TableLayout &table : Schema::tables()) {
                QStringList fields;
                for (const Field &field : table.fields)
                    fields.append(field.name
                                  + (field.type == FieldType::Money ? QStringLiteral(" NUMERIC(19,4)") : QStringLiteral(" INTEGER")));
                db->exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, fields.join(u',')));
            }
            db->exec(QStringLiteral("CREATE TABLE meta (Name VARCHAR(50) NOT NULL, Value VARCHAR(255), PRIMARY KEY (Name))"));
            db->exec(QStringLiteral("insert into meta values ('schema_version', '1')"));
            db->exec(QStringLiteral("insert into Oplata (Un, KodDoc, Summa) values (1, 1, '18650.64'), (2, 1, '0.0001'), "
                                    "(3, 1, NULL), (4, 1, '-123456789.1234'), (5, 1, '899999999991000')"));
            db->exec(QStringLiteral("insert into BContent (IdSmeta, Id, Price, Koef) values (1, 1, '361.2', '1.265')"));
            QCOMPARE(db->scalar(QStringLiteral("select typeof(Summa) from Oplata where Un = 1")).toString(),
                     QStringLiteral("real"));
        }
        DatabaseFile::Opened opened = DatabaseFile::open(dir.path());
        QCOMPARE(int(opened.status), int(DatabaseFile::Opened::Status::Ready));
        Database &db = *opened.db;
        QCOMPARE(Schema::storedVersion(db), Schema::Version);
        QSqlQuery q = db.exec(QStringLiteral("select Summa, typeof(Summa) from Oplata order by Un"));
        // A whole amount beyond a double's exact range stays whole.
        const QList<std::optional<Money>> expected = {Money::parse(u"18650.64"), Money::parse(u"0.0001"), std::nullopt,
                                                      Money::parse(u"-123456789.1234"), Money::parse(u"899999999991000")};
        for (const std::optional<Money> &amount : expected) {
            QVERIFY(q.next());
            QCOMPARE(SqlValue::toMoney(q.value(0)), amount);
            QCOMPARE(q.value(1).toString(), amount ? QStringLiteral("integer") : QStringLiteral("null"));
        }
        QCOMPARE(SqlValue::toMoney(db.scalar(QStringLiteral("select Koef from BContent"))), Money::parse(u"1.265"));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index'")).toInt() >= 7, true);
        QVERIFY(Schema::problem(db).isEmpty());
        // The key counters are there too, and hold the keys of the rows already stored.
        db.exec(QStringLiteral("delete from Oplata where Un = 5"));
        QCOMPARE(Keys::nextPaymentUn(db, 1), 6);
    }

    // A stored value that is not an amount, or lies beyond the range, is an error: never another
    // amount, never empty.
    void unreadableStoredValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("text beyond the range") << QVariant(QStringLiteral("99999999999999999999"));
        QTest::newRow("not a number") << QVariant(QStringLiteral("двадцать"));
        QTest::newRow("floating point beyond the range") << QVariant(1e300);
    }
    void unreadableStoredValues()
    {
        QFETCH(QVariant, stored);
        QVERIFY_THROWS_EXCEPTION(StoreError, SqlValue::toMoney(stored));
        QVERIFY_THROWS_EXCEPTION(StoreError, SqlValue::toInteger(QVariant(qlonglong(1) << 40)));
        QCOMPARE(SqlValue::toMoney(QVariant(qlonglong(INT64_MAX))), std::optional<Money>(Money::fromUnits(INT64_MAX)));
    }

    // A page of the file that cannot be read, met halfway through the rows of a query, fails the
    // command: the journal is not shown short and a copy of the table (to the server, into a
    // backup) is not taken as whole.
    void rowsThatCannotBeReadAreAnError_data()
    {
        QTest::addColumn<QString>("damaged");  // the table or index whose page is spoilt
        QTest::addColumn<bool>("copy");
        QTest::newRow("journal") << QStringLiteral("BContent_Totals") << false;
        QTest::newRow("copy of a table") << QStringLiteral("BContent") << true;
    }
    void rowsThatCannotBeReadAreAnError()
    {
        QFETCH(QString, damaged);
        QFETCH(bool, copy);
        TestDatabase t(TestDatabase::Store::File);
        {
            Transaction filling(t.db());
            for (int smeta = 1; smeta <= 3000; ++smeta)
                t.setRootTotal(smeta, QStringLiteral("123456.78"));
            filling.commit();
        }
        const QList<int> leaves = [&] {
            QList<int> pages;
            QSqlQuery query = t.db().exec(
                QStringLiteral("select pageno from dbstat where name = ? and pagetype = 'leaf' order by pageno"), {damaged});
            while (t.db().next(query))
                pages.append(query.value(0).toInt());
            return pages;
        }();
        QVERIFY(leaves.size() > 4);
        const qint64 pageSize = t.db().scalar(QStringLiteral("pragma page_size")).toLongLong();
        QFile file(t.db().filePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek((leaves.at(leaves.size() / 2) - 1) * pageSize));
        QCOMPARE(file.write(QByteArray(pageSize, char(0xff))), pageSize);
        file.close();

        const std::unique_ptr<Database> reader = t.connect();  // reads the file afresh
        try {
            if (copy) {
                const std::unique_ptr<Database> target =
                    Database::openSqlite(t.programDir() + QStringLiteral("/copy.db"), Database::Access::ReadWrite, true);
                target->exec(Schema::createStatement(Dialect::sqlite(), *Schema::table(QStringLiteral("BContent"))));
                RowCopy::copyTable(*reader, *target, *Schema::table(QStringLiteral("BContent")));
            } else {
                Journal::load(*reader);
            }
            QFAIL("rows that could not be read were taken as the end of the table");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::Damaged);
        }
    }

    void textIsCutToItsFieldAndEmptyIsNull()
    {
        QCOMPARE(SqlValue::text(QString(300, u'я'), 255).toString().size(), 255);
        // A character of two UTF-16 units across the width goes whole, not in half.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x8F\xA0");
        QCOMPARE(SqlValue::text(QString(254, u'я') + emoji, 255).toString(), QString(254, u'я'));
        QCOMPARE(SqlValue::text(QString(253, u'я') + emoji, 255).toString(), QString(253, u'я') + emoji);
        // A box that cut the character in half already.
        QCOMPARE(SqlValue::text(QStringLiteral("дом") + emoji.front(), 255).toString(), QStringLiteral("дом"));
        QVERIFY(SqlValue::text(QString(), 255).isNull());
        QVERIFY(SqlValue::money(std::nullopt).isNull());
        QVERIFY(SqlValue::date(QDate()).isNull());
    }
};

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
