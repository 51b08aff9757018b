/*
 * Drives the journal window's archive commands as a user would: backup, restore, loading an older
 * database, and catalog export and import. Workplace fills every table, opens a context and writes
 * a backup. ScriptedFiles stands in for the file dialogs through ArchiveCommands::setFileChooser,
 * and ScriptedMessages records and answers the message boxes. Each test then checks the dialogs
 * that were asked for and the messages in order, followed by the database file, table hashes,
 * journal list and catalog window. A cancelled or refused command must leave the database file
 * byte for byte as it was, and every finished command must leave no splash message and no override
 * cursor behind.
 */
#include "archive/cabinet.h"
#include "archive/catalogexchange.h"
#include "archive/savedb.h"
#include "backupsupport.h"
#include "catalog/tfcatalog.h"
#include "common/placement.h"
#include "common/tfsplash.h"
#include "journal/archivecommands.h"
#include "journal/journalfilter.h"
#include "journal/tfmain.h"
#include "money/money.h"
#include "settings/appcontext.h"
#include "settings/settingkeys.h"
#include "storage/databasefile.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using ArchiveCommands::FileDialog;

namespace {

// A missing action ends the run at once with its name, rather than failing later on a null
// pointer.
QAction *act(TfMain &w, const char *name)
{
    QAction *action = w.findChild<QAction *>(QLatin1String(name));
    if (!action)
        qFatal("no action %s", name);
    return action;
}

// Answers the file dialogs of the commands with the files the test gives, and records what they
// asked. An empty answer, or none left, is a cancelled dialog.
struct ScriptedFiles
{
    // Every dialog request in the order made, so tests read asked[0], asked[1] and so on in the
    // order of the commands they trigger.
    QList<FileDialog> asked;
    // Answers are taken from the front. An empty string, or an empty list, makes the dialog count
    // as cancelled.
    QStringList answers;

