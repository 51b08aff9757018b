// The journal list written to a spreadsheet and to a web page, read back by readers of other
// makers: xlsx2csv for the workbook, Python's HTML parser for the page.
#include "filesizelimit.h"
#include "russiannumbers.h"
#include "journal/journal.h"
#include "journal/journalfilter.h"
#include "journal/journalmodel.h"
#include "io/sheetreader.h"
#include "reports/gridexport.h"
#include "reports/gridtable.h"
#include "reports/reporterror.h"
#include "reports/workbookfile.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Runs a program and gives its standard output; a failure ends the test program.
QString output(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList lines(const QString &text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// The page's header row and rows as tab-separated lines, and the alignment of every cell.
const char *const HtmlTable = R"(
import sys
from html.parser import HTMLParser
class Table(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None; self.classes = []
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        if tag in ('td', 'th'):
            self.cell = ''; self.classes.append(dict(attrs).get('class', ''))
    def handle_endtag(self, tag):
        if tag in ('td', 'th'): self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
t = Table(); t.feed(open(sys.argv[1], encoding='utf-8').read())
for row in t.rows: print('\t'.join(row))
print('classes:' + ','.join(t.classes[:len(t.rows[0])]) if t.rows else 'classes:')
)";

// Three estimates of two brigades; the list shows the first brigade's two, with the columns
// Заказчик, Дата, N/n, По смете, Оплата and Скидка in that order.
struct ShownJournal
{
    TestDatabase t;
    JournalModel model;
    JournalProxy proxy;

    ShownJournal()
    {
        const int a = t.addEstimate(QDate(2009, 3, 10), 1, QStringLiteral("Иванов <и сыновья> & Ко"));
        const int b = t.addEstimate(QDate(2009, 3, 11), 2, QStringLiteral("Петров"));
        const int c = t.addEstimate(QDate(2009, 3, 12), 3, QStringLiteral("Сидоров"));
        t.setRootTotal(a, QStringLiteral("1000"));
        t.setRootTotal(b, QStringLiteral("1234.5678"));
        t.setRootTotal(c, QStringLiteral("50"));
        const QString update = QStringLiteral("update BSmeta set Skidka = ?, Brigade = ? where Id = ?");
        t.db().exec(update, {SqlValue::money(Money::fromInt(10)), QStringLiteral("Первая"), a});
        t.db().exec(update, {SqlValue::money(std::nullopt), QStringLiteral("Первая"), b});
        t.db().exec(update, {SqlValue::money(std::nullopt), QStringLiteral("Вторая"), c});
        t.addPayment(a, QDate(2009, 3, 15), QStringLiteral("100.5"));
        model.setRows(Journal::load(t.db()));
        proxy.setJournalModel(&model);
        JournalFilter filter;
        filter.set({JournalModel::ColBrigade, ColumnCondition::Kind::Equals, QStringLiteral("Первая")});
        proxy.setFilter(filter);
    }

    GridTable table()
    {
        return GridTable::fromModel(proxy,
                                    {JournalModel::ColCustomer, JournalModel::ColDate, JournalModel::ColNn,
                                     JournalModel::ColSumSmeta, JournalModel::ColOplata, JournalModel::ColSkidka},
                                    QStringLiteral("Список смет"));
    }
};

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT

private slots:
    // A Russian user's C library writes numbers with a decimal comma, which a workbook cannot
    // hold; the numbers read back the same under it.
    void spreadsheetHoldsNumbersAndDatesInTheListFormats_data()
    {
        QTest::addColumn<bool>("russianNumbers");
        QTest::newRow("C") << false;
        QTest::newRow("ru_RU") << true;
    }
    void spreadsheetHoldsNumbersAndDatesInTheListFormats()
    {
        QFETCH(bool, russianNumbers);
        ShownJournal journal;
        const QString path = journal.t.programDir() + QStringLiteral("/журнал.xlsx");
        {
            std::optional<RussianNumbers> numbers;
            if (russianNumbers) {
                numbers.emplace();
                QVERIFY2(numbers->isActive(), numbers->error().constData());
            }
            GridExport::writeXlsx(journal.table(), path);
        }

        // As the list shows them: the cells' own formats ("dd.mm.yy", "0.00"). The reader leaves
        // a percentage as the fraction a worksheet keeps: 10% is 0.1.
        QCOMPARE(lines(output(QStringLiteral("xlsx2csv"), {QStringLiteral("-d"), QStringLiteral("tab"), path})),
                 QStringList({QStringLiteral("Заказчик\tДата\tN/n\tПо смете\tОплата\tСкидка"),
                              QStringLiteral("Иванов <и сыновья> & Ко\t10.03.09\t1\t900.00\t100.50\t0.1"),
                              QStringLiteral("Петров\t11.03.09\t2\t1234.57\t\t")}));
        // Numbers and dates are values, not text: a reader's own formats apply to them.
        QCOMPARE(lines(output(QStringLiteral("xlsx2csv"),
                              {QStringLiteral("-d"), QStringLiteral("tab"), QStringLiteral("--ignore-formats"),
                               QStringLiteral("float"), QStringLiteral("-f"), QStringLiteral("%Y-%m-%d"), path}))
                     .mid(1),
                 QStringList({QStringLiteral("Иванов <и сыновья> & Ко\t2009-03-10\t1\t900\t100.5\t0.1"),
                              QStringLiteral("Петров\t2009-03-11\t2\t1234.5678\t\t")}));
    }

    // The two characters a workbook's XML cannot carry are left out of a cell; the rest of its
    // text is written.
    void textWithCharactersAWorkbookCannotCarry()
    {
        GridTable table;
        table.title = QStringLiteral("Каталог");
        table.columns = {GridTable::Column{QStringLiteral("Наименование\uFFFF"), CellKind::Text}};
        table.rows = {{GridTable::Cell{QStringLiteral("Смесь\uFFFE штукатурная\uFFFF"), QVariant()}}};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("каталог.xlsx"));
        GridExport::writeXlsx(table, path);
        QCOMPARE(lines(output(QStringLiteral("xlsx2csv"), {QStringLiteral("-d"), QStringLiteral("tab"), path})),
                 QStringList({QStringLiteral("Наименование"), QStringLiteral("Смесь штукатурная")}));
    }

    // Text that reads as the format's escape of a character (_x0041_ is "A") is read back as
    // typed, also where two such runs share an underscore: the file holds the escape of its
    // underscore, and a reader that decodes escapes (the catalog import, as other spreadsheet
    // programs do) gets the typed text.
    void textLikeAnEscapeIsReadBackAsTyped()
    {
        const QString typed = QStringLiteral("Окно_x0041_x0042_ и _x00e9_, _x12_ _X0041_");
        GridTable table;
        table.title = QStringLiteral("Каталог");
        table.columns = {GridTable::Column{QStringLiteral("Код_x0041_"), CellKind::Text}};
        table.rows = {{GridTable::Cell{typed, QVariant()}}};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("каталог.xlsx"));
        GridExport::writeXlsx(table, path);
        QCOMPARE(lines(output(QStringLiteral("xlsx2csv"), {QStringLiteral("-d"), QStringLiteral("tab"), path})),
                 QStringList({QStringLiteral("Код_x005F_x0041_"),
                              QStringLiteral("Окно_x005F_x0041_x005F_x0042_ и _x005F_x00e9_, _x12_ _X0041_")}));
        QCOMPARE(SheetReader::readFile(path), QList<QStringList>({{QStringLiteral("Код_x0041_")}, {typed}}));

        // At a cell's limit whole typed characters are cut, never an escape in two.
        const QString longText = QString(WorkbookFile::CellTextLimit - 5, u'а') + QStringLiteral("_x0041_");
        table.rows = {{GridTable::Cell{longText, QVariant()}}};
        GridExport::writeXlsx(table, path);
        const QStringList written = lines(output(QStringLiteral("xlsx2csv"), {QStringLiteral("-d"), QStringLiteral("tab"), path}));
        QCOMPARE(written.size(), 2);
        QCOMPARE(written.last(), QString(WorkbookFile::CellTextLimit - 6, u'а'));
    }

    // While a workbook is written its numbers take a point; the user's other settings, among them
    // the language of the system's messages, stay the user's.
    void pointDecimalsKeepTheRestOfTheLocale()
    {
        RussianNumbers numbers;
        QVERIFY2(numbers.isActive(), numbers.error().constData());
        QVERIFY(std::setlocale(LC_TIME, "ru_RU.UTF-8"));
        const QByteArray month = nl_langinfo(MON_1);
        {
            const WorkbookFile::PointDecimals point;
            char text[16];
            std::snprintf(text, sizeof text, "%.1f", 1.5);
            QCOMPARE(QByteArray(text), QByteArray("1.5"));
            QCOMPARE(QByteArray(nl_langinfo(MON_1)), month);
        }
        std::setlocale(LC_TIME, "C");
        QCOMPARE(QString::fromUtf8(month), QStringLiteral("января"));
    }

    void webPageIsATableOfTheShownTexts()
    {
        ShownJournal journal;
        const QString path = journal.t.programDir() + QStringLiteral("/журнал.htm");
        GridExport::writeHtml(journal.table(), path);
        const QStringList parsed =
            lines(output(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(HtmlTable), path}));
        QCOMPARE(parsed,
                 QStringList({QStringLiteral("Заказчик\tДата\tN/n\tПо смете\tОплата\tСкидка"),
                              QStringLiteral("Иванов <и сыновья> & Ко\t10.03.09\t1\t900.00\t100.50\t10%"),
                              QStringLiteral("Петров\t11.03.09\t2\t1234.57\t\t"),
                              QStringLiteral("classes:,,n,n,n,n")}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray page = file.readAll();
        QVERIFY(page.contains("<meta charset=\"utf-8\">"));
        QVERIFY(page.contains("&lt;и сыновья&gt; &amp; Ко"));
    }

    void totalThatCannotBeReadIsWrittenAsItsText()
    {
        SKIP_ON_SERVER("a server column holds only values of its own type");
        TestDatabase t;
        const int bad = t.addEstimate(QDate(2009, 3, 10), 1, QStringLiteral("Петров"));
        t.db().exec(QStringLiteral("insert into BContent (IdSmeta, Id, ParentD, Name, Price, Tip, Koef, KoefOut, IdOrder) "
                                   "values (?, 1, 0, ?, ?, 1, 10000, 10000, 1)"),
                    {bad, QStringLiteral("Смета"), QStringLiteral("сто")});
        JournalModel model;
        model.setRows(Journal::load(t.db()));
        const QString path = t.programDir() + QStringLiteral("/журнал.xlsx");
        GridExport::writeXlsx(GridTable::fromModel(model, {JournalModel::ColCustomer, JournalModel::ColSumSmeta},
                                                   QStringLiteral("Список смет")),
                              path);
        QCOMPARE(lines(output(QStringLiteral("xlsx2csv"), {QStringLiteral("-d"), QStringLiteral("tab"), path})).last(),
                 QStringLiteral("Петров\tне читается"));
    }

    // A workbook has no day before 1 January 1900: such a date is written as the list shows it.
    void dateBeforeTheWorkbooksFirstDayIsItsText()
    {
        TestDatabase t;
        t.addEstimate(QDate(1899, 12, 31), 1, QStringLiteral("Петров"));
        t.addEstimate(QDate(1900, 3, 1), 2, QStringLiteral("Сидоров"));
        JournalModel model;
        model.setRows(Journal::load(t.db()));
        const QString path = t.programDir() + QStringLiteral("/журнал.xlsx");
        GridExport::writeXlsx(GridTable::fromModel(model, {JournalModel::ColCustomer, JournalModel::ColDate},
                                                   QStringLiteral("Список смет")),
                              path);
        QCOMPARE(lines(output(QStringLiteral("xlsx2csv"), {QStringLiteral("-d"), QStringLiteral("tab"),
                                                           QStringLiteral("-f"), QStringLiteral("%Y-%m-%d"), path}))
                     .mid(1),
                 QStringList({QStringLiteral("Петров\t31.12.99"), QStringLiteral("Сидоров\t1900-03-01")}));
    }

    void unwritableFileIsReportedAndNothingIsLeft()
    {
        ShownJournal journal;
        const QString missing = journal.t.programDir() + QStringLiteral("/нет такой папки/журнал");
        QVERIFY_THROWS_EXCEPTION(ReportError, GridExport::writeXlsx(journal.table(), missing + QStringLiteral(".xlsx")));
        QVERIFY_THROWS_EXCEPTION(ReportError, GridExport::writeHtml(journal.table(), missing + QStringLiteral(".htm")));
        QVERIFY(!QFile::exists(missing + QStringLiteral(".xlsx")));
    }

    // A workbook that does not fit on the disk: the message names the file the user chose (not
    // the partial one beside it) and keeps the system's reason.
    void fullDiskNamesTheChosenFile()
    {
        ShownJournal journal;
        const QString path = journal.t.programDir() + QStringLiteral("/журнал.xlsx");
        try {
            const FileSizeLimit fullDisk(1024);
            GridExport::writeXlsx(journal.table(), path);
            QFAIL("written on a full disk");
        } catch (const ReportError &error) {
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
            QVERIFY2(error.detail().contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error.detail()));
        }
        QVERIFY(!QFile::exists(path));

        // The web page is short enough to stay in the file buffer until the file is put in place.
        const QString page = journal.t.programDir() + QStringLiteral("/журнал.htm");
        QFile older(page);
        QVERIFY(older.open(QIODevice::WriteOnly) && older.write("older") == 5);
        older.close();
        try {
            const FileSizeLimit fullDisk(512);
            GridExport::writeHtml(journal.table(), page);
            QFAIL("written on a full disk");
        } catch (const ReportError &error) {
            QVERIFY2(error.detail().contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error.detail()));
        }
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older"));
    }
};

QTEST_GUILESS_MAIN(TestGridExport)
#include "tst_gridexport.moc"
