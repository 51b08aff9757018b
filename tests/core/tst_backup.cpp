/*
 * Tests the backup, restore and catalog exchange commands end to end. SaveDB writes the database's
 * main tables into an archive, RescueDB reads one back and replaces the tables, and
 * CatalogExchange moves the Catalog table on its own. Most tests fill a TestDatabase, save it,
 * change rows, restore, and then compare per-table hashes, so a restore is judged by the rows it
 * leaves rather than by file bytes. Bad archives are made by patching a good archive's bytes at
 * fixed offsets or by swapping one entry, and each must leave the database and Temp as they were.
 * The same executable also runs as a restore child process, chosen in main, which the kill test
 * starts and kills midway.
 */
#include "archive/archiveerror.h"
#include "archive/cabinet.h"
#include "archive/catalogexchange.h"
#include "archive/rescuedb.h"
#include "archive/savedb.h"
#include "archive/scratchfolder.h"
#include "archive/tablefile.h"
#include "backupsupport.h"
#include "filesizelimit.h"
#include "journal/journal.h"
#include "money/money.h"
#include "storage/databasefile.h"
#include "storage/keys.h"
#include "storage/schema.h"
#include "storage/storeerror.h"
#include "storage/values.h"
#include "paradoxwriter.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>

// Registers the reason enum with the meta-type system so it can be a QTest data column and be read
// back with QFETCH in the data-driven tests.
Q_DECLARE_METATYPE(ArchiveError::Reason)

namespace {

// Where the fixed parts of a cabinet lie: the header is 36 bytes, the one folder follows it.
constexpr qsizetype FilesOffsetAt = 16;  // offset of the first file record
constexpr qsizetype FolderDataAt = 36;   // where the first folder's data begins
constexpr qsizetype CompressionAt = 42;  // compression of the first folder

// The progress line a restore reports just before it starts replacing tables.
const QString ReplacingLine = QStringLiteral("Замена таблиц базы данных");
// main compares argv[1] with this flag to run restoreChild instead of the tests. The kill test
// passes it followed by the database folder and the archive path, which makes four arguments
// counting the program name.
const char *const RestoreChildArgument = "--restore-child";

// The name must be a table the schema knows, because the lookup's result is dereferenced as it is.
const TableLayout &layout(const char *name)
{
    return *Schema::table(QLatin1String(name));
}

// Writes little-endian, lowest byte first. For example, 0x01020304 stored at 36 puts bytes 04 03
// 02 01 at 36 to 39. The caller must leave four bytes of room at that offset.
void writeU32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Builds the value from the highest byte down, shifting each earlier byte left by 8. Bytes 04 03
// 02 01 therefore read back as 0x01020304, the inverse of writeU32.
quint32 readU32(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Renames an entry in place inside an already built archive. Only the first match of from is
// changed. The equal sizes keep every later offset and recorded size in the archive valid. The
// match must not lie at byte 0, because the archive's header comes first.
QByteArray withName(QByteArray cabinet, QByteArrayView from, QByteArrayView to)
{
    Q_ASSERT(from.size() == to.size());
    const qsizetype at = cabinet.indexOf(from);
    Q_ASSERT(at > 0);
    cabinet.replace(at, to.size(), to.toByteArray());
    return cabinet;
}

// An SQLite table file made by the test: a database file built by the given statements.
QByteArray sqliteFile(const QStringList &statements)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    {
        // The block closes the connection before the file is read, so the bytes returned are the
        // whole finished file. The temporary folder and its file go away when the function
        // returns.
        auto db = Database::openSqlite(path, Database::Access::ReadWrite, true);
        for (const QString &statement : statements)
            db->exec(statement);
    }
    return readFileBytes(path);
}

// The entries of a backup with the entry of one table replaced by other bytes.
QList<ArchiveEntry> replaced(const QList<ArchiveEntry> &entries, const QString &name, const QByteArray &bytes)
{
    // Keeps the entries' order, so a swapped table stays where the good archive had it. A name
    // that matches nothing gives back an unchanged copy.
    QList<ArchiveEntry> result;
    for (const ArchiveEntry &entry : entries)
        result.append(entry.name() == name ? ArchiveEntry(name, bytes) : entry);
    return result;
}

// A table file whose second page, the table's first, is no b-tree page any more: the schema
// reads, the rows do not.
QByteArray damagedTableFile(const QByteArray &sound)
{
    QByteArray bytes = sound;
    // Reads the page size stored big-endian at bytes 16 and 17 of the SQLite header, then fills
    // the first 64 bytes of page two with 0xA5. With 4096-byte pages those are bytes 4096 to 4159.
    // That overwrites the page's b-tree header and leaves page one, which holds the schema,
    // intact.
    const int pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
    Q_ASSERT(bytes.size() >= 2 * pageSize);
    for (int i = 0; i < 64; ++i)
        bytes[pageSize + i] = char(0xA5);
    return bytes;
}

QByteArray entryBytes(const QList<ArchiveEntry> &entries, const QString &name)
{
    // Takes the first entry with that name. The name must be present, as the assert checks.
    const auto entry = std::find_if(entries.cbegin(), entries.cend(), [&name](const ArchiveEntry &e) { return e.name() == name; });
    Q_ASSERT(entry != entries.cend());
    return entry->data().toByteArray();
}

// A table file whose key index names another row than the table holds for its first entry: the
// rows and the schema read, only the file's integrity check finds it.
QByteArray indexDisagreeingTableFile(const QByteArray &sound)
{
    // The file is written out only so that SQLite can be asked for the root page of its index. The
    // query yields the first index row, and the read-only connection closes at the end of the
    // block before the bytes are read again.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    writeFileBytes(path, sound);
    int rootPage = 0;
    {
        auto file = Database::openSqlite(path, Database::Access::ReadOnly);
        rootPage = file->scalar(QStringLiteral("select rootpage from sqlite_master where type = 'index'")).toInt();
    }
    QByteArray bytes = readFileBytes(path);
    const int pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
    // Page n of an SQLite file spans bytes (n-1)*size to n*size-1, and a stored page size of 1
    // means 65536. So with 4096-byte pages and root page 3, last is 12287, the final byte of the
    // index's root page.
    const qsizetype last = qsizetype(rootPage) * (pageSize == 1 ? 65536 : pageSize) - 1;  // the entry's row key
    Q_ASSERT(rootPage > 0 && last < bytes.size());
    // Turns 5 into 4 and any other value into 5, so the byte is changed whatever it held.
    bytes[last] = char(bytes[last] == 5 ? 4 : 5);
    return bytes;
}

QString databaseFileOf(const TestDatabase &t)
{
    return DatabaseFile::pathIn(t.databaseDir());
}

// Everything the database holds: on SQLite the file's bytes, on a server its tables' rows.
QByteArray stateOf(TestDatabase &t)
{
    if (!t.onServer())
        return readFileBytes(databaseFileOf(t));
    // On a server, each table becomes one line of name, colon and hash. QMap iterates in key
    // order, so two states compare equal only when every table's hash matches.
    QByteArray rows;
    const QMap<QString, QByteArray> hashes = tableHashes(t.db());
    for (auto it = hashes.cbegin(); it != hashes.cend(); ++it)
        rows += it.key().toUtf8() + ':' + it.value() + '\n';
    return rows;
}

// The indexes of the database beside the keys, as the store describes them.
QString indexesOf(TestDatabase &t)
{
    // On a server, indexes whose names end in pkey are left out. On SQLite, rows with null sql are
    // left out, which covers the indexes SQLite makes by itself for keys. Both lists are ordered
    // by name so that two calls can be compared as strings.
    return t.column(t.onServer() ? QStringLiteral("select indexdef from pg_indexes where schemaname = current_schema() "
                                                  "and indexname not like '%pkey' order by indexname")
                                 : QStringLiteral("select sql from sqlite_master where type = 'index' and sql is not null "
                                                  "order by name"));
}

QString tempDirOf(const TestDatabase &t)
{
    // The scratch folder every SaveDB, RescueDB and catalog call in these tests gets. Several
    // tests check that it is empty afterwards.
    return QDir(t.programDir()).filePath(QStringLiteral("Temp"));
}

// The child's side of the kill test: restores the archive into the database and reports each
// step on its standard output.
int restoreChild(const QString &databaseDir, const QString &archive)
{
    auto db = Database::openSqlite(DatabaseFile::pathIn(databaseDir));
    // Beside the database, inside the test's own folder: a killed child leaves its scratch behind.
    const QString temp = QDir(databaseDir).filePath(QStringLiteral("../Temp"));
    // Each line is flushed at once because standard output to a pipe is buffered. Without the
    // flush the parent could wait for the replacing line until its read timeout expired. The exit
    // code of 0 is what the undisturbed run checks.
    RescueDB(*db, archive, temp, [](const QString &line) {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    });
    return 0;
}

} // namespace

