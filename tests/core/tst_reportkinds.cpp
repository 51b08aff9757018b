#include "backupsupport.h"
#include "filesizelimit.h"
#include "reports/reporterror.h"
#include "reports/reportkind.h"
#include "reports/reportobject.h"
#include "reports/reporttemplates.h"
#include "reports/templatepaths.h"
#include "settings/inifile.h"
#include "settings/programfolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

const QString BuiltIn = QStringLiteral("<p>Встроенная форма: {{Итого}}</p>");
const QString Designed = QStringLiteral("<p>Форма пользователя: {{Итого}}</p>");

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// A program folder as installed: korvena.ini (maybe with [Forms] keys) and the forms folder,
// and the template paths as the program reads them at start.
struct Installation
{
    QTemporaryDir dir;
    QString formsDir;
    QString iniFileName;

    explicit Installation(const QByteArray &ini = QByteArray())
    {
        iniFileName = ProgramFolders::iniFileIn(dir.path());
        if (!ini.isEmpty())
            writeFileBytes(iniFileName, ini);
        formsDir = ProgramFolders::resolve(dir.path(), IniFile(iniFileName)).formsDir;
    }

    TemplatePaths readPaths() const { return TemplatePaths::read(IniFile(iniFileName)); }
    QString defaultFile(int kind) const { return ReportKind::find(kind)->defaultFile(formsDir); }
};

// What the report host does with a printout's template before it lays the report out.
void printOnce(ReportObject &report, int kind, TemplatePaths &paths, const Installation &installation)
{
    LoadReportTemplate(report, kind, paths);
    WriteDefaultTemplate(report, kind, installation.formsDir, paths);
}

} // namespace

class TestReportKinds : public QObject
{
    Q_OBJECT

private slots:
    void firstPrintoutOnFreshInstallation()
    {
        Installation installation;
        TemplatePaths paths = installation.readPaths();
        ReportObject report(BuiltIn);

        LoadReportTemplate(report, ReportKinds::Smeta, paths);
        QVERIFY(report.isUntitled());
        QCOMPARE(paths.path(ReportKinds::Smeta), QString());

        WriteDefaultTemplate(report, ReportKinds::Smeta, installation.formsDir, paths);
        const QString expected = QDir(installation.dir.path()).filePath(QStringLiteral("Формы/Смета/форма.html"));
        QCOMPARE(report.fileName(), expected);
        QCOMPARE(paths.path(ReportKinds::Smeta), expected);
        QCOMPARE(readText(expected), BuiltIn);
        QCOMPARE(report.templateText(), BuiltIn);
        // Held for this run only: the settings file is not even created.
        QVERIFY(!QFile::exists(installation.iniFileName));
    }

    void keyNamingDeletedFile()
    {
        Installation installation("[Forms]\nfrmRaschet=/nowhere/deleted.html\n");
        TemplatePaths paths = installation.readPaths();
        QCOMPARE(paths.path(ReportKinds::Raschet), QStringLiteral("/nowhere/deleted.html"));
        ReportObject report(BuiltIn);

        LoadReportTemplate(report, ReportKinds::Raschet, paths);
        QCOMPARE(paths.path(ReportKinds::Raschet), ReportObject::untitled());
        QVERIFY(report.isUntitled());

        WriteDefaultTemplate(report, ReportKinds::Raschet, installation.formsDir, paths);
        const QString defaultFile = installation.defaultFile(ReportKinds::Raschet);
        QVERIFY(defaultFile.endsWith(QStringLiteral("Формы/Расчет стоимости/форма.html")));
        QCOMPARE(readText(defaultFile), BuiltIn);
        QCOMPARE(paths.path(ReportKinds::Raschet), defaultFile);
        // The settings file keeps the old path until the designer is used.
        QCOMPARE(installation.readPaths().path(ReportKinds::Raschet), QStringLiteral("/nowhere/deleted.html"));
    }

    void secondPrintoutLoadsTheFileFound()
    {
        Installation installation;
        TemplatePaths paths = installation.readPaths();
        ReportObject first(BuiltIn);
        printOnce(first, ReportKinds::Journal, paths, installation);
        const QString file = installation.defaultFile(ReportKinds::Journal);
        // Changed on disk between the two printouts, by hand or by another workstation.
        writeText(file, Designed);

        ReportObject second(BuiltIn);
        printOnce(second, ReportKinds::Journal, paths, installation);
        QCOMPARE(second.templateText(), Designed);
        QCOMPARE(second.fileName(), file);
        QCOMPARE(readText(file), Designed);  // found, so not written over
    }