    ScriptedFiles()
    {
        // From here on, every command's file dialog calls this lambda. It captures `this`, so the
        // chooser is tied to this object's lifetime.
        ArchiveCommands::setFileChooser([this](QWidget *, const FileDialog &dialog) {
            asked.append(dialog);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    // Clears the chooser with an empty function, so it does not keep pointing at this object once
    // the object is gone.
    ~ScriptedFiles() { ArchiveCommands::setFileChooser({}); }
};

void compareDialog(const FileDialog &dialog, FileDialog::Mode mode, const QString &title, const QString &fileName,
                   const QString &filter, const QString &suffix)
{
    QVERIFY(dialog.mode == mode);
    QCOMPARE(dialog.title, title);
    QCOMPARE(dialog.fileName, fileName);
    QCOMPARE(dialog.filter, filter);
    QCOMPARE(dialog.defaultSuffix, suffix);
}

// In the tests below, kind 2 is used for a question and 3 for a report. `at` is where the message
// is placed: (0, 0) for backup and restore, and the journal's centre for the exchange commands and
// the older-database load.
void compareMessage(const Message &message, int kind, const QString &text, const QString &caption, QPoint at)
{
    QCOMPARE(message.kind, kind);
    QCOMPARE(message.text, text);
    QCOMPARE(message.caption, caption);
    QCOMPARE(QPoint(message.x, message.y), at);
}

// The long work is over: no message window, the normal cursor.
void compareIdle()
{
    // Both would still be set if a command left its long-work state behind on some path.
    QVERIFY(!TfSplash::current());
    QVERIFY(!QApplication::overrideCursor());
}

// A journal of four estimates over a database with rows in every table, and a backup of it.
struct Workplace
{
    TestDatabase t;
    QTemporaryDir files;
    std::unique_ptr<AppContext> context;
    QString backup;

    Workplace()
    {
        // Tables are filled before the context is made, so the context opens a database that
        // already has rows. The backup is taken of that state.
        fillAllTables(t.db(), 4, 2);
        context = t.context();
        // The name matches the one the backup dialog proposes, but the file lives in the test's
        // own folder.
        backup = files.filePath(QStringLiteral("Резервная копия Корвена 2009.rdb"));
        SaveDB(t.db(), backup, files.filePath(QStringLiteral("scratch")));
    }
    // The database file itself, read byte for byte to prove a command left it untouched.
    QString databaseFile() const { return DatabaseFile::pathIn(t.databaseDir()); }
    QString file(const QString &name) const { return files.filePath(name); }
    // Writes the given bytes under a fixed name. The "not an archive" message quotes that name.
    QString archive(const QByteArray &bytes) const
    {
        const QString path = files.filePath(QStringLiteral("другой.rdb"));
        writeFileBytes(path, bytes);
        return path;
    }
};

const QString BackupFilter = QStringLiteral("Резервная копия (*.rdb)");
const QString OlderTitle = QStringLiteral("Загрузка базы данных \"Корвена 2006\"");

} // namespace

class TestArchiveCommands : public QObject
{
    Q_OBJECT

private slots:
    // Every archive command is enabled and backup has Ctrl+S. The exchange menu holds exactly the
    // two catalog commands, in that order.
    void commandsAreWiredAndTheExchangeIsShown()
    {
        Workplace p;
        TfMain w(*p.context);
        w.show();
        for (const char *name : {"actBackup", "actRestore", "actLoadOld", "actExportCatalog", "actImportCatalog"})
            QVERIFY2(act(w, name)->isEnabled(), name);
        QCOMPARE(act(w, "actBackup")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        auto *exchange = w.findChild<QMenu *>(QStringLiteral("mnuExchange"));
        QVERIFY(exchange->menuAction()->isVisible());
        QCOMPARE(exchange->title(), QStringLiteral("Обмен данных"));
        QCOMPARE(exchange->actions(), (QList<QAction *>{act(w, "actExportCatalog"), act(w, "actImportCatalog")}));
    }

    void backupAndRestoreThroughTheJournal()
    {
        Workplace p;
        // Hashes of every table before any change; a restore must bring them all back.
        const QMap<QString, QByteArray> saved = tableHashes(p.t.db());
        TfMain w(*p.context);
        // A catalog window stays open next to the journal, so the test can see that it refreshes
        // after a restore.
        TfCatalog catalog(*p.context);
        w.show();
        ScriptedMessages messages;
        ScriptedFiles files;

        const QString path = p.file(QStringLiteral("копия.rdb"));
        files.answers = {path};
        act(w, "actBackup")->trigger();
        QCOMPARE(files.asked.size(), 1);
        compareDialog(files.asked[0], FileDialog::Mode::Save, QStringLiteral("Сохранение данных"),
                      QStringLiteral("Резервная копия Корвена 2009.rdb"),
                      QStringLiteral("Резервная копия (*.rdb);;Все файлы (*.*)"), QStringLiteral("rdb"));
        // The backup written through the command holds ten entries. On success it shows no message
        // at all.
        QCOMPARE(Cabinet::read(path).size(), 10);
        QVERIFY(messages.shown.isEmpty());
        compareIdle();

        // The changes after the backup make the journal drop to three rows and the catalog lose
        // "Штукатурка стен", so the restore's effect on both windows can be seen.
        p.t.db().exec(QStringLiteral("delete from BSmeta where Id = 4"));
        p.t.db().exec(QStringLiteral("update Catalog set Name = ? where Id = 11"), {QStringLiteral("Другое")});
        w.refreshList();
        catalog.refresh();
        QCOMPARE(w.listModel()->rowCount(), 3);
        QVERIFY(!catalog.findItem(QStringLiteral("Штукатурка стен")));

        files.answers = {path};
        act(w, "actRestore")->trigger();
        // The restore dialog proposes no file name and offers only the backup filter, without "all
        // files".
        compareDialog(files.asked[1], FileDialog::Mode::Open, QStringLiteral("Восстановление данных"), QString(),
                      BackupFilter, QStringLiteral("rdb"));
        // The question is answered with the default 1, so the restore goes ahead and reports
        // success.
        QCOMPARE(messages.shown.size(), 2);
        compareMessage(messages.shown[0], 2,
                       QStringLiteral("Текущая база данных будет заменена данными из резервной копии. Восстановить данные?"),
                       QStringLiteral("Восстановление"), QPoint(0, 0));
        compareMessage(messages.shown[1], 3, QStringLiteral("База данных восстановлена."), QStringLiteral("Сообщение"),
                       QPoint(0, 0));
        compareIdle();
        QCOMPARE(tableHashes(p.t.db()), saved);
        QCOMPARE(w.listModel()->rowCount(), 4);
        // After the restore, the journal's current row is its last one, at index 3 of four.
        QCOMPARE(w.currentId(), w.listModel()->idAt(3));
        QVERIFY(catalog.findItem(QStringLiteral("Штукатурка стен")));
    }

    void cancelledCommandsChangeNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("fileChosen");  // then the question is answered "Отмена"
        QTest::newRow("backup, no file") << QStringLiteral("actBackup") << false;
        QTest::newRow("restore, no file") << QStringLiteral("actRestore") << false;
        QTest::newRow("restore, not confirmed") << QStringLiteral("actRestore") << true;
        QTest::newRow("older database, no file") << QStringLiteral("actLoadOld") << false;
        QTest::newRow("older database, not confirmed") << QStringLiteral("actLoadOld") << true;
        QTest::newRow("catalog export, no file") << QStringLiteral("actExportCatalog") << false;
        QTest::newRow("catalog import, no file") << QStringLiteral("actImportCatalog") << false;
        QTest::newRow("catalog import, not confirmed") << QStringLiteral("actImportCatalog") << true;
    }

    void cancelledCommandsChangeNothing()
    {
        QFETCH(QString, command);
        QFETCH(bool, fileChosen);
        Workplace p;
        // The database now differs from the backup made in Workplace, so a restore or load that
        // went ahead would change the file.
        p.t.db().exec(QStringLiteral("delete from Catalog where Id > 3"));
        const QByteArray before = readFileBytes(p.databaseFile());
        TfMain w(*p.context);
        w.show();
        ScriptedMessages messages;
        // The one question, asked only when a file was chosen, is answered 2.
        messages.answers = {2};
        ScriptedFiles files;
        if (fileChosen)
            files.answers = {p.backup};
        act(w, command.toLatin1().constData())->trigger();
        // Exactly one file dialog is asked for. No command may write a file into the test folder,
        // which must still hold only the backup.
        QCOMPARE(files.asked.size(), 1);
        QCOMPARE(messages.shown.size(), fileChosen ? 1 : 0);
        QCOMPARE(readFileBytes(p.databaseFile()), before);
        QCOMPARE(QDir(p.files.path()).entryList(QDir::Files), QStringList{QFileInfo(p.backup).fileName()});
    }

    void refusedArchivesAreReportedAndChangeNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("message");
        // An entry named like a table whose content is not a table, reused by most rows below.
        const ArchiveEntry table(QStringLiteral("BSmeta.DB"), QByteArray("whatever"));
        // Each refused archive has its own message. A backup of another program version is refused
        // by restore and import, while loading an older database refuses a backup of this program.
        // Files that are no archive, that lack a version line, or that hold a bad table are
        // refused too.
        QTest::newRow("restore: older version")
            << QStringLiteral("actRestore") << cabinetBytes({versionEntry(QStringLiteral("Корвена 2.5")), table})
            << QStringLiteral("Это данные от Корвена 2.5.");
        QTest::newRow("restore: no version line")
            << QStringLiteral("actRestore") << cabinetBytes({table})
            << QStringLiteral("Загрузка отменена. Не определена версия программы, создавшей этот файл.");
        QTest::newRow("restore: not an archive")
            << QStringLiteral("actRestore") << QByteArray("Корвена 3.0\r\n")
            << QStringLiteral("Файл «другой.rdb» не является архивом. Выберите другой файл.");
        QTest::newRow("restore: a table that is none")
            << QStringLiteral("actRestore") << cabinetBytes({versionEntry(QStringLiteral("Корвена 3.0")), table})
            << QStringLiteral("Файл «BSmeta.DB» в архиве не является таблицей базы данных. Архив повреждён или создан "
                              "другой программой: выберите другую копию.");
        QTest::newRow("older database: a backup of this program")
            << QStringLiteral("actLoadOld") << cabinetBytes({versionEntry(QStringLiteral("Корвена 3.0")), table})
            << QStringLiteral("Это данные от Корвена 3.0.");
        QTest::newRow("catalog import: another version")
            << QStringLiteral("actImportCatalog") << cabinetBytes({versionEntry(QStringLiteral("Корвена 3.1")), table})
            << QStringLiteral("Это данные от Корвена 3.1.");
    }

    void refusedArchivesAreReportedAndChangeNothing()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, archive);
        QFETCH(QString, message);
        Workplace p;
        const QByteArray before = readFileBytes(p.databaseFile());
        TfMain w(*p.context);
        w.show();
        ScriptedMessages messages;
        ScriptedFiles files;
        files.answers = {p.archive(archive)};
        act(w, command.toLatin1().constData())->trigger();
        // The question is answered with the default 1. The second message is the refusal, of kind
        // 3 with caption "Ошибка", and no success report follows.
        QCOMPARE(messages.shown.size(), 2);  // the question, then the refusal: no success
        compareMessage(messages.shown[1], 3, message, QStringLiteral("Ошибка"), QPoint(0, 0));
        compareIdle();
        QCOMPARE(readFileBytes(p.databaseFile()), before);
        // The journal still lists the four estimates Workplace made.
        QCOMPARE(w.listModel()->rowCount(), 4);
    }

