#include "app/singleinstance.h"
#include "app/startup.h"
#include "settings/appcontext.h"
#include "settings/inifile.h"
#include "settings/programfolders.h"
#include "settings/settingkeys.h"
#include "storage/database.h"
#include "storage/databasefile.h"
#include "storage/schema.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void firstStartCreatesAnEmptyDatabaseAtTheDefaultPlace()
    {
        QTemporaryDir dir;
        ScriptedMessages messages;
        std::unique_ptr<AppContext> context = Startup::openWorkplace(dir.path());
        QVERIFY(context);
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(context->folders().databaseDir, QDir(dir.path()).filePath(QStringLiteral("Base")) + u'/');
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Base/korvena.db"))));
        QVERIFY(QDir(dir.filePath(QStringLiteral("Temp"))).exists());
        QVERIFY(QDir(dir.filePath(QStringLiteral("Формы"))).exists());
        QVERIFY(Schema::hasMainTables(context->db()));
        QCOMPARE(context->db().scalar(QStringLiteral("select Name from Catalog where Id = 1")).toString(),
                 QStringLiteral("Все разделы"));
    }

    void existingDatabaseIsOpenedAsItIs()
    {
        TestDatabase t;
        const int id = t.addEstimate(QDate(2009, 3, 10), 1);
        ScriptedMessages messages;
        std::unique_ptr<AppContext> context = Startup::openWorkplace(t.programDir());
        QVERIFY(context);
        QCOMPARE(context->db().scalar(QStringLiteral("select Id from BSmeta")).toInt(), id);
    }

    void configuredPathWithoutDatabaseEndsTheProgram()
    {
        QTemporaryDir dir;
        const QString configured = dir.filePath(QStringLiteral("Share")) + u'/';
        {
            IniFile ini(ProgramFolders::iniFileIn(dir.path()));
            ini.write(Settings::PathToDB, configured);
        }
        QStringList steps;
        ScriptedMessages messages;
        messages.onShow = [&steps, &messages] { steps.append(messages.shown.last().text); };
        whenShown(QStringLiteral("TfNet"), [&steps](QWidget *net) {
            steps.append(QStringLiteral("TfNet"));
            QTest::keyClick(net, Qt::Key_Escape);
        });
        QVERIFY(!Startup::openWorkplace(dir.path()));
        QCOMPARE(steps,
                 QStringList({QStringLiteral("Нет доступа к базе данных. Проверьте правильность пути к базе данных или "
                                             "наличие доступа к серверу (если работаете в сети)."),
                              QStringLiteral("TfNet"), QStringLiteral("Сейчас программа будет закрыта.")}));
        QCOMPARE(messages.shown.at(0).kind, 1);
        QCOMPARE(messages.shown.at(0).x, 1);
        QCOMPARE(messages.shown.at(0).caption, QStringLiteral("Ошибка"));
        QCOMPARE(messages.shown.at(1).caption, QStringLiteral("Сообщение"));
        // Never a silent new database, neither there nor at the default place.
        QVERIFY(!QFile::exists(DatabaseFile::pathIn(configured)));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Base/korvena.db"))));
    }

    void aFileWithoutTheTablesIsNotReplaced()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Base")));
        QFile junk(dir.filePath(QStringLiteral("Base/korvena.db")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("somebody's file");
        junk.close();
        ScriptedMessages messages;
        whenShown(QStringLiteral("TfNet"), [](QWidget *net) { QTest::keyClick(net, Qt::Key_Escape); });
        QVERIFY(!Startup::openWorkplace(dir.path()));
        QCOMPARE(messages.shown.size(), 2);
        QVERIFY(junk.open(QIODevice::ReadOnly));
        QCOMPARE(junk.readAll(), QByteArray("somebody's file"));
    }

    void missingDriverIsNamed()
    {
        QTemporaryDir dir;
        ScriptedMessages messages;
        QVERIFY(!Startup::openWorkplace(dir.path(), QStringLiteral("QNOSUCHDRIVER")));
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, 3);
        QVERIFY(messages.shown.first().text.startsWith(u"Запуск программы невозможен, нет доступа к драйверу"));
        QVERIFY(messages.shown.first().text.contains(u"QNOSUCHDRIVER"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Base/korvena.db"))));
    }

    void programFolderFromArguments()
    {
        QCOMPARE(Startup::programDir({QStringLiteral("korvena"), QStringLiteral("--dir"), QStringLiteral("/tmp/k")}),
                 QStringLiteral("/tmp/k"));
        QCOMPARE(Startup::programDir({QStringLiteral("korvena")}), QDir::currentPath());
    }

    void secondCopyEndsSilently()
    {
        const QString program = qEnvironmentVariable("KORVENA_TEST_BINARY_DIR") + QStringLiteral("/src/korvena");
        if (!QFile::exists(program))
            QSKIP("the program is not built beside the tests");
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        SingleInstance first;
        QVERIFY(first.acquire());
        QVERIFY(SingleInstance::lockFilePath().startsWith(runtime.path()));

        QTemporaryDir home;
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(program, {QStringLiteral("--dir"), home.path()});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
        // It ended before start-up: no settings, no folders, no database in its program folder.
        QCOMPARE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

        // Once the first copy is gone, a start goes on to open its database.
        QVERIFY(first.release());
        QProcess next;
        next.setProcessEnvironment(env);
        next.start(program, {QStringLiteral("--dir"), home.path()});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(home.path()).filePath(QStringLiteral("Base/korvena.db"))), 20000);
        next.kill();
        QVERIFY(next.waitForFinished(5000));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