    // A form written by hand in Windows-1251 reads as the Russian text it holds, and is saved
    // back as that text in UTF-8.
    void formInWindows1251()
    {
        Installation installation;
        const QString path = QDir(installation.dir.path()).filePath(QStringLiteral("форма.html"));
        const QByteArray cp1251 = "<h2>\xD1\xEC\xE5\xF2\xE0 {{\xCD\xEE\xEC\xE5\xF0}}</h2>";  // Смета {{Номер}}
        writeFileBytes(path, cp1251);
        ReportObject report(BuiltIn);
        QVERIFY(report.load(path));
        QCOMPARE(report.templateText(), QStringLiteral("<h2>Смета {{Номер}}</h2>"));
        report.save(path);
        QCOMPARE(readText(path), QStringLiteral("<h2>Смета {{Номер}}</h2>"));
    }

    // A form the disk cannot take whole leaves the older file as it was, and a form whose read
    // fails midway is not taken as an empty one; both say why. Writes past 16 KiB bypass the file
    // buffer, where a full disk shows only as a short count; shorter ones fail as the file is put
    // in place.
    void formNotReadOrWrittenWhole()
    {
        Installation installation;
        const QString path = QDir(installation.dir.path()).filePath(QStringLiteral("форма.html"));
        writeText(path, Designed);
        ReportObject report(BuiltIn);
        // Characters of the form, and the disk's room: past the file buffer, then within it.
        for (const auto &[length, room] : {std::pair{40000, 20000}, std::pair{6000, 4096}}) {
            report.setTemplateText(QString(length, u'ф'));
            try {
                const FileSizeLimit fullDisk(room);
                report.save(path);
                QFAIL("a cut form was saved");
            } catch (const ReportError &error) {
                QVERIFY2(error.detail().contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error.detail()));
            }
            QCOMPARE(readText(path), Designed);
            QVERIFY(report.isUntitled());
        }