    void catalogExchangeThroughTheJournal()
    {
        Workplace p;
        // Only the Catalog table's hash is kept, since the exchange touches nothing else.
        const QByteArray savedCatalog = tableHashes(p.t.db()).value(QStringLiteral("Catalog"));
        TfMain w(*p.context);
        TfCatalog catalog(*p.context);
        w.show();
        // The exchange commands place their messages at the centre of the journal window.
        const QPoint centre = Placement::centreOf(&w);
        ScriptedMessages messages;
        ScriptedFiles files;
        // The export file takes today's default name, the same name the save dialog must propose.
        const QString path = p.file(CatalogExchange::defaultFileName(QDate::currentDate()));

        files.answers = {path};
        act(w, "actExportCatalog")->trigger();
        compareDialog(files.asked[0], FileDialog::Mode::Save, QStringLiteral("Сохранение данных"),
                      CatalogExchange::defaultFileName(QDate::currentDate()), QStringLiteral("Справочники (*.spr)"),
                      QStringLiteral("spr"));
        QCOMPARE(messages.shown.size(), 1);
        compareMessage(messages.shown[0], 3, QStringLiteral("Справочники выгружены."), QStringLiteral("Сообщение"), centre);
        // The exported file holds two entries.
        QCOMPARE(Cabinet::read(path).size(), 2);

        // The catalog is trimmed after the export, so the import's effect is visible both in the
        // table and in the catalog window.
        p.t.db().exec(QStringLiteral("delete from Catalog where Id > 3"));
        catalog.refresh();
        QVERIFY(!catalog.findItem(QStringLiteral("Штукатурка стен")));
        files.answers = {path};
        act(w, "actImportCatalog")->trigger();
        compareDialog(files.asked[1], FileDialog::Mode::Open, QStringLiteral("Восстановление данных"), QString(),
                      QStringLiteral("Справочники (*.spr)"), QStringLiteral("spr"));
        QCOMPARE(messages.shown.size(), 3);
        compareMessage(messages.shown[1], 2,
                       QStringLiteral("Справочники будут заменены новыми. Загрузить справочники в программу?"),
                       QStringLiteral("Обмен данными"), centre);
        compareMessage(messages.shown[2], 3, QStringLiteral("Справочники загружены."), QStringLiteral("Сообщение"), centre);
        compareIdle();
        // The imported Catalog hashes the same as before the trim.
        QCOMPARE(tableHashes(p.t.db()).value(QStringLiteral("Catalog")), savedCatalog);
        QVERIFY(catalog.findItem(QStringLiteral("Штукатурка стен")));
    }

