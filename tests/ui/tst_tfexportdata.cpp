// The journal's "Экспорт журнала..": the list as the window shows it (its filter, its columns in
// their order) written to the file the save dialog gives, and the stored choice of format.
#include "common/savefilechooser.h"
#include "journal/journalfilter.h"
#include "journal/journalmodel.h"
#include "journal/tfmain.h"
#include "reports/tfexportdata.h"
#include "settings/appcontext.h"
#include "settings/inifile.h"
#include "settings/programfolders.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QProcess>
#include <QTableView>
#include <QTest>

namespace {

// Runs the external xlsx2csv tool with tab as the delimiter and returns its output as lines,
// dropping blank lines. If the tool does not finish within 30 s or exits with a nonzero code,
// qFatal ends the whole test run, not just the current test.
QStringList workbookRows(const QString &path)
{
    QProcess reader;
    reader.start(QStringLiteral("xlsx2csv"), {QStringLiteral("-d"), QStringLiteral("tab"), path});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        qFatal("xlsx2csv failed");
    return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The save dialog answers with a path, and tells what it was asked.
struct SaveAnswer
{
    QString path;
    SaveFileChooser::Request asked;
    int calls = 0;

    // Each save request made while this object lives gets the stored path as its answer. The
    // lambda captures this, so the object must outlive every request. An empty path makes the
    // dialog count as cancelled.
    explicit SaveAnswer(const QString &answer) : path(answer)
    {
        SaveFileChooser::setResponder([this](const SaveFileChooser::Request &request) {
            // Only the last request is kept. calls counts every request, so a test can check that
            // the dialog was not asked a second time.
            asked = request;
            ++calls;
            return path;
        });
    }
    // Clearing the responder keeps later code from calling a lambda whose object no longer exists.
    ~SaveAnswer() { SaveFileChooser::setResponder({}); }
};

// Three estimates of the brigades "Первая", "Вторая", "Первая".
struct Journal3
{
    TestDatabase t;
    std::unique_ptr<AppContext> context;

    // Totals are stored as text and brigades are set with plain SQL. The first and third estimates
    // share a brigade, so a filter on it should keep two of the three rows.
    Journal3()
    {
        const int a = t.addEstimate(QDate(2009, 3, 10), 1, QStringLiteral("Иванов"));
        const int b = t.addEstimate(QDate(2009, 3, 11), 2, QStringLiteral("Петров"));
        const int c = t.addEstimate(QDate(2009, 3, 12), 3, QStringLiteral("Сидоров"));
        t.setRootTotal(a, QStringLiteral("1000"));
        t.setRootTotal(b, QStringLiteral("20.5"));
        t.setRootTotal(c, QStringLiteral("300"));
        const QString brigade = QStringLiteral("update BSmeta set Brigade = ? where Id = ?");
        t.db().exec(brigade, {QStringLiteral("Первая"), a});
        t.db().exec(brigade, {QStringLiteral("Вторая"), b});
        t.db().exec(brigade, {QStringLiteral("Первая"), c});
        // Only the third estimate has a payment, so the first exported row ends with an empty
        // payment cell.
        t.addPayment(c, QDate(2009, 3, 13), QStringLiteral("150"));
        context = t.context();
    }
};

} // namespace

class TestTfExportData : public QObject
{
    Q_OBJECT

private slots:
    // The format is stored as the enum's int, and journalAsShown passes it straight to
    // setCurrentRow. The test therefore holds only while Spreadsheet is row 0 and WebPage is row 1
    // of the format list.
    void journalAsShown_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("spreadsheet") << int(TfExportData::Spreadsheet);
        QTest::newRow("web page") << int(TfExportData::WebPage);
    }
    void journalAsShown()
    {
        QFETCH(int, format);
        Journal3 j;
        TfMain journal(*j.context);
        journal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&journal));
        // Only the brigade "Первая" is kept, so the second estimate must be missing from both
        // outputs.
        journal.setColumnCondition({JournalModel::ColBrigade, ColumnCondition::Kind::Equals, QStringLiteral("Первая")});
        // Only Дата, Заказчик, По смете and Оплата shown, Заказчик moved first.
        for (const int hidden : {JournalModel::ColNn, JournalModel::ColObject, JournalModel::ColWork,
                                 JournalModel::ColBrigade, JournalModel::ColRashod, JournalModel::ColContractor})
            journal.list()->setColumnHidden(hidden, true);
        // moveSection changes only the visual order; the customer column keeps its logical index.
        // The export is expected to follow the visual order, with the customer column before the
        // date.
        QHeaderView *header = journal.list()->horizontalHeader();
        header->moveSection(header->visualIndex(JournalModel::ColCustomer), 0);

        const QString path = j.t.programDir() + (format == TfExportData::WebPage ? QStringLiteral("/список.htm")
                                                                                  : QStringLiteral("/список.xlsx"));
        SaveAnswer answer(path);
        int result = 0;
        // The handler drives the dialog when it appears after the action is triggered below. It
        // picks the format, accepts with Return and stores the dialog's result for the checks that
        // follow.
        whenShown(QStringLiteral("TfExportData"), [&](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Экспорт <Список смет>"));
            auto *formats = child<QListWidget>(dialog, "cbFormat");
            QCOMPARE(formats->count(), 2);
            QCOMPARE(formats->item(0)->text(), QStringLiteral("Таблица Excel (XLSX)"));
            QCOMPARE(formats->item(1)->text(), QStringLiteral("Web-страница (HTML)"));
            // A fresh settings file holds no stored format, so the list starts on its first row.
            QCOMPARE(formats->currentRow(), 0);  // the first choice ever
            formats->setCurrentRow(format);
            QTest::keyClick(formats, Qt::Key_Return);
            result = static_cast<QDialog *>(dialog)->result();
        });
        journal.findChild<QAction *>(QStringLiteral("actExport"))->trigger();
        QCOMPARE(result, 1);
        // The caption passed to the dialog becomes the suggested file name, and the default suffix
        // follows the chosen format.
        QCOMPARE(answer.asked.fileName, QStringLiteral("Список смет"));
        QCOMPARE(answer.asked.defaultSuffix, format == TfExportData::WebPage ? QStringLiteral("htm") : QStringLiteral("xlsx"));

        QStringList rows;
        // The workbook is read back row by row. The web page is only searched for its header and
        // data rows, and the check returns early.
        if (format == TfExportData::Spreadsheet) {
            rows = workbookRows(path);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString page = QString::fromUtf8(file.readAll());
            QVERIFY(page.contains(u"<th>Заказчик</th><th>Дата</th><th class=\"n\">По смете</th><th class=\"n\">Оплата</th>"));
            // Money is written with two decimals, so the total 300 shows as "300.00" and the
            // payment 150 as "150.00".
            QVERIFY(page.contains(u"<td>Сидоров</td><td>12.03.09</td><td class=\"n\">300.00</td><td class=\"n\">150.00</td>"));
            QVERIFY(!page.contains(u"Петров"));
            return;
        }
        // The first row has no payment, so its last tab-separated cell is empty.
        QCOMPARE(rows, QStringList({QStringLiteral("Заказчик\tДата\tПо смете\tОплата"),
                                    QStringLiteral("Иванов\t10.03.09\t1000.00\t"),
                                    QStringLiteral("Сидоров\t12.03.09\t300.00\t150.00")}));
    }

    void cancelledSaveWritesNothingAndTheFormatIsRemembered()
    {
        Journal3 j;
        TfMain journal(*j.context);
        journal.show();
        SaveAnswer answer{QString()};  // the save dialog cancelled
        IniFile &ini = j.context->ini();
        {
            TfExportData dialog(ini, QStringLiteral("Список смет"), *journal.list());
            dialog.show();
            child<QListWidget>(&dialog, "cbFormat")->setCurrentRow(TfExportData::WebPage);
            // F10 accepts the dialog. The single request to the save dialog and its filter show
            // that HTML was the format asked for.
            QTest::keyClick(&dialog, Qt::Key_F10);
            QCOMPARE(dialog.result(), 1);
            QCOMPARE(answer.calls, 1);
            QCOMPARE(answer.asked.filter, QStringLiteral("Web-страница HTML (*.htm *.html)"));
        }
        // The cancelled save leaves no exported file of either type in the program folder.
        QVERIFY(QDir(j.t.programDir()).entryList({QStringLiteral("*.htm*"), QStringLiteral("*.xlsx")}).isEmpty());
        // The next export starts with the format chosen last, also after a restart.
        IniFile reread(ini.fileName());
        TfExportData next(reread, QStringLiteral("Список смет"), *journal.list());
        QCOMPARE(next.format(), TfExportData::WebPage);
        next.show();
        // Escape closes the dialog without a new save request, so calls stays at 1.
        QTest::keyClick(&next, Qt::Key_Escape);
        QCOMPARE(next.result(), 2);
        QCOMPARE(answer.calls, 1);
    }

    // Texts that name a known format map to that format. The row "anything else" shows that an
    // unrecognised text falls back to Spreadsheet.
    void formatNamedInASettingsFile_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("format");
        QTest::newRow("xlsx") << QStringLiteral("xlsx") << int(TfExportData::Spreadsheet);
        QTest::newRow("an older xls") << QStringLiteral("xls") << int(TfExportData::Spreadsheet);
        QTest::newRow("the older list's caption") << QStringLiteral("Таблица Excel (XLS)") << int(TfExportData::Spreadsheet);
        QTest::newRow("html") << QStringLiteral("html") << int(TfExportData::WebPage);
        QTest::newRow("htm") << QStringLiteral("htm") << int(TfExportData::WebPage);
        QTest::newRow("the list's second item") << QStringLiteral("1") << int(TfExportData::WebPage);
        QTest::newRow("anything else") << QStringLiteral("pdf") << int(TfExportData::Spreadsheet);
    }
    void formatNamedInASettingsFile()
    {
        QFETCH(QString, stored);
        QFETCH(int, format);
        Journal3 j;
        IniFile &ini = j.context->ini();
        ini.write(Setting<QString>{"ExportData", "Format", QString()}, stored);
        // An empty view is enough here because only the stored format is read.
        QTableView list;
        TfExportData dialog(ini, QStringLiteral("Список смет"), list);
        QCOMPARE(int(dialog.format()), format);
    }
};

QTEST_MAIN(TestTfExportData)
#include "tst_tfexportdata.moc"