        // Reading this file at its start fails with an I/O error: nothing is mapped there.
        QVERIFY_THROWS_EXCEPTION(ReportError, report.load(QStringLiteral("/proc/self/mem")));
        QVERIFY(report.isUntitled());
    }

    void templateLoadedStaysWithTheObject()
    {
        // The same report object printed again after its file was deleted writes what it holds,
        // the template it loaded before, to the default file.
        Installation installation;
        const QString chosen = QDir(installation.dir.path()).filePath(QStringLiteral("моя форма.html"));
        writeText(chosen, Designed);
        TemplatePaths paths = installation.readPaths();
        paths.setPath(ReportKinds::Catalog, chosen);
        ReportObject report(BuiltIn);
        printOnce(report, ReportKinds::Catalog, paths, installation);
        QCOMPARE(report.fileName(), chosen);
        QVERIFY(!QFile::exists(installation.defaultFile(ReportKinds::Catalog)));

        QVERIFY(QFile::remove(chosen));
        printOnce(report, ReportKinds::Catalog, paths, installation);
        QCOMPARE(readText(installation.defaultFile(ReportKinds::Catalog)), Designed);
        QCOMPARE(paths.path(ReportKinds::Catalog), installation.defaultFile(ReportKinds::Catalog));
    }

    void untitledIsNeverAFile()
    {
        // A file called "Untitled" in the current folder is not a template.
        QTemporaryDir current;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(current.path()));
        writeText(QDir(current.path()).filePath(ReportObject::untitled()), Designed);
        TemplatePaths paths;
        paths.setPath(ReportKinds::Smeta, ReportObject::untitled());
        ReportObject report(BuiltIn);
        LoadReportTemplate(report, ReportKinds::Smeta, paths);
        QDir::setCurrent(previous);
        QCOMPARE(report.templateText(), BuiltIn);
        QVERIFY(report.isUntitled());
    }

    void defaultTemplateThatCannotBeWritten()
    {
        // The forms folder lies where a file is: nothing can be created under it.
        Installation installation;
        writeText(QDir(installation.dir.path()).filePath(QStringLiteral("Формы")), QStringLiteral("не папка"));
        TemplatePaths paths = installation.readPaths();
        ReportObject report(BuiltIn);
        QVERIFY_THROWS_EXCEPTION(ReportError, printOnce(report, ReportKinds::Smeta, paths, installation));
        QVERIFY(report.isUntitled());
        QCOMPARE(paths.path(ReportKinds::Smeta), QString());
        // The next printout tries again.
        QVERIFY(QFile::remove(QDir(installation.dir.path()).filePath(QStringLiteral("Формы"))));
        printOnce(report, ReportKinds::Smeta, paths, installation);
        QCOMPARE(readText(installation.defaultFile(ReportKinds::Smeta)), BuiltIn);
    }

    void kindOutsideTheTable()
    {
        Installation installation("[Forms]\nfrmSmeta=/nowhere/x.html\n");
        TemplatePaths paths = installation.readPaths();
        ReportObject report(BuiltIn);
        printOnce(report, 4, paths, installation);
        QVERIFY(report.isUntitled());
        QCOMPARE(paths.path(4), QString());
        QVERIFY(!QDir(installation.formsDir).exists());
        const QString settings = readText(installation.iniFileName);
        IniFile ini(installation.iniFileName);
        RememberDesignedTemplate(report, 4, paths, ini);
        QCOMPARE(readText(installation.iniFileName), settings);
        QCOMPARE(ReportObject::ofKind(4).templateText(), QString());
    }

    void everyKindHasItsFolderAndKey_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("key");
        QTest::newRow("1") << 1 << QStringLiteral("Смета") << QStringLiteral("frmSmeta");
        QTest::newRow("2") << 2 << QStringLiteral("Расчет стоимости") << QStringLiteral("frmRaschet");
        QTest::newRow("3") << 3 << QStringLiteral("Каталог") << QStringLiteral("frmCatalog");
        QTest::newRow("6") << 6 << QStringLiteral("Журнал смет") << QStringLiteral("frmJournal");
        QTest::newRow("7") << 7 << QStringLiteral("Реестр по бригадам") << QStringLiteral("frmRBrigada");
        QTest::newRow("8") << 8 << QStringLiteral("Реестр по заказчикам") << QStringLiteral("frmRCustomer");
        QTest::newRow("9") << 9 << QStringLiteral("Оплата и расходы") << QStringLiteral("frmOplataRashod");
        QTest::newRow("10") << 10 << QStringLiteral("Оплата") << QStringLiteral("frmOplata");
        QTest::newRow("11") << 11 << QStringLiteral("Расходы") << QStringLiteral("frmRashod");
    }
    void everyKindHasItsFolderAndKey()
    {
        QFETCH(int, kind);
        QFETCH(QString, folder);
        QFETCH(QString, key);
        Installation installation;
        TemplatePaths paths = installation.readPaths();
        ReportObject report(BuiltIn);
        printOnce(report, kind, paths, installation);
        const QString expected = QDir(installation.formsDir).filePath(folder + QStringLiteral("/форма.html"));
        QCOMPARE(report.fileName(), expected);
        QCOMPARE(readText(expected), BuiltIn);

        // After the designer the path reaches the kind's key, and the next run starts from it.
        IniFile ini(installation.iniFileName);
        RememberDesignedTemplate(report, kind, paths, ini);
        QVERIFY2(readText(installation.iniFileName).contains(key + u'='), qPrintable(readText(installation.iniFileName)));
        QCOMPARE(installation.readPaths().path(kind), expected);
        for (const ReportKind &other : ReportKind::all()) {
            if (other.number != kind)
                QCOMPARE(installation.readPaths().path(other.number), QString());
        }
    }

    void designedTemplateWithoutFileKeepsTheKey()
    {
        // A template that was never written anywhere is no path to remember across runs.
        Installation installation("[Forms]\nfrmOplata=/old/form.html\n");
        TemplatePaths paths = installation.readPaths();
        ReportObject report(BuiltIn);
        IniFile ini(installation.iniFileName);
        RememberDesignedTemplate(report, ReportKinds::Oplata, paths, ini);
        QCOMPARE(paths.path(ReportKinds::Oplata), ReportObject::untitled());
        QCOMPARE(installation.readPaths().path(ReportKinds::Oplata), QStringLiteral("/old/form.html"));
    }
};

QTEST_GUILESS_MAIN(TestReportKinds)
#include "tst_reportkinds.moc"
