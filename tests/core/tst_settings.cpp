/*
 * Tests the settings file and the program folders derived from it. IniFile reads a file once,
 * reports the problems it met, and writes each key to disk at once. A failed write leaves the file
 * as it was, and a write keeps changes made to the file by others. ProgramFolders::resolve turns
 * the stored database path into a folder, and relative paths count from the program folder.
 * RunSettings and TemplatePaths read their values from the same IniFile. NetSettings::save refuses
 * a folder that holds no database.
 */
#include "backupsupport.h"
#include "filesizelimit.h"
#include "reports/reportkind.h"
#include "reports/templatepaths.h"
#include "settings/inifile.h"
#include "settings/programfolders.h"
#include "settings/runsettings.h"
#include "settings/settingkeys.h"
#include "storage/databasefile.h"
#include "storage/storeerror.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // Fails the current test if the file cannot be created. Callers go on regardless, since
    // QVERIFY only leaves this helper.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QString readText(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file reads as an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWithoutSettingsFile()
    {
        QTemporaryDir dir;
        IniFile ini(ProgramFolders::iniFileIn(dir.path()));
        const ProgramFolders folders = ProgramFolders::resolve(dir.path(), ini);
        // With no settings, the database folder is Base under the program folder, with a trailing
        // separator, and it counts as not configured.
        QCOMPARE(folders.databaseDir, QDir(dir.path()).filePath(QStringLiteral("Base")) + u'/');
        QVERIFY(!folders.databaseDirConfigured);
        QCOMPARE(folders.iniFileName, QDir(dir.path()).filePath(QStringLiteral("korvena.ini")));
        const RunSettings run = RunSettings::read(ini);
        QCOMPARE(run.refreshOn, false);
        QCOMPARE(run.periodRefresh, 60);
        QCOMPARE(run.valutaDefault, 1);
        const TemplatePaths templates = TemplatePaths::read(ini);
        for (const ReportKind &kind : ReportKind::all())
            QCOMPARE(templates.path(kind.number), QString());
        // Reading the defaults leaves no file behind; only a write creates it.
        QVERIFY(!QFile::exists(folders.iniFileName));  // reading never creates the file
    }

    void handWrittenSettings()
    {
        QTemporaryDir dir;
        writeText(ProgramFolders::iniFileIn(dir.path()),
                  "[NetWork]\nPathToDB=/srv/share/base\nRefresh=1\nPeriodRefresh=30\n"
                  "[Params]\nValutaDefault=4\n[Forms]\nfrmSmeta=/forms/smeta.html\n");
        IniFile ini(ProgramFolders::iniFileIn(dir.path()));
        const ProgramFolders folders = ProgramFolders::resolve(dir.path(), ini);
        // A hand-written path without its separator is taken as it stands.
        QCOMPARE(folders.databaseDir, QStringLiteral("/srv/share/base"));
        QVERIFY(folders.databaseDirConfigured);
        const RunSettings run = RunSettings::read(ini);
        QCOMPARE(run.refreshOn, true);
        QCOMPARE(run.periodRefresh, 30);
        QCOMPARE(run.valutaDefault, 4);
        QCOMPARE(TemplatePaths::read(ini).path(ReportKinds::Smeta), QStringLiteral("/forms/smeta.html"));
    }

    void writtenKeyByKeyWithBooleansAsDigits()
    {
        QTemporaryDir dir;
        const QString path = ProgramFolders::iniFileIn(dir.path());
        IniFile ini(path);
        ini.write(Settings::Refresh, true);
        // The file already holds the boolean as the digit 1 right after the call, before any other
        // write.
        QVERIFY(readText(path).contains(u"Refresh=1"));  // on disk at once
        ini.write(Settings::MainItogo, false);
        ini.write(Settings::PathToDB, QStringLiteral("/data/Корвена/"));
        const QString text = readText(path);
        // Keys land in their own sections, and false is stored as 0.
        QVERIFY2(text.contains(u"[NetWork]") && text.contains(u"[Main]"), qPrintable(text));
        QVERIFY(text.contains(u"chItogo=0"));
        IniFile again(path);
        QCOMPARE(again.read(Settings::PathToDB), QStringLiteral("/data/Корвена/"));
        QCOMPARE(again.read(Settings::MainItogo), false);
    }

    // A settings file read only in part: what could be read serves, the problem is told, and a
    // write succeeds unless the file cannot be written at all.
    void damagedSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("pathToDb");
        QTest::addColumn<bool>("writable");
        // Each row gives the file's bytes, or makes the path a folder. It also gives the problem
        // fragment expected (empty when none is expected), the database path that must still be
        // read, and whether a write must succeed.
        const QByteArray base = "[NetWork]\nPathToDB=/srv/base/\n";
        QTest::newRow("comment with ;") << QByteArray("[NetWork]\n; общий сервер\nPathToDB=/srv/base/\n") << false << QString()
                                        << QStringLiteral("/srv/base/") << true;
        QTest::newRow("comment with #") << QByteArray("[NetWork]\n# общий сервер\nPathToDB=/srv/base/\n") << false
                                        << QStringLiteral("не может прочитать") << QStringLiteral("/srv/base/") << true;
        // A byte-order mark, then each byte of the plain text followed by a zero byte, as in a
        // UTF-16 file. No key is read from it.
        QByteArray utf16("\xff\xfe");
        for (char c : base)
            utf16.append(c).append('\0');
        QTest::newRow("saved as UTF-16") << utf16 << false << QStringLiteral("не может прочитать") << QString() << true;
        QByteArray noise;
        // A fixed formula, so every run gets the same 200 bytes.
        for (int i = 0; i < 200; ++i)
            noise.append(char((i * 7919 + 13) % 256));
        QTest::newRow("random bytes") << noise << false << QStringLiteral("не может прочитать") << QString() << true;
        // A folder at the settings path can be neither read nor written, so the write must throw.
        QTest::newRow("a folder") << QByteArray() << true << QStringLiteral("не читается") << QString() << false;
        QTest::newRow("a line without a key") << QByteArray("[NetWork]\n=без ключа\nPathToDB=/srv/base/\n") << false
                                              << QString() << QStringLiteral("/srv/base/") << true;
    }
    void damagedSettingsFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        QFETCH(QString, problem);
        QFETCH(QString, pathToDb);
        QFETCH(bool, writable);
        QTemporaryDir dir;
        const QString path = ProgramFolders::iniFileIn(dir.path());
        if (folder)
            QVERIFY(QDir().mkpath(path));
        else
            writeText(path, bytes);
        IniFile ini(path);
        // A problem is reported exactly when the row expects one, and its text contains the
        // expected fragment.
        QCOMPARE(ini.readProblem().isEmpty(), problem.isEmpty());
        QVERIFY2(ini.readProblem().contains(problem), qPrintable(ini.readProblem()));
        QCOMPARE(ini.read(Settings::PathToDB), pathToDb);
        if (!writable) {
            QVERIFY_THROWS_EXCEPTION(StoreError, ini.write(Settings::Refresh, true));
            return;
        }
        ini.write(Settings::Refresh, true);
        ini.write(Settings::PeriodRefresh, 30);
        // A fresh read shows the write landed in a file that others can read back, even after a
        // damaged start.
        QCOMPARE(IniFile(path).read(Settings::PeriodRefresh), 30);
    }

    // A write that failed (here for a full disk) is reported and leaves the file as it was; once
    // there is room, the next write is written and not reported as failed. The limits stop the
    // write at the settings' own lock file or inside the settings file.
    void writeAfterAFailedOne_data()
    {
        QTest::addColumn<int>("limit");
        // The two limits stop the write at two different points: 40 bytes within the lock file,
        // 150 bytes within the settings file.
        QTest::newRow("before the lock file is whole") << 40;
        QTest::newRow("inside the settings") << 150;
    }
    void writeAfterAFailedOne()
    {
        QFETCH(int, limit);
        QTemporaryDir dir;
        IniFile ini(ProgramFolders::iniFileIn(dir.path()));
        ini.write(Settings::PeriodRefresh, 10);
        const QByteArray before = readFileBytes(ini.fileName());
        {
            // The limit holds only inside this block, so the writes after it have room again.
            const FileSizeLimit fullDisk{rlim_t(limit)};
            QVERIFY_THROWS_EXCEPTION(StoreError, ini.write(Settings::PathToDB, QString(400, u'x')));
        }
        QCOMPARE(readFileBytes(ini.fileName()), before);
        // Neither a lock file nor a half-written file is left beside the settings.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("korvena.ini")}));
        // The failed value is not kept in memory either: the key still reads as its default.
        QCOMPARE(ini.read(Settings::PathToDB), Settings::PathToDB.defaultValue);
        ini.write(Settings::PeriodRefresh, 30);
        QCOMPARE(IniFile(ini.fileName()).read(Settings::PeriodRefresh), 30);
        QCOMPARE(ini.read(Settings::PeriodRefresh), 30);
    }

    // Another program, or a hand, changed the file after it was read: a write keeps those changes
    // and is not refused for them, and the settings read then are the file's.
    void changesMadeElsewhereAreKept()
    {
        QTemporaryDir dir;
        IniFile ini(ProgramFolders::iniFileIn(dir.path()));
        ini.write(Settings::PeriodRefresh, 10);
        QFile elsewhere(ini.fileName());
        QVERIFY(elsewhere.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(elsewhere.write("[NetWork]\nPeriodRefresh=25\nServer=сервер\n") > 0);
        elsewhere.close();
        ini.write(Settings::Refresh, true);
        // The write read the file again first. The value changed from outside survives, and the
        // in-memory read shows it.
        QCOMPARE(ini.read(Settings::PeriodRefresh), 25);
        const IniFile reread(ini.fileName());
        QCOMPARE(reread.read(Settings::PeriodRefresh), 25);
        QVERIFY(reread.read(Settings::Refresh));
        // A key the program never wrote is kept as well.
        QVERIFY(reread.contains("NetWork", "Server"));
    }

    // A settings file that links to another is written where it points, and stays a link.
    void linkedFileStaysALink()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("общие/korvena.ini"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("общие"))));
        const QString link = ProgramFolders::iniFileIn(dir.path());
        // The link points into a subfolder that does not hold the file yet; the first write
        // creates it there.
        QVERIFY(QFile::link(target, link));
        IniFile ini(link);
        ini.write(Settings::PeriodRefresh, 10);
        ini.write(Settings::PeriodRefresh, 20);
        // After two writes the path is still a link and was not replaced by a plain file.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(IniFile(target).read(Settings::PeriodRefresh), 20);
        // Listing with System includes links, so this also shows that no temporary file was left
        // beside the link.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System), QStringList({QStringLiteral("korvena.ini")}));
    }

    // Writes one after another within a millisecond, each of the file's size, are each read back.
    void quickWritesOfOneSizeAreRead()
    {
        QTemporaryDir dir;
        IniFile ini(ProgramFolders::iniFileIn(dir.path()));
        // 90 values, each of two digits, so every write gives a file of the same size. Each value
        // must read back from the object and from a fresh read.
        for (int period = 10; period < 100; ++period) {
            ini.write(Settings::PeriodRefresh, period);
            QCOMPARE(ini.read(Settings::PeriodRefresh), period);
            QCOMPARE(IniFile(ini.fileName()).read(Settings::PeriodRefresh), period);
        }
    }

    void workingFoldersAreCreated()
    {
        QTemporaryDir dir;
        IniFile ini(ProgramFolders::iniFileIn(dir.path()));
        const ProgramFolders folders = ProgramFolders::resolve(dir.path(), ini);
        folders.createWorkingFolders();
        QVERIFY(QDir(dir.filePath(QStringLiteral("Temp"))).exists());
        QVERIFY(QDir(dir.filePath(QStringLiteral("Формы"))).exists());
        QVERIFY(QDir(dir.filePath(QStringLiteral("PRIV"))).exists());
    }

    void netSettingsAddTheSeparatorAndRefuseFoldersWithoutDatabase()
    {
        TestDatabase t;
        const QString iniPath = ProgramFolders::iniFileIn(t.programDir());
        IniFile ini(iniPath);
        QString path = t.databaseDir();
        // Drops the trailing separator, so the save must add it back.
        path.chop(1);
        QCOMPARE((NetSettings{path, false, 45, ServerSettings{}}.save(ini)), NetSettings::Result::Saved);
        QCOMPARE(ini.read(Settings::PathToDB), t.databaseDir());
        QCOMPARE(ini.read(Settings::Refresh), false);
        // Refresh is off, yet the period is stored as given rather than reset.
        QCOMPARE(ini.read(Settings::PeriodRefresh), 45);  // the period stays as shown

        QTemporaryDir empty;
        // A folder with no database is refused, and both the path and the refresh flag keep their
        // earlier values.
        QCOMPARE((NetSettings{empty.path(), true, 10, ServerSettings{}}.save(ini)), NetSettings::Result::NoDatabase);
        QCOMPARE(ini.read(Settings::PathToDB), t.databaseDir());
        QCOMPARE(ini.read(Settings::Refresh), false);
        // An empty path box means the root folder, which holds no database.
        QCOMPARE((NetSettings{QString(), true, 10, ServerSettings{}}.save(ini)), NetSettings::Result::NoDatabase);
    }

    // A relative database folder lies under the program folder, not under the folder the program
    // happens to be started from; the settings keep it whole.
    void relativeDatabaseFolderIsUnderTheProgramFolder()
    {
        TestDatabase t;
        IniFile ini(ProgramFolders::iniFileIn(t.programDir()));
        const QString before = QDir::currentPath();
        QTemporaryDir elsewhere;
        // Changes the working directory so that a relative path resolved against it would miss the
        // database.
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        const NetSettings::Result saved = NetSettings{QStringLiteral("Base"), false, 45, ServerSettings{}}.save(ini);
        const QString stored = ini.read(Settings::PathToDB);
        ini.write(Settings::PathToDB, QStringLiteral("Base/"));  // as typed by hand
        const ProgramFolders folders = ProgramFolders::resolve(t.programDir(), ini);
        // The working directory is restored before any comparison can fail and leave it changed.
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(saved, NetSettings::Result::Saved);
        // The relative name is stored as the full path under the program folder.
        QCOMPARE(stored, t.databaseDir());
        QCOMPARE(folders.databaseDir, t.databaseDir());

        // Through a linked program folder ".." is the parent the file system gives.
        QTemporaryDir place;
        QVERIFY(QDir(place.path()).mkdir(QStringLiteral("real")));
        DatabaseFile::createEmpty(place.filePath(QStringLiteral("Base2")));
        const QString linked = elsewhere.filePath(QStringLiteral("linked"));
        QVERIFY(QFile::link(place.filePath(QStringLiteral("real")), linked));
        IniFile linkedIni(ProgramFolders::iniFileIn(linked));
        // ".." from the linked folder resolves to the parent of the real folder, where Base2 was
        // created, not to the folder that holds the link.
        linkedIni.write(Settings::PathToDB, QStringLiteral("../Base2/"));
        QVERIFY(DatabaseFile::isUsable(ProgramFolders::resolve(linked, linkedIni).databaseDir));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