// Each private slot is one QtTest test. A slot ending in _data supplies the rows for the slot of
// the same name without the suffix.
class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void backupThenRestoreGivesTheSameRows()
    {
        TestDatabase t;
        fillAllTables(t.db());
        const QMap<QString, QByteArray> before = tableHashes(t.db());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Резервная копия Корвена 2009.rdb"));
        QStringList steps;
        // SaveDB reports one progress line per table it copies, and the line for BContent must be
        // among them.
        SaveDB(t.db(), path, tempDirOf(t), [&](const QString &line) { steps.append(line); });
        QVERIFY(steps.contains(QStringLiteral("Таблица BContent")));

        const QList<ArchiveEntry> entries = Cabinet::read(path);
        QStringList names;
        for (const ArchiveEntry &entry : entries)
            names.append(entry.name());
        // The archive holds version.txt first, then each main table as name.DB in the schema's
        // order, and nothing more.
        QStringList expected = {QStringLiteral("version.txt")};
        for (const QString &table : Schema::mainTables())
            expected.append(table + QStringLiteral(".DB"));
        QCOMPARE(names, expected);
        // The version entry must match these bytes exactly, line ending included.
        QCOMPARE(entries[0].data(), QByteArrayView("\xCA\xEE\xF0\xE2\xE5\xED\xE0 3.0\r\n"));
        // Nothing is left behind: no scratch table files, no partly written archive.
        QCOMPARE(QDir(tempDirOf(t)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // The only file left in the folder is the finished archive itself.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);

        // Four kinds of change for the restore to undo: one row deleted, a table emptied, a value
        // updated, and a row added.
        t.db().exec(QStringLiteral("delete from BSmeta where Id = 2"));
        t.db().exec(QStringLiteral("delete from BContent"));
        t.db().exec(QStringLiteral("update Catalog set Name = ? where Id = 11"), {QStringLiteral("Другое")});
        t.db().exec(QStringLiteral("insert into Presets (Id, Name) values (3, ?)"), {QStringLiteral("Лишний")});
        QVERIFY(tableHashes(t.db()) != before);

        const QString indexesBefore = indexesOf(t);
        QVERIFY(indexesBefore.contains(QStringLiteral("BContent_Totals"), Qt::CaseInsensitive));
        // RescueDB returns the tables it replaced, which must be every main table. The indexes
        // must come back with the same definitions, including the BContent_Totals one that is not
        // a key.
        QCOMPARE(RescueDB(t.db(), path, tempDirOf(t)), Schema::mainTables());
        QCOMPARE(tableHashes(t.db()), before);
        QCOMPARE(indexesOf(t), indexesBefore);

        // The restored rows' keys count as given: the latest estimate deleted does not lend its key.
        const int latest = t.db().scalar(QStringLiteral("select max(Id) from BSmeta")).toInt();
        t.db().exec(QStringLiteral("delete from BSmeta where Id = ?"), {latest});
        QCOMPARE(Keys::nextEstimateId(t.db()), latest + 1);
    }

    void liveTableInAnotherFieldOrderTravelsByName()
    {
        SKIP_ON_SERVER("a server table's field order does not change how its rows are copied");
        TestDatabase t;
        fillAllTables(t.db());
        // The same fields as the program's, in another order, as a hand-repaired file may hold.
        t.db().exec(QStringLiteral("alter table Oplata rename to Oplata_old"));
        // The rebuilt Oplata has the program's fields in another order with the same key. The
        // insert names its columns, so every value lands in its own field.
        t.db().exec(QStringLiteral("create table Oplata (Prim varchar(100), Summa integer, KodDoc integer not null, "
                                   "DateD date, Un integer not null, primary key (KodDoc, Un))"));
        t.db().exec(QStringLiteral("insert into Oplata (Un, DateD, KodDoc, Summa, Prim) "
                                   "select Un, DateD, KodDoc, Summa, Prim from Oplata_old"));
        t.db().exec(QStringLiteral("drop table Oplata_old"));
        QVERIFY(t.count(QStringLiteral("Oplata")) > 0);
        const QMap<QString, QByteArray> before = tableHashes(t.db());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.rdb"));
        SaveDB(t.db(), path, tempDirOf(t));
        t.db().exec(QStringLiteral("delete from Oplata"));
        RescueDB(t.db(), path, tempDirOf(t));
        // Equal hashes after the restore show that rows were copied field by field by name, not by
        // position.
        QCOMPARE(tableHashes(t.db()), before);
    }

    void tableFilesHoldTheirTableAsTheLiveStoreDoes()
    {
        TestDatabase t;
        fillAllTables(t.db(), 2, 2);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.rdb"));
        SaveDB(t.db(), path, tempDirOf(t));
        const QList<ArchiveEntry> entries = Cabinet::read(path);
        QCOMPARE(entries[1].name(), QStringLiteral("BContent.DB"));
        // entries[1] is the first main table, BContent. Its file must be recognised as SQLite.
        QCOMPARE(TableFile::detect(entries[1].data()), TableFile::Format::Sqlite);

        const QString file = dir.filePath(QStringLiteral("BContent.DB"));
        writeFileBytes(file, entries[1].data().toByteArray());
        auto tableFile = Database::openSqlite(file, Database::Access::ReadOnly);
        // Ordering by type descending lists the table before the index. Exactly two schema objects
        // must exist: the table, created by the same statement the schema gives for SQLite, and
        // the index for its key.
        QSqlQuery objects = tableFile->exec(QStringLiteral("select type, sql from sqlite_master order by type desc"));
        QVERIFY(objects.next());
        QCOMPARE(objects.value(1).toString(), Schema::createStatement(Dialect::sqlite(), layout("BContent")));
        QVERIFY(objects.next());
        QCOMPARE(objects.value(0).toString(), QStringLiteral("index"));  // the key's own
        QVERIFY(!objects.next());
        QCOMPARE(tableFile->scalar(QStringLiteral("select count(*) from BContent")).toInt(), t.count(QStringLiteral("BContent")));
        // Money is stored as an integer value in the table file, not as text or a real.
        QCOMPARE(tableFile->scalar(QStringLiteral("select typeof(Price) from BContent where Id = 2 and IdSmeta = 1")).toString(),
                 QStringLiteral("integer"));
        QCOMPARE(tableFile->scalar(QStringLiteral("select Price from BContent where Id = 2 and IdSmeta = 1")).toLongLong(),
                 1505013LL);
    }

    void backupIsOneSnapshotWhileAnotherWorkstationWrites()
    {
        TestDatabase t;
        fillAllTables(t.db(), 2, 2);
        const QMap<QString, QByteArray> before = tableHashes(t.db());
        // Another workstation that waits for nobody.
        auto other = t.onServer() ? t.connect()
                                  : Database::openSqlite(databaseFileOf(t), Database::Access::ReadWrite, false, 0);
        // Adds an estimate and its root line in one transaction, taking the next key from the same
        // connection that writes it.
        const auto writeEstimate = [&other] {
            Transaction transaction(*other);
            const int id = Keys::nextEstimateId(*other);
            other->exec(QStringLiteral("insert into BSmeta (Id, Nn) values (?, 1)"), {id});
            other->exec(QStringLiteral("insert into BContent (IdSmeta, Id, ParentD, Tip) values (?, 1, 0, 1)"), {id});
            transaction.commit();
        };

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.rdb"));
        bool tried = false;
        bool written = false;
        // BContent is copied first; the estimate would reach BSmeta's copy without its root line.
        SaveDB(t.db(), path, tempDirOf(t), [&](const QString &line) {
            if (line != QStringLiteral("Таблица BSmeta"))
                return;
            tried = true;
            try {
                writeEstimate();
                written = true;
            } catch (const StoreError &error) {
                // A failed write is acceptable only when it fails as Busy. Any other store error
                // propagates and fails the test.
                QCOMPARE(error.kind(), StoreError::Kind::Busy);
            }
        });
        QVERIFY(tried);
        // SQLite holds the writer off until the snapshot is read; a server lets it write beside it.
        QCOMPARE(written, t.onServer());
        if (!written)
            writeEstimate();  // the snapshot is over: the other workstation goes on
        // The other workstation's estimate is now in the database. Restoring must remove it again,
        // which shows the archive holds the state from before the write.
        QVERIFY(tableHashes(t.db()) != before);

        RescueDB(t.db(), path, tempDirOf(t));
        QCOMPARE(tableHashes(t.db()), before);
    }

    // A sound backup that cannot be unpacked, here for a full disk, is not called damaged, and
    // restores once there is room.
    void fullTempDiskIsNotADamagedArchive()
    {
        TestDatabase t;
        fillAllTables(t.db(), 20, 10);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("good.rdb"));
        SaveDB(t.db(), path, tempDirOf(t));
        const QMap<QString, QByteArray> saved = tableHashes(t.db());
        t.db().exec(QStringLiteral("delete from Oplata"));
        const QMap<QString, QByteArray> before = tableHashes(t.db());
        try {
            // While fullDisk lives, with its limit of 4096 in place, the restore must fail as
            // CannotWrite. Its message must speak of a lack of space and not of a damaged archive.
            const FileSizeLimit fullDisk(4096);
            RescueDB(t.db(), path, tempDirOf(t));
            QFAIL("restored on a full disk");
        } catch (const ArchiveError &error) {
            QCOMPARE(error.reason(), ArchiveError::Reason::CannotWrite);
            QVERIFY2(error.fullText().contains(u"достаточно места"), qPrintable(error.fullText()));
        }
        // The failed restore must leave every table as it was, including Oplata, which is still
        // empty.
        QCOMPARE(tableHashes(t.db()), before);
        // Once the limit is gone, the same archive restores fully, so it was never treated as bad.
        RescueDB(t.db(), path, tempDirOf(t));
        QCOMPARE(tableHashes(t.db()), saved);
    }

    // A backup whose table files do not fit in Temp says so, not that the database's disk is
    // full, and leaves the older backup as it was.
    void fullTempDiskIsNotTheDatabasesDisk()
    {
        TestDatabase t;
        fillAllTables(t.db(), 20, 10);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.rdb"));
        SaveDB(t.db(), path, tempDirOf(t));
        const QByteArray older = readFileBytes(path);
        try {
            // A limit of 6000 while saving must fail as CannotWrite, and the message must name the
            // program's Temp folder.
            const FileSizeLimit fullDisk(6000);
            SaveDB(t.db(), path, tempDirOf(t));
            QFAIL("written on a full disk");
        } catch (const ArchiveError &error) {
            QCOMPARE(error.reason(), ArchiveError::Reason::CannotWrite);
            QVERIFY2(error.fullText().contains(u"Temp программы"), qPrintable(error.fullText()));
        }
        // The older archive at the same path must be unchanged byte for byte after the failed
        // save.
        QCOMPARE(readFileBytes(path), older);
    }

    // An estimate deleted by mistake comes back with last night's backup. The numbers its lines,
    // coefficients, payments and expenses were given after that backup are not given again: a
    // window elsewhere may still show those rows, and would reach the new ones.
    void restoredEstimateGoesOnAboveTheNumbersGivenOut()
    {
        TestDatabase t;
        Database &db = t.db();
        fillAllTables(db, 2, 3);  // estimate 1: lines 1 to 4, coefficient 1, payments 1 and 2, expense 1
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("night.rdb"));
        SaveDB(db, path, tempDirOf(t));
        // Asks for the next line, coefficient, payment and expense number of estimate 1. Calling
        // it hands those numbers out.
        const auto nextNumbers = [&db] {
            return QList<int>{Keys::nextContentId(db, 1), Keys::nextKoefIds(db, 1), Keys::nextPaymentUn(db, 1),
                              Keys::nextExpenseUn(db, 1)};
        };
        // Each number is one above the highest that estimate 1 holds after fillAllTables. Calling
        // it here gives out 5, 2, 3 and 2 after the backup was taken.
        QCOMPARE(nextNumbers(), QList<int>({5, 2, 3, 2}));

        Journal::deleteEstimate(db, *Journal::row(db, 1));
        RescueDB(db, path, tempDirOf(t));
        QVERIFY(Journal::row(db, 1));
        QCOMPARE(nextNumbers(), QList<int>({6, 3, 4, 3}));
    }

    // A Temp folder that cannot be made (a file stands in its place) stops both commands before
    // they touch the database or the older backup, and says which folder to check.
    void unusableTempFolderIsSaid()
    {
        TestDatabase t;
        fillAllTables(t.db(), 5, 3);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.rdb"));
        SaveDB(t.db(), path, tempDirOf(t));
        const QByteArray older = readFileBytes(path);
        const QMap<QString, QByteArray> before = tableHashes(t.db());
        // A plain file named Temp sits where the scratch folder's parent should be.
        const QString notAFolder = dir.filePath(QStringLiteral("Temp"));
        QFile blocker(notAFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        // The command must throw an ArchiveError with the given reason, and its full text must
        // mention the scratch folder inside Temp. Returning normally fails the test.
        const auto expectRefusal = [](const std::function<void()> &command, ArchiveError::Reason reason) {
            try {
                command();
                QFAIL("the command went on without a Temp folder");
            } catch (const ArchiveError &error) {
                QCOMPARE(error.reason(), reason);
                QVERIFY2(error.fullText().contains(u"временную папку в папке Temp"), qPrintable(error.fullText()));
            }
        };
        // Saving reports CannotWrite and restoring reports CannotOpen. Afterwards both the older
        // archive and the database must be unchanged.
        expectRefusal([&] { SaveDB(t.db(), path, notAFolder); }, ArchiveError::Reason::CannotWrite);
        expectRefusal([&] { RescueDB(t.db(), path, notAFolder); }, ArchiveError::Reason::CannotOpen);
        QCOMPARE(readFileBytes(path), older);
        QCOMPARE(tableHashes(t.db()), before);
    }

    // A backup or a restore stopped midway leaves its scratch folder in Temp. The next start
    // removes those that nothing touched for hours, and leaves a fresh one (another copy of the
    // program at work) and whatever else the user keeps there.
    void abandonedScratchFoldersAreRemoved()
    {
        QTemporaryDir temp;
        // Both removal calls are given a chosen current time, so the test does not have to wait
        // hours.
        const QDateTime written = QDateTime::currentDateTime();
        const QDateTime sevenHoursOn = written.addSecs(7 * 60 * 60);
        const auto addFile = [&temp](const QString &path, const QDateTime &changed) {
            QDir(temp.path()).mkpath(QFileInfo(path).path());
            QFile file(QDir(temp.path()).filePath(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            QVERIFY(file.flush());  // a later flush would set the time anew
            // Sets the modification time after the flush, because a later write would overwrite
            // the time with the present.
            QVERIFY(file.setFileTime(changed, QFileDevice::FileModificationTime));
        };
        addFile(QStringLiteral("archive-abc123/BSmeta.DB"), written);
        addFile(QStringLiteral("restore-Zx9Qa1/version.txt"), written);
        addFile(QStringLiteral("archive-new000/BSmeta.DB"), written);
        // This file is thirty minutes old at sevenHoursOn, so archive-new000 must stay even though
        // its other file is seven hours old.
        addFile(QStringLiteral("archive-new000/BContent.DB"), sevenHoursOn.addSecs(-30 * 60));
        addFile(QStringLiteral("Мои файлы/смета.txt"), written);
        addFile(QStringLiteral("archive-longername/BSmeta.DB"), written);
        addFile(QStringLiteral("restore-abc999"), written);

        // Only archive-abc123 and restore-Zx9Qa1 go: two folders with six-character suffixes,
        // untouched for seven hours. Kept are the folder with a fresh file, the user's own folder,
        // archive-longername and restore-abc999, which is a file rather than a folder.
        QCOMPARE(removeAbandonedScratchFolders(temp.path(), sevenHoursOn), 2);
        QStringList left = QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        QCOMPARE(left, QStringList({QStringLiteral("archive-longername"), QStringLiteral("archive-new000"),
                                    QStringLiteral("restore-abc999"), QStringLiteral("Мои файлы")}));
        QCOMPARE(QDir(temp.filePath(QStringLiteral("archive-new000"))).entryList(QDir::Files).size(), 2);
        // Checked at the moment the files were written, nothing is old enough to be removed, so
        // the count is zero.
        QCOMPARE(removeAbandonedScratchFolders(temp.path(), written), 0);
    }

    void refusedArchivesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<ArchiveError::Reason>("reason");
        QTest::addColumn<QString>("inMessage");
        using R = ArchiveError::Reason;

        // One good archive from a filled source database. Every row below is that archive with one
        // part broken, so each row tests a single fault.
        TestDatabase source;
        fillAllTables(source.db(), 20, 10);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("good.rdb"));
        SaveDB(source.db(), path, tempDirOf(source));
        const QByteArray good = readFileBytes(path);
        const QList<ArchiveEntry> entries = Cabinet::read(path);
        // entries[1] is BContent, the first main table after the version entry.
        const ArchiveEntry &bcontent = entries[1];
        const QString kpresets = QStringLiteral("KPresets.DB");

        QTest::newRow("older version") << cabinetBytes(replaced(entries, QStringLiteral("version.txt"),
                                                                versionEntry(QStringLiteral("Корвена 2.5")).data().toByteArray()))
                                       << R::WrongVersion << QStringLiteral("Это данные от Корвена 2.5.");
        // A sound table placed before version.txt must be refused as having no version, even
        // though the version entry follows it.
        QTest::newRow("version.txt not first")
            << cabinetBytes({bcontent, entries[0]}) << R::NoVersion
            << QStringLiteral("Загрузка отменена. Не определена версия программы, создавшей этот файл.");
        // Keeps only the first half of the archive's bytes.
        QTest::newRow("truncated") << good.left(good.size() / 2) << R::Damaged << QStringLiteral("повреждён");
        // The system, not the library, finds this one cut short: still the archive's fault.
        QByteArray dataPastTheEnd = good;
        // Points the first folder's data start 100 bytes past the end of the file.
        writeU32(dataPastTheEnd, FolderDataAt, quint32(good.size() + 100));
        QTest::newRow("folder data past the end") << dataPastTheEnd << R::Damaged << QStringLiteral("повреждён");
        QByteArray lzx = good;
        // Overwrites the first folder's two-byte compression field. The archive must be refused as
        // an unsupported compression, with LZX named in the message.
        lzx[CompressionAt] = 3;
        lzx[CompressionAt + 1] = 0x15;
        QTest::newRow("LZX") << lzx << R::UnsupportedCompression << QStringLiteral("LZX");
        // The two names have the same lengths as the unsafe names they become, which withName
        // requires: etcetx.DB and /etc/x.DB are 9 bytes each, and abcx.DB and ../x.DB are 7 bytes
        // each.
        const QByteArray named = cabinetBytes({entries[0], ArchiveEntry(QStringLiteral("etcetx.DB"), QByteArray("x")),
                                               ArchiveEntry(QStringLiteral("abcx.DB"), QByteArray("x"))});
        QTest::newRow("parent folder") << withName(named, "abcx.DB", "../x.DB") << R::UnsafeName
                                       << QStringLiteral("«../x.DB»");
        QTest::newRow("absolute path") << withName(named, "etcetx.DB", "/etc/x.DB") << R::UnsafeName
                                       << QStringLiteral("«/etc/x.DB»");
        QByteArray huge = good;
        // The first file record's size field lies at the offset the header gives. It is set to
        // 0x7FFFFFF0, which is 2147483632 bytes and far more than the archive holds, so the
        // archive must be refused as TooLarge.
        writeU32(huge, readU32(good, FilesOffsetAt), 0x7FFFFFF0);
        QTest::newRow("declared size far beyond the archive") << huge << R::TooLarge << QStringLiteral("повреждён");

        // The bad table comes last: every other table of the archive is sound and still not used.
        QTest::newRow("neither SQLite nor Paradox")
            << cabinetBytes(replaced(entries, kpresets, QByteArray("MZ\x90\0 not a table at all, just bytes")))
            << R::NotTable << QStringLiteral("«KPresets.DB»");
        QTest::newRow("wrong columns")
            << cabinetBytes(replaced(entries, kpresets,
                                     sqliteFile({QStringLiteral("create table KPresets (Id integer, IdSmeta integer, "
                                                                "Name varchar(100), Koef integer)")})))
            << R::WrongLayout << QStringLiteral("«KPresets.DB»");
        // Puts another table's sound file under KPresets' name. Its layout does not match, so it
        // must be refused as WrongLayout.
        QTest::newRow("another table") << cabinetBytes(replaced(entries, kpresets, entries[3].data().toByteArray()))
                                       << R::WrongLayout << QStringLiteral("«KPresets.DB»");
        QTest::newRow("a trigger beside the table")
            << cabinetBytes(replaced(
                   entries, kpresets,
                   sqliteFile({Schema::createStatement(Dialect::sqlite(), layout("KPresets")),
                               QStringLiteral("create trigger t after insert on KPresets begin select 1; end")})))
            << R::WrongLayout << QStringLiteral("«KPresets.DB»");
        // Each value goes into BSmeta's DateD. 45351 is inserted unquoted, as a number, and the
        // others as quoted text. Every one must make the restore call BSmeta's table damaged.
        for (const char *date : {"2026-0s-02", "2026-02-30", "02.03.2026", "2026-03-02 10:00", "0000-01-01", "45351"}) {
            const QString value = QString::fromLatin1(date);
            QTest::addRow("a date that is no day: %s", date)
                << cabinetBytes(replaced(entries, QStringLiteral("BSmeta.DB"),
                                         sqliteFile({Schema::createStatement(Dialect::sqlite(), layout("BSmeta")),
                                                     QStringLiteral("insert into BSmeta (Id, Nn, DateD) values (1, 1, %1)")
                                                         .arg(value == u"45351" ? value : u'\'' + value + u'\'')})))
                << R::DamagedTable << QStringLiteral("«BSmeta.DB» в архиве повреждена");
        }
        const QString bcontentName = QStringLiteral("BContent.DB");
        QTest::newRow("damaged pages")
            << cabinetBytes(replaced(entries, bcontentName, damagedTableFile(bcontent.data().toByteArray())))
            << R::DamagedTable << QStringLiteral("«BContent.DB» в архиве повреждена");
        QTest::newRow("key index disagreeing with the rows")
            << cabinetBytes(replaced(entries, QStringLiteral("BKoef.DB"),
                                     indexDisagreeingTableFile(entryBytes(entries, QStringLiteral("BKoef.DB")))))
            << R::DamagedTable << QStringLiteral("«BKoef.DB» в архиве повреждена");
        // Keeps only the first 8192 bytes of BContent's table file.
        QTest::newRow("table file cut short")
            << cabinetBytes(replaced(entries, bcontentName, bcontent.data().toByteArray().left(2 * 4096)))
            << R::DamagedTable << QStringLiteral("«BContent.DB» в архиве повреждена");
        // A Paradox KPresets holding an Id field alone. The message must name the first missing
        // field, IdSmeta.
        QTest::newRow("Paradox without a field")
            << cabinetBytes(replaced(entries, kpresets,
                                     ParadoxWriter::write({{QStringLiteral("Id"), ParadoxWriter::Type::Long}}, {{1}})))
            << R::WrongLayout << QStringLiteral("нет поля IdSmeta");
        // Two Presets records share key 1, and the message must name that key.
        QTest::newRow("Paradox with a key twice")
            << cabinetBytes(replaced(entries, QStringLiteral("Presets.DB"),
                                     referenceTable(layout("Presets"), {{1, QStringLiteral("a")}, {1, QStringLiteral("b")}})))
            << R::WrongLayout << QStringLiteral("ключ 1 записан дважды");
        QTest::newRow("Paradox record without a key")
            << cabinetBytes(replaced(entries, QStringLiteral("Presets.DB"),
                                     referenceTable(layout("Presets"), {{QVariant(), QStringLiteral("a")}})))
            << R::WrongLayout << QStringLiteral("без ключа");
        // The only table entry has a name the program does not know, so no table at all is found.
        QTest::newRow("no table at all")
            << cabinetBytes({entries[0], ArchiveEntry(QStringLiteral("Прочее.DB"), bcontent.data().toByteArray())})
            << R::MissingTables << QStringLiteral("нет ни одной таблицы");
        // An archive that holds only SprTov.DB must point the user to the catalog import command
        // instead.
        QTest::newRow("catalog exchange file")
            << cabinetBytes({entries[0], ArchiveEntry(QStringLiteral("SprTov.DB"), entries[4].data().toByteArray())})
            << R::MissingTables << QStringLiteral("«Загрузить справочники»");
    }

    void refusedArchivesChangeNothing()
    {
        QFETCH(QByteArray, archive);
        QFETCH(ArchiveError::Reason, reason);
        QFETCH(QString, inMessage);

        TestDatabase t;
        fillAllTables(t.db(), 2, 2);
        // On SQLite this is the database file's bytes, so even a write that was rolled back but
        // left pages changed would show up.
        const QByteArray before = stateOf(t);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("чужой.rdb"));
        writeFileBytes(path, archive);
        try {
            RescueDB(t.db(), path, tempDirOf(t));
            QFAIL("restored");
        } catch (const ArchiveError &error) {
            QCOMPARE(error.reason(), reason);
            // The message alone, not the full text, must carry the row's phrase. The full text is
            // printed if it does not.
            QVERIFY2(error.message().contains(inMessage), qPrintable(error.fullText()));
        }
        QCOMPARE(stateOf(t), before);
        // No rollback journal may be left beside the SQLite file, and Temp must be empty.
        QVERIFY(t.onServer() || !QFile::exists(databaseFileOf(t) + QStringLiteral("-journal")));
        QCOMPARE(QDir(tempDirOf(t)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // The connection goes on working: nothing of the archive stays attached to it.
        if (!t.onServer())
            QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from pragma_database_list")).toInt(), 1);
    }

    void backupOfTheReplacedSystemRestores()
    {
        // Its tables are Paradox files; amounts BCD, text in Windows-1251. Extra files, and the
        // tables and version line of the database folder's subfolders, are not read.
        const QVariant null;
        // The text must parse as money, because the result is dereferenced without a check.
        const auto money = [](const char *text) { return QVariant::fromValue(*Money::parse(QString::fromLatin1(text))); };
        QMap<QString, QList<QVariantList>> rows;
        rows[QStringLiteral("BSmeta")] = {
            {7, 3, QDate(2008, 12, 31), QStringLiteral("Дача «Берёзка»"), QStringLiteral("Кровля"), null,
             QStringLiteral("Петров"), QStringLiteral("Бригада №2"), money("5"), null, money("1500.125"), 1, null,
             money("18")}};
        rows[QStringLiteral("BContent")] = {
            {7, 1, 0, QStringLiteral("Смета"), null, null, money("3010.0001"), 1, money("1"), money("1"), 1},
            {7, 2, 1, QStringLiteral("Кровельные работы"), null, null, money("3010.0001"), 3, money("1"), money("1"), 2},
            {7, 3, 2, QStringLiteral("Укладка шифера"), QStringLiteral("м2"), money("20.0001"), money("150.5"), 4,
             money("1"), money("1"), 3}};
        rows[QStringLiteral("BKoef")] = {{1, 7, 3, QStringLiteral("Высота"), money("1.25")}};
        rows[QStringLiteral("Catalog")] = {{1, 0, QStringLiteral("Все разделы"), null, null, 1},
                                           {5, 1, QStringLiteral("Кровля"), null, null, 3},
                                           {6, 5, QStringLiteral("Шифер"), QStringLiteral("лист"), money("-0.5"), 4}};
        rows[QStringLiteral("Oplata")] = {{1, QDate(2009, 1, 15), 7, money("1000"), QStringLiteral("Аванс")}};
        rows[QStringLiteral("Rashod")] = {{1, null, 7, money("99.9999"), null}};
        rows[QStringLiteral("Presets")] = {{1, QStringLiteral("Крыша")}};
        rows[QStringLiteral("BPresets")] = {{1, 1, 0, QStringLiteral("Смета"), null, null, money("0"), 1, money("1"), money("1"), 1}};
        // An empty KPresets, so the restore must also handle a table with no rows.
        rows[QStringLiteral("KPresets")] = {};

        QList<ArchiveEntry> entries = {versionEntry(QStringLiteral("Корвена 3.0"))};
        // One entry for every schema table, not only the main ones. The extra entries after these
        // must be ignored: a leftover catalog file, and a version line and table inside a
        // subfolder.
        for (const TableLayout &table : Schema::tables())
            entries.append(ArchiveEntry(table.name + QStringLiteral(".DB"), referenceTable(table, rows[table.name])));
        entries.append(ArchiveEntry(QStringLiteral("SprTov.DB"), QByteArray("left over from a catalog exchange")));
        entries.append(ArchiveEntry(QStringLiteral("Архив\\version.txt"), QByteArray("Корвена 2.5\r\n")));
        entries.append(ArchiveEntry(QStringLiteral("Архив\\BSmeta.DB"), QByteArray("an old copy kept by the user")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Корвена 2009.rdb"));
        Cabinet::write(path, entries);

        TestDatabase expected;
        {
            Transaction transaction(expected.db());
            // The fresh database's Catalog rows are deleted so that only the listed rows remain.
            // The same insertRows path then builds what the restore should give.
            expected.db().exec(QStringLiteral("delete from Catalog"));
            for (const TableLayout &table : Schema::tables())
                insertRows(expected.db(), table, rows[table.name]);
            transaction.commit();
        }
        TestDatabase t;
        // The target holds other data in every table, all of which the restore must replace.
        fillAllTables(t.db());
        RescueDB(t.db(), path, tempDirOf(t));
        QCOMPARE(tableHashes(t.db()), tableHashes(expected.db()));
        // Kol must keep its four decimal places exactly through the Paradox format.
        QCOMPARE(SqlValue::toMoney(t.db().scalar(QStringLiteral("select Kol from BContent where Id = 3"))),
                 Money::parse(QStringLiteral("20.0001")));
    }

    void killedRestoreLeavesTheOldOrTheNewDatabase()
    {
        SKIP_ON_SERVER("a database file killed midway; on a server the transaction dies with its connection");
        // The new database: large enough that replacing it takes a while.
        TestDatabase t;
        // The database built from this large fill is the archive's content, the new database. The
        // old one is built afterwards in the same database.
        fillAllTables(t.db(), 1500, 60);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("new.rdb"));
        SaveDB(t.db(), archive, tempDirOf(t));
        const QMap<QString, QByteArray> newHashes = tableHashes(t.db());
        // The old one: as small as it is different.
        {
            Transaction transaction(t.db());
            for (const QString &table : Schema::mainTables())
                t.db().exec(QStringLiteral("delete from ") + table);
            transaction.commit();
        }
        fillAllTables(t.db(), 3, 1);
        const QMap<QString, QByteArray> oldHashes = tableHashes(t.db());
        // Each restore run starts from these bytes written into its own Base folder. The test
        // database itself is not restored.
        const QByteArray oldFile = readFileBytes(databaseFileOf(t));

        const QString base = dir.filePath(QStringLiteral("Base"));
        QDir().mkpath(base);
        const QString databasePath = DatabaseFile::pathIn(base);
        // Removes any journal a killed run left, writes the old database afresh, and starts this
        // executable as a child. It then reads the child's output until the replacing line
        // appears, giving each read 30 seconds. A timeout shows the output collected so far.
        const auto startRestore = [&](QProcess &child) {
            QFile::remove(databasePath + QStringLiteral("-journal"));
            writeFileBytes(databasePath, oldFile);
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(RestoreChildArgument), base, archive});
            QVERIFY(child.waitForStarted());
            // Up to the moment the tables start to be replaced.
            QByteArray output;
            while (!output.contains(ReplacingLine.toUtf8())) {
                QVERIFY2(child.waitForReadyRead(30000), output.constData());
                output += child.readAllStandardOutput();
            }
        };
        // A database that no longer opens stops the whole run through qFatal, because no
        // comparison would mean anything.
        const auto contentAfter = [&] {
            DatabaseFile::Opened opened = DatabaseFile::open(base);
            if (opened.status != DatabaseFile::Opened::Status::Ready)
                qFatal("the database does not open: %s %s", qPrintable(opened.problem), qPrintable(opened.detail));
            return tableHashes(*opened.db);
        };

        // Undisturbed, to learn how long the replacement takes.
        QElapsedTimer clock;
        {
            QProcess child;
            startRestore(child);
            // The clock starts once the replacing line is seen. The elapsed time is therefore the
            // replacement and the exit, not the unpacking.
            clock.start();
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitCode(), 0);
        }
        const qint64 replacingMs = clock.elapsed();
        QCOMPARE(contentAfter(), newHashes);

        int old = 0;
        int midway = 0;  // killed with the rollback journal of the replacement on disk
        const int attempts = 10;
        // A busy machine runs one restore slower than the next: a kill that came after the commit
        // is tried earlier next time, and one that came before the first write, later.
        const qint64 longestMs = std::max<qint64>(2 * replacingMs, 1);
        qint64 killWithinMs = std::max<qint64>(replacingMs, 1);
        for (int attempt = 0; attempt < attempts; ++attempt) {
            QProcess child;
            startRestore(child);
            QTest::qSleep(int(QRandomGenerator::global()->bounded(killWithinMs)));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            // A non-empty journal after the kill means the replacement's transaction was open when
            // the child died.
            const bool killedMidway = QFileInfo(databasePath + QStringLiteral("-journal")).size() > 0;
            const QMap<QString, QByteArray> after = contentAfter();
            // Whatever the moment of the kill, the database must open and hold either every old
            // table or every new one.
            QVERIFY2(after == oldHashes || after == newHashes, "the database holds a mix of old and new tables");
            midway += killedMidway ? 1 : 0;
            old += after == oldHashes ? 1 : 0;
            // A kill that found the new database and no journal came after the commit, so the
            // window is halved, never below 1 ms. One that found the old database and no journal
            // came before the first write, so the window is doubled up to longestMs. With a 400 ms
            // replacement, the window goes from 400 to 200 after a late kill, or from 400 to 800
            // after an early one.
            if (!killedMidway && after == newHashes)
                killWithinMs = std::max<qint64>(killWithinMs / 2, 1);
            else if (!killedMidway)
                killWithinMs = std::min(killWithinMs * 2, longestMs);
        }
        qInfo("replacing took %lld ms; of %d killed restores %d were killed midway, %d left the old database",
              replacingMs, attempts, midway, old);
        // At least one kill must land inside the replacement, or the rollback case went untested.
        QVERIFY(midway > 0);
    }

    void catalogTravelsAlone()
    {
        TestDatabase t;
        fillAllTables(t.db());
        const QMap<QString, QByteArray> exported = tableHashes(t.db());
        QTemporaryDir dir;
        // The default name is built from the date, giving the name checked for 11 March 2009.
        const QString path = dir.filePath(CatalogExchange::defaultFileName(QDate(2009, 3, 11)));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Справочники 11-03-2009.spr"));
        CatalogExchange::exportTo(t.db(), path, tempDirOf(t));
        const QList<ArchiveEntry> entries = Cabinet::read(path);
        // An export holds just two entries: the version entry, then the catalog as SprTov.DB.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].name(), QStringLiteral("version.txt"));
        QCOMPARE(entries[1].name(), QStringLiteral("SprTov.DB"));

        t.db().exec(QStringLiteral("delete from Catalog where Id > 3"));
        t.db().exec(QStringLiteral("insert into Catalog (Id, ParentD, Name, Tip) values (50, 2, ?, 3)"), {QStringLiteral("Новый")});
        t.db().exec(QStringLiteral("delete from Oplata"));
        QMap<QString, QByteArray> changed = tableHashes(t.db());

        // Only Catalog returns to the exported rows. Oplata's deletion stays, and the expected
        // hashes say exactly that.
        CatalogExchange::importFrom(t.db(), path, tempDirOf(t));
        changed[QStringLiteral("Catalog")] = exported[QStringLiteral("Catalog")];
        QCOMPARE(tableHashes(t.db()), changed);
    }

    void catalogImportFromAFullBackupTakesOnlyTheCatalog()
    {
        TestDatabase t;
        fillAllTables(t.db());
        const QMap<QString, QByteArray> saved = tableHashes(t.db());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("full.rdb"));
        SaveDB(t.db(), path, tempDirOf(t));
        t.db().exec(QStringLiteral("delete from Catalog where Id > 3"));
        t.db().exec(QStringLiteral("delete from BSmeta"));
        t.db().exec(QStringLiteral("delete from Presets"));
        QMap<QString, QByteArray> changed = tableHashes(t.db());

        // A full backup may also be imported as a catalog. Its Catalog rows replace the current
        // ones, while the emptied BSmeta and Presets stay empty.
        CatalogExchange::importFrom(t.db(), path, tempDirOf(t));
        changed[QStringLiteral("Catalog")] = saved[QStringLiteral("Catalog")];
        QCOMPARE(tableHashes(t.db()), changed);
    }

    void catalogImportRefusals_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("message");
        // An empty catalog table with the Catalog layout, used under several names below.
        const ArchiveEntry catalog(QStringLiteral("SprTov.DB"), referenceTable(layout("Catalog"), {}));
        QTest::newRow("another version") << cabinetBytes({versionEntry(QStringLiteral("Корвена 2.5")), catalog})
                                         << QStringLiteral("Это данные от Корвена 2.5.");
        // The catalog's bytes stored as Oplata.DB, so the archive holds no SprTov.DB entry.
        QTest::newRow("no catalog") << cabinetBytes({versionEntry(QStringLiteral("Корвена 3.0")),
                                                     ArchiveEntry(QStringLiteral("Oplata.DB"), catalog.data().toByteArray())})
                                    << QStringLiteral("нет справочников");
        // A table with Presets' fields under the catalog's name. The message must name ParentD, a
        // Catalog field it lacks.
        QTest::newRow("a catalog of other fields")
            << cabinetBytes({versionEntry(QStringLiteral("Корвена 3.0")),
                             ArchiveEntry(QStringLiteral("SprTov.DB"),
                                          referenceTable(layout("Presets"), {{1, QStringLiteral("x")}}))})
            << QStringLiteral("нет поля ParentD");
    }

    void catalogImportRefusals()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, message);
        TestDatabase t;
        fillAllTables(t.db(), 1, 1);
        const QByteArray before = stateOf(t);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.spr"));
        writeFileBytes(path, archive);
        try {
            CatalogExchange::importFrom(t.db(), path, tempDirOf(t));
            QFAIL("imported");
        } catch (const ArchiveError &error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.fullText()));
        }
        // The refused import must leave everything in the database as it was before.
        QCOMPARE(stateOf(t), before);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Exactly four arguments with the child flag first run the restore child. Any other command
    // line runs the tests with the arguments passed through to QTest.
    if (argc == 4 && qstrcmp(argv[1], RestoreChildArgument) == 0)
        return restoreChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestBackup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup.moc"
