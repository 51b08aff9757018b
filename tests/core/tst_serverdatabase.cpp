/*
 * Tests how ServerDatabase opens a schema on a PostgreSQL server. An empty schema is laid out
 * once, and a foreign, partial or newer layout is refused without change. An older layout is
 * brought up to date, a password is asked for at most once, a lost session is reopened, and a
 * server out of reach counts as Missing. Each test starts from a new schema from
 * TestServer::newSchema. The helpers open a connection of their own for each call, so their reads
 * and changes never share the connection under test.
 */
#include "storage/database.h"
#include "storage/keys.h"
#include "storage/rowcopy.h"
#include "storage/schema.h"
#include "storage/serverdatabase.h"
#include "storage/storeerror.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QTest>

namespace {

using Status = DatabaseFile::Opened::Status;

// Sorted so that two listings taken before and after an open can be compared as lists, whatever
// order the server returns the names in.
QStringList tablesOf(const ServerLocation &location)
{
    const std::unique_ptr<Database> db = Database::openServer(location);
    QStringList names;
    QSqlQuery query = db->exec(db->dialect().tableNamesQuery());
    while (query.next())
        names.append(query.value(0).toString());
    names.sort();
    return names;
}

// The connection lives only for this one statement and is closed when the temporary pointer is
// destroyed, so the setup is already done when ServerDatabase::open runs.
void runOn(const ServerLocation &location, const QString &statement, const QVariantList &values = {})
{
    Database::openServer(location)->exec(statement, values);
}

} // namespace

class TestServerDatabase : public QObject
{
    Q_OBJECT

private slots:
    void emptyDatabaseIsLaidOutOnce()
    {
        ServerLocation location = TestServer::newSchema();
        int asked = 0;
        // Counts how often the password is asked for; an empty answer means no password was
        // entered.
        const auto prompt = [&asked](const ServerLocation &) {
            ++asked;
            return QString();
        };
        DatabaseFile::Opened first = ServerDatabase::open(location, prompt);
        QCOMPARE(first.status, Status::Ready);
        QCOMPARE(asked, 0);  // the server asked for no password
        QVERIFY(Schema::problem(*first.db).isEmpty());
        // The first open lays out the tables and fills the catalog, whose row 1 holds the root
        // section name.
        QCOMPARE(first.db->scalar(QStringLiteral("select Name from Catalog where Id = ?"), {1}).toString(),
                 QStringLiteral("Все разделы"));
        QCOMPARE(first.db->scalar(QStringLiteral("select count(*) from Catalog")).toInt(), 3);
        first.db->exec(QStringLiteral("insert into Presets (Id, Name) values (?, ?)"), {1, QStringLiteral("Кухня")});
        // Closes the first connection before opening again, so the second open meets the layout as
        // stored and not as one session holds it.
        first.db.reset();

        DatabaseFile::Opened again = ServerDatabase::open(location);
        QCOMPARE(again.status, Status::Ready);
        // The preset written after the first open is still there, so the second open did not lay
        // out the tables again.
        QCOMPARE(again.db->scalar(QStringLiteral("select count(*) from Presets")).toInt(), 1);
        QCOMPARE(again.db->scalar(QStringLiteral("select count(*) from Catalog")).toInt(), 3);
    }

    void databaseRefused_data()
    {
        QTest::addColumn<bool>("laidOut");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("problem");
        // Each row sets up a schema the program must refuse, together with a fragment that the
        // refusal text must contain.
        QTest::newRow("tables of another program")
            << false << QStringLiteral("create table clients (id integer, name text)") << QVariantList{}
            << QStringLiteral("таблицы других программ");
        QTest::newRow("some of the program's tables")
            << false << QStringLiteral("create table BSmeta (Id integer)") << QVariantList{}
            << QStringLiteral("нет таблицы meta");
        QTest::newRow("a field missing")
            << true << QStringLiteral("alter table Oplata drop column Prim") << QVariantList{}
            << QStringLiteral("В таблице Oplata базы данных нет поля Prim");
        QTest::newRow("a newer layout")
            << true << QStringLiteral("update meta set Value = ? where Name = ?")
            << QVariantList{QStringLiteral("99"), QStringLiteral("schema_version")}
            << QStringLiteral("более новой версией");
    }