    void olderDatabaseThroughTheJournal()
    {
        OlderArchive older;
        // Wraps a parsed amount in a QVariant so it can sit in the row lists of the older archive.
        const auto money = [](const char *text) { return QVariant::fromValue(*Money::parse(QString::fromLatin1(text))); };
        // A minimal older database: one group, one item at 150.5, and one document line. The
        // line's 2 at 150.5 agrees with document 5's 301, since 2 × 150.5 = 301.
        older.rows[QStringLiteral("GrTov")] = {{1, QStringLiteral("Кровля"), 2}};
        older.rows[QStringLiteral("SprTov")] = {{1, 1, QStringLiteral("Укладка шифера"), QStringLiteral("м2"), money("150.5")}};
        older.rows[QStringLiteral("BDoc")] = {{1, 5, 1, money("2"), money("150.5"), money("150.5")}};
        older.rows[QStringLiteral("Docum")] = {{5, 1, QDate(2006, 3, 11), QStringLiteral("Дача"), QVariant(), QVariant(),
                                                QVariant(), QVariant(), QVariant(), money("301"), money("0")}};
        Workplace p;
        TfMain w(*p.context);
        TfCatalog catalog(*p.context);
        w.show();
        const QPoint centre = Placement::centreOf(&w);
        ScriptedMessages messages;
        ScriptedFiles files;
        files.answers = {p.file(QStringLiteral("Корвена 2006.rdb"))};
        // The archive is written at the very path the chooser will answer with.
        older.write(files.answers[0]);

        act(w, "actLoadOld")->trigger();
        compareDialog(files.asked[0], FileDialog::Mode::Open, OlderTitle, QString(), BackupFilter, QStringLiteral("rdb"));
        QCOMPARE(messages.shown.size(), 2);
        compareMessage(messages.shown[0], 2,
                       QStringLiteral("При загрузке текущая база данных будет очищена. Загрузить базу данных "
                                      "\"Корвена 2006\"?"),
                       OlderTitle, centre);
        compareMessage(messages.shown[1], 3, QStringLiteral("База данных загружена."), QStringLiteral("Загрузка завершена"),
                       centre);
        compareIdle();
        // Loading clears the current database. Only document 5 remains, and the catalog has the
        // new item and no longer the old one.
        QCOMPARE(w.listModel()->rowCount(), 1);
        QCOMPARE(w.currentId(), 5);
        QVERIFY(catalog.findItem(QStringLiteral("Укладка шифера")));
        QVERIFY(!catalog.findItem(QStringLiteral("Штукатурка стен")));
    }