    void databaseRefused()
    {
        QFETCH(bool, laidOut);
        QFETCH(QString, statement);
        QFETCH(QVariantList, values);
        QFETCH(QString, problem);
        ServerLocation location = TestServer::newSchema();
        // The last two rows need the program's full layout first, so that the statement breaks one
        // field or the stored version.
        if (laidOut)
            Schema::create(*Database::openServer(location));
        runOn(location, statement, values);
        const QStringList before = tablesOf(location);

        const DatabaseFile::Opened opened = ServerDatabase::open(location);
        QCOMPARE(opened.status, Status::Unusable);
        QVERIFY2(opened.problem.contains(problem), qPrintable(opened.problem));
        QVERIFY(!opened.db);
        // A refused open must create nothing: the table list read on a fresh connection equals the
        // one taken before.
        QCOMPARE(tablesOf(location), before);  // nothing added to a database that is not ours
    }

    void olderLayoutIsBroughtUpToDate()
    {
        ServerLocation location = TestServer::newSchema();
        // Lays out the current tables, then turns them back into the version 2 layout by dropping
        // the key counters and storing the old version number.
        Schema::create(*Database::openServer(location));
        // The layout of version 2: no key counters yet.
        runOn(location, QStringLiteral("drop table KeyCounter"));
        runOn(location, QStringLiteral("update meta set Value = ? where Name = ?"),
              {QStringLiteral("2"), QStringLiteral("schema_version")});

        const DatabaseFile::Opened opened = ServerDatabase::open(location);
        QCOMPARE(opened.status, Status::Ready);
        QCOMPARE(Schema::storedVersion(*opened.db), Schema::Version);
        // The upgrade recreated the key counters, so the first preset key is 1.
        QCOMPARE(Keys::nextPresetId(*opened.db), 1);
    }

    void passwordAskedOnceWhenTheServerWantsOne_data()
    {
        QTest::addColumn<QString>("answer");  // "*": the right password
        QTest::addColumn<QString>("refusal");  // empty: connected
        // The data rows are the right password (marked by "*"), no answer, and a wrong password.
        // The refusal fragment is empty only when the connection must succeed.
        QTest::newRow("the right password") << QStringLiteral("*") << QString();
        QTest::newRow("no answer") << QString() << QStringLiteral("требует пароль, а он не введён");
        QTest::newRow("a wrong password") << QStringLiteral("неверный") << QStringLiteral("password");
    }

    void passwordAskedOnceWhenTheServerWantsOne()
    {
        QFETCH(QString, answer);
        QFETCH(QString, refusal);
        QString password;
        ServerLocation location = TestServer::passwordUser(password);
        // With no prompt there is no one to give the password, so connecting to a user that needs
        // one throws.
        QVERIFY_THROWS_EXCEPTION(StoreError, ServerDatabase::connect(location));  // and no one to ask

        int asked = 0;
        const auto prompt = [&](const ServerLocation &about) {
            ++asked;
            // Only a question about the password user gets an answer; any other user is given an
            // empty string.
            if (about.user != TestServer::PasswordUser)
                return QString();
            return answer == QStringLiteral("*") ? password : answer;
        };
        try {
            const std::unique_ptr<Database> db = ServerDatabase::connect(location, prompt);
            QVERIFY2(refusal.isEmpty(), "connected with a wrong password");
            QCOMPARE(db->scalar(QStringLiteral("select current_user")).toString(), TestServer::PasswordUser);
            // A successful connect writes the password that worked into the location passed in.
            QCOMPARE(location.password, password);
            // What worked is kept for the rest of the run: no second question.
            ServerDatabase::connect(location, prompt);
        } catch (const StoreError &error) {
            QVERIFY2(!refusal.isEmpty(), qPrintable(error.fullText()));
            QCOMPARE(error.kind(), StoreError::Kind::Unreachable);
            QVERIFY2(error.fullText().contains(refusal), qPrintable(error.fullText()));
            // After a refusal, no password is left in the location, so a wrong one is not kept.
            QVERIFY(location.password.isEmpty());
        }
        // One question in each case: after success, the second connect reuses the stored password,
        // and after a refusal the prompt was not asked again.
        QCOMPARE(asked, 1);
    }