    void backupOnExit_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("asked for") << true << false;
        QTest::newRow("asked for, dialog cancelled") << true << true;
        QTest::newRow("not asked for") << false << false;
    }

    void backupOnExit()
    {
        QFETCH(bool, on);
        QFETCH(bool, cancelled);
        Workplace p;
        // This setting decides whether closing the journal asks for a backup.
        p.context->ini().write(Settings::MainSaveDB, on);
        ScriptedMessages messages;
        ScriptedFiles files;
        const QString path = p.file(QStringLiteral("при выходе.rdb"));
        if (!cancelled)
            files.answers = {path};
        {
            // The window lives in its own block, so it is closed and destroyed before the checks
            // run.
            TfMain w(*p.context);
            w.show();
            // The program closes whether or not the backup is made.
            QVERIFY(w.close());
        }
        // With the setting on, one save dialog proposes the same name and filters as the backup
        // command. A file exists afterwards only when that dialog was answered.
        QCOMPARE(files.asked.size(), on ? 1 : 0);
        if (on)
            compareDialog(files.asked[0], FileDialog::Mode::Save, QStringLiteral("Сохранение данных"),
                          QStringLiteral("Резервная копия Корвена 2009.rdb"),
                          QStringLiteral("Резервная копия (*.rdb);;Все файлы (*.*)"), QStringLiteral("rdb"));
        QCOMPARE(QFile::exists(path), on && !cancelled);
        QVERIFY(messages.shown.isEmpty());
        compareIdle();
    }
};

// QTEST_MAIN creates the application object and runs each private slot, with its _data rows where
// they exist.
QTEST_MAIN(TestArchiveCommands)
#include "tst_archivecommands.moc"