    // The server restarted or an administrator ended the session: the statement that met it fails,
    // and the next one runs on a new connection with the session's settings (the schema, the wait
    // for a lock) made again, without restarting the program. So also when the statement was one
    // of a bulk insert, prepared once for many rows (the table copy, the catalog import, the
    // restore).
    void lostConnectionIsOpenedAgain_data()
    {
        QTest::addColumn<bool>("bulkInsert");
        QTest::newRow("a read with values") << false;
        QTest::newRow("a bulk insert") << true;
    }

    void lostConnectionIsOpenedAgain()
    {
        QFETCH(bool, bulkInsert);
        ServerLocation location = TestServer::newSchema();
        DatabaseFile::Opened opened = ServerDatabase::open(location);
        QCOMPARE(opened.status, Status::Ready);
        Database &db = *opened.db;
        db.exec(QStringLiteral("insert into Presets (Id, Name) values (?, ?)"), {1, QStringLiteral("Кухня")});
        // The server's process id for this session, used both to end it from another connection
        // and to tell a new session from the old one.
        const int session = db.scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        // Waits up to 10 s for the session to end.
        runOn(location, QStringLiteral("select pg_terminate_backend(?, 10000)"), {session});

        // Named as a server out of reach, also when the library gives no code (a statement with values).
        try {
            // The bulk case copies a table from a file database into the server. Its prepared
            // insert meets the ended session partway, which tests that path apart from a single
            // read with a bound value.
            if (bulkInsert) {
                TestDatabase source(TestDatabase::Store::File);
                source.db().exec(QStringLiteral("insert into Presets (Id, Name) values (?, ?)"), {7, QStringLiteral("Спальня")});
                RowCopy::copyTable(source.db(), db, *Schema::table(QStringLiteral("Presets")));
            } else {
                db.scalar(QStringLiteral("select count(*) from Presets where Id > ?"), {0});
            }
            QFAIL("a statement ran on a closed connection");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::Unreachable);
            QVERIFY2(error.message().startsWith(u"Нет связи с сервером базы данных."), qPrintable(error.message()));
        }
        // Only the row inserted before the loss is there. The copied row 7 is absent, and the read
        // itself runs on a new connection.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from Presets")).toInt(), 1);
        QVERIFY(db.scalar(QStringLiteral("select pg_backend_pid()")).toInt() != session);
        // The reconnect set the session's lock wait again, so a lost session does not leave the
        // default behind.
        QCOMPARE(db.scalar(QStringLiteral("show lock_timeout")).toString(), QStringLiteral("10s"));
        // A transaction also works on the new connection.
        Transaction writing(db);
        db.exec(QStringLiteral("insert into Presets (Id, Name) values (?, ?)"), {2, QStringLiteral("Ванная")});
        writing.commit();
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from Presets")).toInt(), 2);
    }

    // Port 1 on the loopback address, where no server listens.
    void unreachableServerIsLikeAMissingFolder()
    {
        // Nothing listens on this loopback port.
        ServerLocation location{QStringLiteral("127.0.0.1"), 1, QStringLiteral("korvena"), QStringLiteral("postgres"),
                                QString(), QString()};
        const DatabaseFile::Opened opened = ServerDatabase::open(location);
        // An unreachable server is reported as Missing, as a missing folder is, not as Unusable.
        // The problem names the location, and the detail keeps the driver's text.
        QCOMPARE(opened.status, Status::Missing);
        QVERIFY(!opened.db);
        QVERIFY2(opened.problem.contains(location.describe()), qPrintable(opened.problem));
        QVERIFY(!opened.detail.isEmpty());  // the driver's reason, for the message
    }
};

QTEST_GUILESS_MAIN(TestServerDatabase)
#include "tst_serverdatabase.moc"
