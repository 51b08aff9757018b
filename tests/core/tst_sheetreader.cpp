// Reading the block around A1 of the first worksheet from .xlsx, .xls, .ods and .csv files the
// tests write themselves: .xlsx with libxlsxwriter, .xls with python3-xlwt (the system's
// /usr/bin/python3), .ods and broken packages as zip files of XML text, .csv as bytes.

#include "io/compoundfile.h"
#include "io/csvreader.h"
#include "io/odsreader.h"
#include "io/sheeterror.h"
#include "io/sheetnumberformat.h"
#include "io/sheetreader.h"
#include "io/xlsreader.h"
#include "io/xlsxreader.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <optional>

using Block = QList<QStringList>;
using XlsxWriter = std::function<void(lxw_workbook *, lxw_worksheet *)>;
using BytePatch = std::function<void(QByteArray &)>;

// Registering these types lets QTest::addColumn and QFETCH carry writer callbacks, byte patches
// and error kinds as test data; without the declarations those data columns would not compile.
Q_DECLARE_METATYPE(XlsxWriter)
Q_DECLARE_METATYPE(BytePatch)
Q_DECLARE_METATYPE(SheetError::Kind)

namespace {

// A block written as rows separated by "\n" and cells by "|".
Block grid(const char *text)
{
    // Splitting keeps empty parts, so "1||" becomes three cells with the last two empty, and
    // "a|b\n1|2" becomes two rows of two cells each.
    Block rows;
    for (const QString &line : QString::fromUtf8(text).split(u'\n'))
        rows.append(line.split(u'|'));
    return rows;
}

// Set only when a read fails and never cleared, so its text means something only in the failure
// message of the QVERIFY2 that follows a failed readBlock.
QString lastError;

// The block of a file, or nothing with the error kept in lastError.
std::optional<Block> readBlock(const QString &path, const SheetLimits &limits = SheetLimits())
{
    try {
        // Only SheetError is caught; any other exception leaves the test function and fails it
        // there.
        return SheetReader::readFile(path, limits);
    } catch (const SheetError &error) {
        // The error's full text is kept so that the failure report shows all of it.
        lastError = error.fullText();
        return std::nullopt;
    }
}

// Gives the kind of SheetError a read throws, or nothing when the file is read without error, so
// comparing with an expected kind also fails when a file that should be refused is accepted.
std::optional<SheetError::Kind> refusal(const QString &path, const SheetLimits &limits = SheetLimits())
{
    try {
        // The block read here is thrown away; only whether the read fails, and how, matters.
        SheetReader::readFile(path, limits);
    } catch (const SheetError &error) {
        return error.kind();
    }
    return std::nullopt;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY and QCOMPARE in a helper record the failure and return from the helper only; the
    // calling test goes on and then fails on the file it expected to find.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // A helper that returns a value cannot use QVERIFY, which returns void, so an unreadable file
    // aborts the whole run instead.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// ---- writing the spreadsheets --------------------------------------------------------------

void writeXlsx(const QString &path, const XlsxWriter &write, bool constantMemory = false)
{
    lxw_workbook_options options{};
    // In constant_memory mode libxlsxwriter streams each row to disk and writes strings inline
    // rather than through the shared string table; the xlsx row about inline strings depends on
    // that.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    // encodeName turns the path into the local 8-bit form the C library opens.
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    QVERIFY(workbook);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Лист1");
    // The callback fills the first sheet before the second one is added, so its cells are the ones
    // the reader must pick.
    write(workbook, sheet);
    // A second sheet with text of its own checks that only the first worksheet is read; "другой
    // лист" must never appear in a read block.
    lxw_worksheet *other = workbook_add_worksheet(workbook, "Лист2");
    worksheet_write_string(other, 0, 0, "другой лист", nullptr);
    // Closing is what writes the file; a failure here means there is no .xlsx to read.
    QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);
}

lxw_format *numberFormat(lxw_workbook *workbook, const char *code)
{
    // Each call adds a new format object to the workbook, which keeps and frees it; callers pass
    // the pointer straight to a write call.
    lxw_format *format = workbook_add_format(workbook);
    format_set_num_format(format, code);
    return format;
}

// An .xls written by xlwt. The body writes through put(row, column, value[, format]); formula
// results, which xlwt leaves for Excel to compute, are stored as RESULTS gives them, as Excel
// would have saved them.
void writeXls(const QString &path, const QString &body)
{
    // The script swaps xlwt's formula record constructor for one that stores RESULTS[(row, col)],
    // or 0.0 when absent, as the cached result: row, column and format index as three 16-bit
    // values, the result as a double, a 16-bit and a 32-bit zero, then the formula's tokens. The
    // body is pasted between this setup and the save, so it may use put, RESULTS, book, sheet,
    // datetime and xlwt.
    const QString script = QStringLiteral(R"(
import datetime, struct, sys, xlwt
from xlwt import BIFFRecords
RESULTS = {}
def formula_record(self, row, col, xf_index, rpn, calc_flags=0):
    self._rec_data = struct.pack('<3HdHL', row, col, xf_index, RESULTS.get((row, col), 0.0), 0, 0) + rpn
BIFFRecords.FormulaRecord.__init__ = formula_record
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Лист1')
def put(row, col, value, fmt=None):
    sheet.write(row, col, value, xlwt.easyxf(num_format_str=fmt) if fmt else xlwt.Style.default_style)
)") + body + QStringLiteral(R"(
book.add_sheet('Лист2').write(0, 0, 'другой лист')
book.save(sys.argv[1])
)");
    QProcess python;
    // With -c, the arguments after the script land in sys.argv[1:], so the output path reaches
    // book.save as sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // The wait is capped at 30 seconds, so a hung interpreter fails the test instead of blocking
    // the run.
    QVERIFY(python.waitForFinished(30000));
    // Python's standard error, holding the traceback when xlwt is missing or the body is wrong,
    // becomes the failure message.
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
}

using ZipEntries = QList<std::pair<QString, QByteArray>>;

void writeZip(const QString &path, const ZipEntries &entries)
{
    // The old file is removed first so that entries from an earlier row never mix into the new
    // archive.
    QFile::remove(path);
    int error = 0;
    // ZIP_TRUNCATE also drops any existing content, so the archive starts empty either way.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(archive);
    for (const auto &[name, data] : entries) {
        // With freep set to 0 libzip neither copies nor frees the buffer and reads it when
        // zip_close writes the archive, so each entry's bytes must stay alive until then; they do
        // because the caller owns entries.
        zip_source_t *source = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        QVERIFY(source);
        // Entry names are passed as UTF-8, with the flag saying so.
        QVERIFY(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0);
    }
    // zip_close is where the archive is actually written; a nonzero result means no usable file.
    QCOMPARE(zip_close(archive), 0);
}

// The smallest package Excel opens: one worksheet and, when given, shared strings.
ZipEntries xlsxPackage(const QByteArray &sheetData, const QByteArray &sharedStrings = QByteArray(),
                       const QByteArray &sheetPrologue = QByteArray())
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The workbook relationships always point to sharedStrings.xml, but that part is added only
    // when sharedStrings is non-empty, so rows that use inline strings need no table.
    // sheetPrologue replaces the sheet's XML declaration, which is how the DOCTYPE row puts a
    // declaration in front of the worksheet element.
    ZipEntries entries{
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + relationships + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + relationships + "\">"
         "<sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + relationships + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + relationships + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         (sheetPrologue.isEmpty() ? QByteArray("<?xml version=\"1.0\"?>") : sheetPrologue) + "<worksheet xmlns=\""
             + main + "\"><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
    // An empty argument means no shared strings part at all, not an empty table.
    if (!sharedStrings.isEmpty())
        entries.append({QStringLiteral("xl/sharedStrings.xml"), sharedStrings});
    return entries;
}

QByteArray sharedStringsXml(const QByteArray &items, const QByteArray &prologue = "<?xml version=\"1.0\"?>")
{
    // The default prologue is a bare XML declaration; the entity-expansion row passes one that
    // also opens a DTD before the sst element.
    return prologue + "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + items + "</sst>";
}

// The content of an .ods: the rows of the first table, and automatic styles when given. A second
// table follows that the import must not read.
QByteArray odsContent(const QString &rows, const QString &styles = QString())
{
    // Everything is built as a QString and encoded to UTF-8 at the end; the styles go into
    // automatic-styles, where cells find them through table:style-name.
    return (QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" office:version=\"1.2\">"
                "<office:automatic-styles>")
            + styles
            + QStringLiteral("</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"Лист1\">")
            + rows
            + QStringLiteral("</table:table><table:table table:name=\"Лист2\"><table:table-row><table:table-cell "
                             "office:value-type=\"string\"><text:p>другой лист</text:p></table:table-cell>"
                             "</table:table-row></table:table></office:spreadsheet></office:body>"
                             "</office:document-content>"))
        .toUtf8();
}

ZipEntries odsPackage(const QByteArray &content)
{
    // Only the mimetype entry with the spreadsheet media type and content.xml are written: no
    // manifest and no styles.xml, so every style a row needs must sit in the automatic styles of
    // content.xml.
    return {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
            {QStringLiteral("content.xml"), content}};
}

QString row(const QString &cells, int repeated = 1)
{
    // The repeat attribute is written only when repeated is above 1, so row(x) gives a plain row
    // and row(x, 3) adds number-rows-repeated="3".
    const QString repeat = repeated > 1 ? QStringLiteral(" table:number-rows-repeated=\"%1\"").arg(repeated) : QString();
    return QStringLiteral("<table:table-row%1>%2</table:table-row>").arg(repeat, cells);
}

QString textCell(const QString &text, int repeated = 1)
{
    // As in row, a count of 1 leaves the attribute out; textCell(t, 3) stands for three identical
    // cells in a row.
    const QString repeat = repeated > 1 ? QStringLiteral(" table:number-columns-repeated=\"%1\"").arg(repeated) : QString();
    return QStringLiteral("<table:table-cell office:value-type=\"string\"%1><text:p>%2</text:p></table:table-cell>")
        .arg(repeat, text);
}

QString floatCell(const char *value, const char *style = nullptr)
{
    const QString styleName = style ? QStringLiteral(" table:style-name=\"%1\"").arg(QLatin1String(style)) : QString();
    // The paragraph holds only "…", so a read that shows the number proves the reader takes
    // office:value and the cell style and ignores the displayed text.
    return QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"%1\"%2><text:p>…</text:p>"
                          "</table:table-cell>")
        .arg(QLatin1String(value), styleName);
}

QString emptyCells(int repeated)
{
    // One self-closing cell that stands for a run of empty columns, the way a saved sheet writes
    // the blank rest of a row.
    return QStringLiteral("<table:table-cell table:number-columns-repeated=\"%1\"/>").arg(repeated);
}

// The same archive with every entry's headers claiming an inflated size of 1,000 bytes.
QByteArray understateSizes(QByteArray zip)
{
    // Each local file header starts with PK\3\4 and holds its uncompressed size at offset 22; each
    // central directory header starts with PK\1\2 and holds it at offset 24. Both are set to 1000,
    // so only the bytes actually inflated can show how big an entry is.
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4))
        qToLittleEndian(quint32(1000), zip.data() + at + 22);
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        qToLittleEndian(quint32(1000), zip.data() + at + 24);
    return zip;
}

// ---- the BIFF records of an .xls -------------------------------------------------------------

// xlwt writes the workbook stream from the first sector on, after the 512-byte header.
constexpr qsizetype XlsStreamAt = 512;

// Where the n-th record of a type starts in an .xls written by xlwt, or -1.
qsizetype findRecord(const QByteArray &file, quint16 type, int nth = 0)
{
    // Each BIFF record is a 16-bit type and a 16-bit body size followed by the body, so the walk
    // steps over 4 plus size bytes; at + 4 <= size keeps every header read inside the file.
    for (qsizetype at = XlsStreamAt; at + 4 <= file.size();) {
        const quint16 recordType = qFromLittleEndian<quint16>(file.constData() + at);
        const quint16 size = qFromLittleEndian<quint16>(file.constData() + at + 2);
        if (recordType == 0)
            break;  // the padding after the last substream
        // nth is decremented only for records of the wanted type, so nth = 1 returns the second
        // such record and skips the first.
        if (recordType == type && nth-- == 0)
            return at;
        at += 4 + size;
    }
    return -1;
}

void put16(QByteArray &file, qsizetype at, quint16 value)
{
    // A -1 from findRecord fails the test here and skips the write, which would otherwise land
    // before the start of the buffer.
    QVERIFY(at >= 0);
    qToLittleEndian(value, file.data() + at);
}

void put32(QByteArray &file, qsizetype at, quint32 value)
{
    QVERIFY(at >= 0);
    // Same check as put16; the write is little-endian, as all BIFF and compound file fields are.
    qToLittleEndian(value, file.data() + at);
}

// BIFF8 record types the patches look for: the used-range record, a cell holding an index into the
// shared strings, the shared string table itself, a sheet's entry in the workbook globals, and the
// record that opens each substream.
constexpr quint16 Dimension = 0x0200;
constexpr quint16 LabelSst = 0x00FD;
constexpr quint16 SharedStrings = 0x00FC;
constexpr quint16 BoundSheet = 0x0085;
constexpr quint16 Bof = 0x0809;

// Shared by the xls rows and the refusals, so each patched refusal starts from a file that is
// known to read.
const char *const XlsPriceList = R"(
put(0, 0, 'Название'); put(0, 1, 'Ед.изм.'); put(0, 2, 'Цена')
put(1, 0, 'Штукатурка'); put(1, 1, 'м2'); put(1, 2, 12.3)
put(2, 0, 'Гвозди'); put(2, 1, 'шт'); put(2, 2, 1500)
)";

} // namespace

// Every row works in one temporary folder made for the whole run; fixed names like sheet.xlsx are
// overwritten row by row, and the _data functions build real files through the made.* helpers
// before any row runs.
class TestSheetReader : public QObject
{
    Q_OBJECT

private:
    // QTemporaryDir removes the folder and all files in it when the test object is destroyed.
    QTemporaryDir m_dir;

    // Names are joined onto the temporary folder, so every file a row writes stays inside it.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A file made by the writer in the test's folder; its content.
    QByteArray xlsFile(const char *body)
    {
        // Each of these helpers writes a fixed made.* file and returns its bytes, so a _data
        // function can put a whole file into a row and the test writes it under the name it needs.
        const QString file = path(QStringLiteral("made.xls"));
        writeXls(file, QString::fromUtf8(body));
        return readBytes(file);
    }
    QByteArray zipFile(const ZipEntries &entries)
    {
        const QString file = path(QStringLiteral("made.zip"));
        writeZip(file, entries);
        return readBytes(file);
    }
    QByteArray xlsxFile(const XlsxWriter &write)
    {
        const QString file = path(QStringLiteral("made.xlsx"));
        writeXlsx(file, write);
        return readBytes(file);
    }

private slots:
    void initTestCase()
    {
        // All later rows write into this folder, so a failure to create it stops the run at once.
        QVERIFY(m_dir.isValid());
        // Without the interpreter every xls row would fail on the script; checking once here gives
        // one clear reason.
        QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/python3")), "python3-xlwt writes the .xls files");
    }

    // ---- numbers as the sheet shows them ------------------------------------------------------

    void numberText_data()
    {
        // Each row gives a cell value, an Excel number format code and the text the sheet should
        // show; an empty code stands for a cell with no code given.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer without decimals") << 1500.0 << QStringLiteral("General") << QStringLiteral("1500");
        QTest::newRow("shortest decimal") << 12.3 << QStringLiteral("General") << QStringLiteral("12.3");
        // 0.1 + 0.2 is stored as 0.30000000000000004 and shows as 0.3; the product 1.15 * 3 also
        // carries binary noise and shows as 3.45.
        QTest::newRow("binary noise of a sum") << 0.1 + 0.2 << QStringLiteral("General") << QStringLiteral("0.3");
        QTest::newRow("noise of a product") << 1.15 * 3 << QStringLiteral("General") << QStringLiteral("3.45");
        QTest::newRow("negative") << -0.5 << QString() << QStringLiteral("-0.5");
        // Neither tiny nor huge values switch to exponent form: 3e-7 keeps all its zeros and 1e20
        // all twenty-one digits.
        QTest::newRow("small without exponent") << 3e-7 << QString() << QStringLiteral("0.0000003");
        QTest::newRow("large without exponent") << 1e20 << QString() << QStringLiteral("100000000000000000000");
        QTest::newRow("two decimals pad") << 12.0 << QStringLiteral("0.00") << QStringLiteral("12.00");
        // The double nearest 2.675 lies just below it, so rounding the raw binary value would give
        // 2.67; the expected 2.68 asks for the decimal 2.675 rounded half up.
        QTest::newRow("two decimals round half up") << 2.675 << QStringLiteral("0.00") << QStringLiteral("2.68");
        // Grouping, literal currency text and locale currency tags are all left out, so 1234.5
        // comes back as 1234.50 in each of these rows.
        QTest::newRow("grouping dropped") << 1234.5 << QStringLiteral("#,##0.00") << QStringLiteral("1234.50");
        QTest::newRow("currency literal") << 1234.5 << QStringLiteral("#,##0.00\\ \"р.\"") << QStringLiteral("1234.50");
        QTest::newRow("locale currency") << 7.0 << QStringLiteral("#,##0.00\\ [$₽-419]") << QStringLiteral("7.00");
        // 0.0# keeps one or two decimals: 0.125 rounds half up to 0.13, while 0.1 keeps one
        // decimal and does not become 0.10.
        QTest::newRow("optional decimals") << 0.125 << QStringLiteral("0.0#") << QStringLiteral("0.13");
        QTest::newRow("optional decimals dropped") << 0.1 << QStringLiteral("0.0#") << QStringLiteral("0.1");
        QTest::newRow("whole rounds") << 12345678.9 << QStringLiteral("0") << QStringLiteral("12345679");
        // 9.995 rounded to two places gives 10.00, which adds a digit in front of the point.
        QTest::newRow("carry into a new digit") << 9.995 << QStringLiteral("0.00") << QStringLiteral("10.00");
        QTest::newRow("half up to one") << 0.5 << QStringLiteral("0") << QStringLiteral("1");
        // Only 15 significant digits are kept: 123456789012345678 becomes 123456789012346 followed
        // by three zeros.
        QTest::newRow("past 15 digits as Excel keeps them") << 123456789012345678.0 << QString()
                                                           << QStringLiteral("123456789012346000");
        // -0.004 rounds to zero and loses its sign, giving 0.00 rather than -0.00.
        QTest::newRow("negative zero after rounding") << -0.004 << QStringLiteral("0.00") << QStringLiteral("0.00");
        // Only the first section of the code is used, so -12.5 keeps its own minus and gets two
        // decimals.
        QTest::newRow("negative section ignored") << -12.5 << QStringLiteral("0.00;[Red]-0.00") << QStringLiteral("-12.50");
        // Percent and exponent codes leave the value as stored: 0.15 stays 0.15, not 15%, and 1.5
        // stays 1.5.
        QTest::newRow("percent as the value") << 0.15 << QStringLiteral("0%") << QStringLiteral("0.15");
        QTest::newRow("exponent as the value") << 1.5 << QStringLiteral("0.00E+00") << QStringLiteral("1.5");
        // In the 1900 system serial 39934 is 1 May 2009; every date code, whatever its locale or
        // layout and even a lone mmm, yields dd.mm.yyyy.
        QTest::newRow("date") << 39934.0 << QStringLiteral("dd.mm.yyyy") << QStringLiteral("01.05.2009");
        QTest::newRow("date of another locale") << 39934.0 << QStringLiteral("[$-409]mmm d, yyyy")
                                                << QStringLiteral("01.05.2009");
        QTest::newRow("month alone is a date") << 39934.0 << QStringLiteral("mmm") << QStringLiteral("01.05.2009");
        // Serial 59 is 28 February 1900, before the 29 February that the 1900 system counts as
        // serial 60, so no day shift is applied.
        QTest::newRow("date before March 1900") << 59.0 << QStringLiteral("dd.mm.yyyy") << QStringLiteral("28.02.1900");
        // The fraction is the time of day: .5 adds 12:00, and 0.75 alone shows as 18:00.
        QTest::newRow("date and time") << 39934.5 << QStringLiteral("dd.mm.yyyy h:mm") << QStringLiteral("01.05.2009 12:00");
        QTest::newRow("time") << 0.75 << QStringLiteral("h:mm") << QStringLiteral("18:00");
        // Serial 3000000 lies beyond 31 December 9999, serial 2958465, so the value is shown as a
        // plain number.
        QTest::newRow("date past 9999 stays a number") << 3e6 << QStringLiteral("dd.mm.yyyy") << QStringLiteral("3000000");
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, code);
        QFETCH(QString, text);
        // Rows with an empty code expect the same output as General.
        QCOMPARE(SheetNumberFormat::fromExcelCode(code).text(value), text);
    }

    void builtInFormats()
    {
        // Built-in ids: 14 is the short date, 4 is #,##0.00 and 0 is General; the last call counts
        // serial 0 in the 1904 system, which is 1 January 1904.
        QCOMPARE(SheetNumberFormat::fromExcelId(14).text(39934.0), QStringLiteral("01.05.2009"));
        QCOMPARE(SheetNumberFormat::fromExcelId(4).text(1234.5), QStringLiteral("1234.50"));
        QCOMPARE(SheetNumberFormat::fromExcelId(0).text(1234.5), QStringLiteral("1234.5"));
        QCOMPARE(SheetNumberFormat::fromExcelId(14).text(0.0, SheetNumberFormat::DateSystem::From1904),
                 QStringLiteral("01.01.1904"));
    }

    // ---- the block around A1 (the same collector serves every format; CSV writes it plainly) ---

    void block_data()
    {
        // Each row is semicolon-separated CSV and the block expected from it; since CSV has no
        // formats, the rows test only how far the block around A1 reaches.
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<Block>("block");
        // The empty line after 1;2 ends the block, so 3;4 is never read.
        QTest::newRow("stops at an empty row") << QByteArray("a;b\n1;2\n\n3;4\n") << grid("a|b\n1|2");
        // Column C is empty in both rows, so x and y beyond it are left out.
        QTest::newRow("stops at an empty column") << QByteArray("a;b;;x\n1;2;;y\n") << grid("a|b\n1|2");
        // Shorter rows are padded with empty cells to the block's width of three.
        QTest::newRow("short rows padded") << QByteArray("a;b;c\n1\n2;3\n") << grid("a|b|c\n1||\n2|3|");
        // c sits at C3 and touches B2 only at a corner, yet the block grows to three rows and
        // three columns, with the gaps padded.
        QTest::newRow("a cell at the corner widens")
            << QByteArray("a;b;;\n1;2;;\n;;c;\n") << grid("a|b|\n1|2|\n||c");
        // Row 1 has only a, but row 2 reaches column C, so the block takes three columns and row 1
        // is padded.
        QTest::newRow("a wider row below widens the block")
            << QByteArray("a;;\n1;2;3\n") << grid("a||\n1|2|3");
        // d lies past the empty column C, so only A and B come back, and the trailing empty line
        // adds no row.
        QTest::newRow("a title past an empty column is not joined")
            << QByteArray("a;b;;d\n1;2;;4\n\n") << grid("a|b\n1|2");
        QTest::newRow("twelve columns come whole")
            << QByteArray("1;2;3;4;5;6;7;8;9;10;11;12\nа;б;в;г;д;е;ж;з;и;к;л;м\n")
            << grid("1|2|3|4|5|6|7|8|9|10|11|12\nа|б|в|г|д|е|ж|з|и|к|л|м");
        // No trailing line break: one row of titles is still a whole block.
        QTest::newRow("titles only") << QByteArray("Название;Цена") << grid("Название|Цена");
    }
    void block()
    {
        QFETCH(QByteArray, csv);
        QFETCH(Block, block);
        // readContent parses the bytes directly, so these rows need no file on disk.
        QCOMPARE(CsvReader().readContent(csv), block);
    }

    // ---- .xlsx ------------------------------------------------------------------------------

    void xlsx_data()
    {
        QTest::addColumn<XlsxWriter>("write");
        QTest::addColumn<bool>("constantMemory");
        QTest::addColumn<Block>("block");

        // The formula cell carries its cached result 0.1 + 0.2 and reads as 0.3; 2.675 with 0.00
        // reads as 2.68 and 1500 without format as 1500.
        QTest::newRow("price list with formats and a formula")
            << XlsxWriter([](lxw_workbook *book, lxw_worksheet *sheet) {
                   worksheet_write_string(sheet, 0, 0, "Название", nullptr);
                   worksheet_write_string(sheet, 0, 1, "Ед.изм.", nullptr);
                   worksheet_write_string(sheet, 0, 2, "Цена", nullptr);
                   worksheet_write_string(sheet, 1, 0, "Штукатурка", nullptr);
                   worksheet_write_string(sheet, 1, 1, "м2", nullptr);
                   worksheet_write_number(sheet, 1, 2, 12.3, nullptr);
                   worksheet_write_string(sheet, 2, 0, "Шпатлёвка", nullptr);
                   worksheet_write_string(sheet, 2, 1, "кг", nullptr);
                   worksheet_write_formula_num(sheet, 2, 2, "=0.1+0.2", nullptr, 0.1 + 0.2);
                   worksheet_write_string(sheet, 3, 0, "Грунтовка", nullptr);
                   worksheet_write_string(sheet, 3, 1, "л", nullptr);
                   worksheet_write_number(sheet, 3, 2, 2.675, numberFormat(book, "0.00"));
                   worksheet_write_string(sheet, 4, 0, "Гвозди", nullptr);
                   worksheet_write_string(sheet, 4, 1, "шт", nullptr);
                   worksheet_write_number(sheet, 4, 2, 1500, nullptr);
               })
            << false
            << grid("Название|Ед.изм.|Цена\nШтукатурка|м2|12.3\nШпатлёвка|кг|0.3\nГрунтовка|л|2.68\nГвозди|шт|1500");
        // Booleans come out as ИСТИНА and ЛОЖЬ; the date with d mmmm yyyy h:mm still reads in the
        // fixed dd.mm.yyyy hh:mm form, .75 of a day being 18:00; the string formula gives its
        // cached text and the two rich text runs join into one cell.
        QTest::newRow("dates, booleans, string formulas, rich text")
            << XlsxWriter([](lxw_workbook *book, lxw_worksheet *sheet) {
                   worksheet_write_string(sheet, 0, 0, "Дата", nullptr);
                   worksheet_write_string(sheet, 0, 1, "Есть", nullptr);
                   worksheet_write_string(sheet, 0, 2, "Код", nullptr);
                   worksheet_write_number(sheet, 1, 0, 39934, numberFormat(book, "dd.mm.yyyy"));
                   worksheet_write_boolean(sheet, 1, 1, 1, nullptr);
                   worksheet_write_formula_str(sheet, 1, 2, "=\"А\"&\"1\"", nullptr, "А1");
                   worksheet_write_number(sheet, 2, 0, 39934.75, numberFormat(book, "d mmmm yyyy h:mm"));
                   worksheet_write_boolean(sheet, 2, 1, 0, nullptr);
                   lxw_format *bold = workbook_add_format(book);
                   format_set_bold(bold);
                   // The tuple's string member is a non-const char pointer, hence the casts; the
                   // array of runs ends with a null pointer.
                   lxw_rich_string_tuple first{bold, const_cast<char *>("Кир")};
                   lxw_rich_string_tuple second{nullptr, const_cast<char *>("пич")};
                   lxw_rich_string_tuple *parts[] = {&first, &second, nullptr};
                   worksheet_write_rich_string(sheet, 2, 2, parts, nullptr);
               })
            << false << grid("Дата|Есть|Код\n01.05.2009|ИСТИНА|А1\n01.05.2009 18:00|ЛОЖЬ|Кирпич");
        // This row turns constantMemory on, so the strings are stored inline; the comma in 350,50
        // must stay text.
        QTest::newRow("inline strings of a streamed workbook")
            << XlsxWriter([](lxw_workbook *, lxw_worksheet *sheet) {
                   worksheet_write_string(sheet, 0, 0, "Название", nullptr);
                   worksheet_write_string(sheet, 0, 1, "Цена", nullptr);
                   worksheet_write_string(sheet, 1, 0, "Цемент, мешок", nullptr);
                   worksheet_write_string(sheet, 1, 1, "350,50", nullptr);
               })
            << true << grid("Название|Цена\nЦемент, мешок|350,50");
        // Column B and row 3 stay empty, so заметка at C1 and the 2 at A4 fall outside; cells at
        // the last column and the last row must not stretch the read.
        QTest::newRow("block ends at empty row and column; data past them ignored")
            << XlsxWriter([](lxw_workbook *, lxw_worksheet *sheet) {
                   worksheet_write_string(sheet, 0, 0, "Название", nullptr);
                   worksheet_write_number(sheet, 1, 0, 1, nullptr);
                   worksheet_write_string(sheet, 0, 2, "заметка", nullptr);
                   worksheet_write_number(sheet, 3, 0, 2, nullptr);
                   worksheet_write_string(sheet, 0, 16383, "последний столбец", nullptr);
                   worksheet_write_string(sheet, 1048575, 0, "последняя строка", nullptr);
               })
            << false << grid("Название\n1");
        // A character the format escapes is written _xHHHH_ with four hex digits; anything else
        // that looks like it is text.
        QTest::newRow("escaped characters")
            << XlsxWriter([](lxw_workbook *, lxw_worksheet *sheet) {
                   worksheet_write_string(sheet, 0, 0, "Код", nullptr);
                   int row = 1;
                   // In "_x0041_x0062_" the first escape becomes A and takes its closing
                   // underscore, so x0062_ has no opening underscore and stays text; the other
                   // strings have a non-hex character, a sign, a space, an uppercase X or only
                   // three digits, so they stay as written.
                   for (const char *text : {"_x0041_x0062_", "_x0x41_", "_x+041_", "_x 041_", "_x0X41_", "_x004_"})
                       worksheet_write_string(sheet, row++, 0, text, nullptr);
               })
            << false << grid("Код\nAx0062_\n_x0x41_\n_x+041_\n_x 041_\n_x0X41_\n_x004_");
        QTest::newRow("wide sheet comes whole")
            << XlsxWriter([](lxw_workbook *, lxw_worksheet *sheet) {
                   // Fourteen columns of titles over the numbers 0 to 13, all of which must come
                   // back.
                   for (lxw_col_t column = 0; column < 14; ++column) {
                       worksheet_write_string(sheet, 0, column, "Поле", nullptr);
                       worksheet_write_number(sheet, 1, column, column, nullptr);
                   }
               })
            << false << Block{QStringList(14, QStringLiteral("Поле")),
                              {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                               QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                               QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                               QStringLiteral("12"), QStringLiteral("13")}};
    }
    void xlsx()
    {
        QFETCH(XlsxWriter, write);
        QFETCH(bool, constantMemory);
        QFETCH(Block, block);
        // Every row writes over the same sheet.xlsx.
        const QString file = path(QStringLiteral("sheet.xlsx"));
        writeXlsx(file, write, constantMemory);
        const std::optional<Block> read = readBlock(file);
        // lastError is shown only when the read failed.
        QVERIFY2(read, qPrintable(lastError));
        QCOMPARE(*read, block);
    }

    // ---- .xls -------------------------------------------------------------------------------

    void xls_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<BytePatch>("patch");
        QTest::addColumn<Block>("block");
        // Rows that need no byte changes pass this do-nothing patch.
        const BytePatch none = [](QByteArray &) {};

        QTest::newRow("price list") << QString::fromUtf8(XlsPriceList) << none
                                    << grid("Название|Ед.изм.|Цена\nШтукатурка|м2|12.3\nГвозди|шт|1500");
        // The formulas' text would give 3 and 2469, but the block shows the stored results 0.3 and
        // 24.6, so cached results are read; 1234.5 with grouping reads as 1234.50.
        QTest::newRow("formats, dates, formula results, booleans")
            << QStringLiteral(R"(
put(0, 0, 'Цена'); put(0, 1, 'Дата'); put(0, 2, 'Сумма'); put(0, 3, 'Есть')
put(1, 0, 2.675, '0.00'); put(1, 1, datetime.date(2009, 5, 1), 'DD.MM.YYYY')
RESULTS[(1, 2)] = 0.1 + 0.2
put(1, 2, xlwt.Formula('A2+0.325')); put(1, 3, True)
put(2, 0, 1234.5, '#,##0.00'); put(2, 1, datetime.datetime(2009, 5, 1, 18, 0), 'DD.MM.YYYY HH:MM')
RESULTS[(2, 2)] = 24.6
put(2, 2, xlwt.Formula('A3*2')); put(2, 3, False)
)") << none << grid("Цена|Дата|Сумма|Есть\n2.68|01.05.2009|0.3|ИСТИНА\n1234.50|01.05.2009 18:00|24.6|ЛОЖЬ");
        // With dates_1904 set, the serial of 1 May 2009 is counted from 1904, and the read must
        // still give the same date.
        QTest::newRow("dates counted from 1904")
            << QStringLiteral("book.dates_1904 = True\nput(0, 0, 'Дата')\nput(1, 0, datetime.date(2009, 5, 1), 'DD.MM.YYYY')")
            << none << grid("Дата\n01.05.2009");
        // put(0, 255) and put(65535, 0) fill the last column and last row of an .xls sheet; like
        // the cells beyond the empty row and column, they must be left out.
        QTest::newRow("block ends at empty row and column; far cells ignored")
            << QStringLiteral(R"(
put(0, 0, 'Название'); put(0, 2, 'заметка'); put(1, 0, 'Шпатлёвка'); put(3, 0, 'после пустой строки')
put(0, 255, 'последний столбец'); put(65535, 0, 'последняя строка')
)") << none << grid("Название\nШпатлёвка");
        // Twelve titles over c * 1.5, so whole values show without decimals and halves with one:
        // 0, 1.5, 3, 4.5 and so on.
        QTest::newRow("wide sheet comes whole")
            << QStringLiteral("for c in range(12):\n    put(0, c, 'Поле %d' % c)\n    put(1, c, c * 1.5)\n")
            << none
            << Block{{QStringLiteral("Поле 0"), QStringLiteral("Поле 1"), QStringLiteral("Поле 2"), QStringLiteral("Поле 3"),
                      QStringLiteral("Поле 4"), QStringLiteral("Поле 5"), QStringLiteral("Поле 6"), QStringLiteral("Поле 7"),
                      QStringLiteral("Поле 8"), QStringLiteral("Поле 9"), QStringLiteral("Поле 10"),
                      QStringLiteral("Поле 11")},
                     {QStringLiteral("0"), QStringLiteral("1.5"), QStringLiteral("3"), QStringLiteral("4.5"),
                      QStringLiteral("6"), QStringLiteral("7.5"), QStringLiteral("9"), QStringLiteral("10.5"),
                      QStringLiteral("12"), QStringLiteral("13.5"), QStringLiteral("15"), QStringLiteral("16.5")}};
        // The used range a sheet claims is not believed: a claim of the whole sheet reserves
        // nothing and changes nothing.
        QTest::newRow("dimension claiming the whole sheet")
            << QString::fromUtf8(XlsPriceList) << BytePatch([](QByteArray &file) {
                   // The patch writes 65536 at body byte 4 and 256 at body byte 10 of the first
                   // used-range record, the row and column counts of a whole .xls sheet; the extra
                   // 4 skips the record header.
                   const qsizetype at = findRecord(file, Dimension);
                   put32(file, at + 4 + 4, 65536);
                   put16(file, at + 4 + 10, 256);
               })
            << grid("Название|Ед.изм.|Цена\nШтукатурка|м2|12.3\nГвозди|шт|1500");
    }
    void xls()
    {
        QFETCH(QString, body);
        QFETCH(BytePatch, patch);
        QFETCH(Block, block);
        const QString file = path(QStringLiteral("sheet.xls"));
        // The file is written, patched in memory and written back over itself before it is read.
        writeXls(file, body);
        QByteArray bytes = readBytes(file);
        patch(bytes);
        writeBytes(file, bytes);

        // FreeXL reads from a temporary file of its own, which must not be left behind.
        QTemporaryDir temporary;
        // TMPDIR points at the fresh folder only during the read and is restored before any check,
        // so a failing row cannot leave it aimed at a folder that is about to vanish.
        const QByteArray previousTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        const std::optional<Block> read = readBlock(file);
        qputenv("TMPDIR", previousTemp);
        QVERIFY2(read, qPrintable(lastError));
        QCOMPARE(*read, block);
        // This check runs while temporary still exists; at the end of scope the folder is deleted
        // with whatever is in it.
        QCOMPARE(QDir(temporary.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // A table of shared strings larger than one record runs on in continuation records, which
    // may split a string between them; Latin and Cyrillic strings are stored one and two bytes a
    // character.
    void xlsLongSharedStringTable()
    {
        const QString file = path(QStringLiteral("long.xls"));
        // Odd rows get a Cyrillic name and even rows a Latin one, and column B a code of five
        // zero-padded digits, so row 7 holds К-00007; 3000 rows of such strings make a table far
        // larger than one record.
        writeXls(file, QStringLiteral(R"(
put(0, 0, 'Название'); put(0, 1, 'Код')
for r in range(1, 3001):
    put(r, 0, ('Штукатурка стен, позиция %d' if r % 2 else 'Plaster, item %d') % r)
    put(r, 1, 'К-%05d' % r)
)"));
        const std::optional<Block> read = readBlock(file);
        QVERIFY2(read, qPrintable(lastError));
        // The title row plus 3000 data rows, none of them dropped.
        QCOMPARE(read->size(), 3001);
        // Rows at both ends and in the middle; 1500 is an even, Latin row and 2999 an odd,
        // Cyrillic one.
        for (int r : {1, 2, 1500, 2999, 3000}) {
            const QString name = r % 2 ? QStringLiteral("Штукатурка стен, позиция %1") : QStringLiteral("Plaster, item %1");
            // arg(r, 5, 10, '0') pads the way Python's %05d did when the file was written.
            QCOMPARE(read->at(r), QStringList({name.arg(r), QStringLiteral("К-%1").arg(r, 5, 10, QChar(u'0'))}));
        }
    }

    // ---- .ods -------------------------------------------------------------------------------

    void ods_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Block>("block");
        // N2 asks for two decimal places and ce1 is the cell style pointing to it; cells use it
        // through table:style-name.
        const QString twoDecimals = QStringLiteral(
            "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"2\" "
            "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\"/></number:number-style>"
            "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>");

        // Rows padded with 1020 empty cells and followed by 1048572 repeated empty rows, 1048576
        // rows in all, must not widen the block or be counted as cells; the fourth value's binary
        // noise reads as 0.3.
        QTest::newRow("price list with a number style")
            << odsContent(row(textCell(QStringLiteral("Название")) + textCell(QStringLiteral("Цена")) + emptyCells(1020))
                              + row(textCell(QStringLiteral("Штукатурка")) + floatCell("12.3") + emptyCells(1020))
                              + row(textCell(QStringLiteral("Грунтовка")) + floatCell("2.675", "ce1") + emptyCells(1020))
                              + row(textCell(QStringLiteral("Смесь")) + floatCell("0.30000000000000004"))
                              + row(emptyCells(1024), 1048572),
                          twoDecimals)
            << grid("Название|Цена\nШтукатурка|12.3\nГрунтовка|2.68\nСмесь|0.3");
        // N0 gives no decimal-places attribute, and 12.5 stays 12.5 instead of rounding to 13.
        QTest::newRow("a number style without decimal places")
            << odsContent(row(textCell(QStringLiteral("Цена"))) + row(floatCell("12.5", "ce0")),
                          QStringLiteral("<number:number-style style:name=\"N0\"><number:number "
                                         "number:min-integer-digits=\"1\"/></number:number-style><style:style "
                                         "style:name=\"ce0\" style:family=\"table-cell\" style:data-style-name=\"N0\"/>"))
            << grid("Цена\n12.5");
        // text:s with c="2" adds two spaces, a span's text joins its paragraph, paragraphs are
        // joined by a line break and the annotation's text is left out; PT18H30M00S reads as
        // 18:30.
        QTest::newRow("dates, times, booleans, spaces, paragraphs")
            << odsContent(row(textCell(QStringLiteral("Дата")) + textCell(QStringLiteral("Время"))
                              + textCell(QStringLiteral("Есть")) + textCell(QStringLiteral("Текст")))
                          + row(QStringLiteral("<table:table-cell office:value-type=\"date\" office:date-value=\"2009-05-01\"/>"
                                               "<table:table-cell office:value-type=\"time\" office:time-value=\"PT18H30M00S\"/>"
                                               "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>"
                                               "<table:table-cell office:value-type=\"string\"><text:p>а<text:s "
                                               "text:c=\"2\"/>б<text:span>в</text:span></text:p><text:p>г</text:p>"
                                               "<office:annotation><text:p>заметка</text:p></office:annotation>"
                                               "</table:table-cell>")))
            << Block{{QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Есть"), QStringLiteral("Текст")},
                     {QStringLiteral("01.05.2009"), QStringLiteral("18:30"), QStringLiteral("ИСТИНА"),
                      QStringLiteral("а  бв\nг")}};
        // Three repeated title cells and a row of x repeated twice expand to three rows of three;
        // the row of three empty cells ends the block, so the last row is not read.
        QTest::newRow("repeated cells and rows expand inside the block")
            << odsContent(row(textCell(QStringLiteral("Поле"), 3)) + row(textCell(QStringLiteral("x"), 3), 2)
                          + row(emptyCells(3)) + row(textCell(QStringLiteral("после пустой строки"))))
            << grid("Поле|Поле|Поле\nx|x|x\nx|x|x");
        // A row repeated three times yields three separate rows, even when it is the last row of
        // the table.
        QTest::newRow("a repeated row expands")
            << odsContent(row(textCell(QStringLiteral("Поле"))) + row(textCell(QStringLiteral("x")), 3))
            << grid("Поле\nx\nx\nx");
    }
    void ods()
    {
        QFETCH(QByteArray, content);
        QFETCH(Block, block);
        const QString file = path(QStringLiteral("sheet.ods"));
        // The same path is overwritten by every row.
        writeZip(file, odsPackage(content));
        const std::optional<Block> read = readBlock(file);
        QVERIFY2(read, qPrintable(lastError));
        QCOMPARE(*read, block);
    }

    // ---- .csv -------------------------------------------------------------------------------

    void csv_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Block>("block");
        // The byte order mark is dropped and CRLF ends rows; the decimal comma in 12,3 stays as
        // text.
        QTest::newRow("UTF-8 with its mark, semicolons")
            << QByteArray("\xEF\xBB\xBF" "Название;Цена\r\nШтукатурка;12,3\r\n") << grid("Название|Цена\nШтукатурка|12,3");
        QTest::newRow("UTF-8 without a mark, commas")
            << QByteArray("Название,Цена\nШтукатурка,12.3\n") << grid("Название|Цена\nШтукатурка|12.3");
        // Bytes that are not valid UTF-8 are expected to decode as Windows-1251.
        QTest::newRow("Windows-1251")
            << QByteArray("\xCD\xE0\xE7\xE2\xE0\xED\xE8\xE5;\xD6\xE5\xED\xE0\n\xB8\xEB\xEA\xE0;5\n")
            << grid("Название|Цена\nёлка|5");
        // Inside quotes, semicolons and line breaks are part of the cell and a doubled quote is
        // one quote.
        QTest::newRow("quotes hold separators, breaks and quotes")
            << QByteArray("\"Название\";Цена\n\"Краска \"\"Луч\"\"; белая\nвнутренняя\";\"1 200,50\"\n")
            << Block{{QStringLiteral("Название"), QStringLiteral("Цена")},
                     {QStringLiteral("Краска \"Луч\"; белая\nвнутренняя"), QStringLiteral("1 200,50")}};
        // The first line has two commas and one semicolon, yet the semicolon is the one that
        // divides it.
        QTest::newRow("commas in titles do not decide the separator")
            << QByteArray("Цена, руб.;Ед., изм.\n12,5;шт\n") << grid("Цена, руб.|Ед., изм.\n12,5|шт");
    }
    void csv()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Block, block);
        const QString file = path(QStringLiteral("sheet.csv"));
        writeBytes(file, bytes);
        const std::optional<Block> read = readBlock(file);
        QVERIFY2(read, qPrintable(lastError));
        QCOMPARE(*read, block);
    }

    // ---- files that are refused -------------------------------------------------------------

    void refusals_data()
    {
        // Each row names the file, gives its bytes and the entry limit, and expects the read to
        // throw a SheetError of the given kind.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("maxEntryBytes");
        QTest::addColumn<SheetError::Kind>("kind");
        using Kind = SheetError::Kind;
        // The default entry limit, used by every row that tests something else.
        const qint64 standard = SheetLimits().maxEntryBytes;
        const QByteArray text = "Название;Цена\nШтукатурка;12,3\n";
        // These real files are written once, while the data are built, and copied into the rows
        // that need them.
        const QByteArray priceXls = xlsFile(XlsPriceList);
        const QByteArray priceXlsx = xlsxFile([](lxw_workbook *, lxw_worksheet *sheet) {
            worksheet_write_string(sheet, 0, 0, "Название", nullptr);
            worksheet_write_number(sheet, 1, 0, 12.3, nullptr);
        });
        // An inline-string A1, so the packages below pass the first-cell rule and fail only on
        // what each row adds.
        const QByteArray titleCell = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Название</t></is></c></row>";

        // Files that are not what their names say.
        QTest::newRow("text renamed .xlsx") << QStringLiteral("a.xlsx") << text << standard << Kind::WrongContent;
        // Plain text under a workbook name is the wrong content, not damage.
        QTest::newRow("text renamed .xls") << QStringLiteral("a.xls") << text << standard << Kind::WrongContent;
        QTest::newRow("text renamed .ods") << QStringLiteral("a.ods") << text << standard << Kind::WrongContent;
        // A workbook under a .csv name is refused, not read as text.
        QTest::newRow("workbook renamed .csv") << QStringLiteral("a.csv") << priceXlsx << standard << Kind::WrongContent;
        QTest::newRow(".xlsx renamed .ods") << QStringLiteral("a.ods") << priceXlsx << standard << Kind::WrongContent;
        QTest::newRow(".ods renamed .xlsx")
            << QStringLiteral("a.xlsx") << zipFile(odsPackage(odsContent(row(textCell(QStringLiteral("a"))))))
            << standard << Kind::WrongContent;
        QTest::newRow(".xls renamed .xlsx") << QStringLiteral("a.xlsx") << priceXls << standard << Kind::WrongContent;
        // A compound file whose one stream is EncryptedPackage has the shape of a
        // password-protected .xlsx, and it is refused as unsupported rather than damaged.
        QTest::newRow(".xlsx protected by a password")
            << QStringLiteral("a.xlsx") << CompoundFile::withSingleStream(u"EncryptedPackage", QByteArray(5000, 'x'))
            << standard << Kind::Unsupported;
        // An empty file under a workbook name is wrong content, not damage.
        QTest::newRow("empty .xlsx") << QStringLiteral("a.xlsx") << QByteArray() << standard << Kind::WrongContent;
        // The extension alone decides the reader; one that maps to none is unsupported whatever
        // the bytes are.
        QTest::newRow("unknown extension") << QStringLiteral("a.txt") << text << standard << Kind::Unsupported;

        // The wizard's own refusal: no titles in the first row.
        QTest::newRow("empty first cell .csv") << QStringLiteral("a.csv") << QByteArray(";Цена\nа;1\n") << standard
                                               << Kind::EmptyFirstCell;
        // Only B2 is filled, so A1 is empty.
        QTest::newRow("empty first cell .xlsx")
            << QStringLiteral("a.xlsx") << xlsxFile([](lxw_workbook *, lxw_worksheet *sheet) {
                   worksheet_write_string(sheet, 1, 1, "Название", nullptr);
               })
            << standard << Kind::EmptyFirstCell;
        // xlwt writes only B1, leaving A1 empty.
        QTest::newRow("empty first cell .xls") << QStringLiteral("a.xls") << xlsFile("put(0, 1, 'Цена')") << standard
                                               << Kind::EmptyFirstCell;
        QTest::newRow("empty first cell .ods")
            << QStringLiteral("a.ods")
            << zipFile(odsPackage(odsContent(row(emptyCells(1) + textCell(QStringLiteral("Цена"))))))
            << standard << Kind::EmptyFirstCell;
        // An empty .csv counts as an empty first cell rather than damage.
        QTest::newRow("empty .csv") << QStringLiteral("a.csv") << QByteArray() << standard << Kind::EmptyFirstCell;

        // Broken and hostile packages.
        QTest::newRow("truncated .xlsx") << QStringLiteral("a.xlsx") << priceXlsx.left(priceXlsx.size() / 2) << standard
                                         << Kind::Damaged;
        // 40 MiB of spaces deflate to a small fraction of their size; under the standard limit the
        // entry is refused as too large.
        QTest::newRow("zip bomb by ratio")
            << QStringLiteral("a.xlsx")
            << zipFile(xlsxPackage(titleCell + QByteArray(40 * 1024 * 1024, ' ')))
            << standard << Kind::TooLarge;
        // The same package with every header claiming 1000 bytes must still be refused as too
        // large.
        QTest::newRow("zip bomb whose headers understate its size")
            << QStringLiteral("a.xlsx") << understateSizes(zipFile(xlsxPackage(titleCell + QByteArray(40 * 1024 * 1024, ' '))))
            << standard << Kind::TooLarge;
        // 300 KiB of sheet against a 200 KiB limit, though it compresses well.
        QTest::newRow("entry past the fixed limit")
            << QStringLiteral("a.xlsx")
            << zipFile(xlsxPackage(titleCell + QByteArray(300 * 1024, ' ')))
            << qint64(200 * 1024) << Kind::TooLarge;
        // 300 runs of text:s with c="1024" expand to 307200 spaces, 300 KiB, past the 200 KiB
        // limit even though the XML itself is small.
        QTest::newRow("runs of spaces past the entry limit")
            << QStringLiteral("a.ods")
            << zipFile(odsPackage(odsContent(row(QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>Поле")
                                                 + QStringLiteral("<text:s text:c=\"1024\"/>").repeated(300)
                                                 + QStringLiteral("</text:p></table:table-cell>")))))
            << qint64(200 * 1024) << Kind::TooLarge;
        // A document type declaration naming a local file makes the sheet count as damaged.
        QTest::newRow("document type declaration")
            << QStringLiteral("a.xlsx")
            << zipFile(xlsxPackage(titleCell, QByteArray(), "<?xml version=\"1.0\"?><!DOCTYPE worksheet SYSTEM "
                                                            "\"file:///etc/passwd\">"))
            << standard << Kind::Damaged;
        // Entity b expands to ten copies of a, 100 characters; this internal DTD with nested
        // entities is refused as damaged.
        QTest::newRow("entity expansion")
            << QStringLiteral("a.xlsx")
            << zipFile(xlsxPackage("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                                   sharedStringsXml("<si><t>&b;</t></si>",
                                                    "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\">"
                                                    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>")))
            << standard << Kind::Damaged;
        // The cell points to string 1, while the table holds only string 0.
        QTest::newRow("shared string out of range")
            << QStringLiteral("a.xlsx")
            << zipFile(xlsxPackage("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>",
                                   sharedStringsXml("<si><t>Название</t></si>")))
            << standard << Kind::Damaged;
        // XFE is one column past XFD, the 16384th and last one.
        QTest::newRow("cell past the last column")
            << QStringLiteral("a.xlsx") << zipFile(xlsxPackage(titleCell + "<row r=\"2\"><c r=\"XFE2\"><v>1</v></c></row>"))
            << standard << Kind::Damaged;
        // Row 2 appears twice, the second time empty.
        QTest::newRow("a row given twice")
            << QStringLiteral("a.xlsx")
            << zipFile(xlsxPackage(titleCell + "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"2\"/>"))
            << standard << Kind::Damaged;
        // The XML stops inside an open cell of row 2.
        QTest::newRow("malformed XML") << QStringLiteral("a.xlsx") << zipFile(xlsxPackage(titleCell + "<row r=\"2\"><c>"))
                                       << standard << Kind::Damaged;

        // Workbooks of 97–2003 whose structure claims more than the file holds.
        auto patchedXls = [&priceXls](const std::function<void(QByteArray &)> &patch) {
            // Each row patches its own copy of priceXls; the lambda holds a reference to it, which
            // is valid until refusals_data returns.
            QByteArray file = priceXls;
            patch(file);
            return file;
        };
        // Writing 0x2000 into the size field of the first shared-string cell makes it claim 8192
        // body bytes.
        QTest::newRow("record longer than the stream")
            << QStringLiteral("a.xls")
            << patchedXls([](QByteArray &file) { put16(file, findRecord(file, LabelSst) + 2, 0x2000); })
            << standard << Kind::Damaged;
        // Offset 8 is the second 32-bit count in the table's body, the number of unique strings,
        // set to 0x7FFFFFFF.
        QTest::newRow("shared strings claimed past their bytes")
            << QStringLiteral("a.xls")
            << patchedXls([](QByteArray &file) { put32(file, findRecord(file, SharedStrings) + 8, 0x7FFFFFFF); })
            << standard << Kind::Damaged;
        // Body byte 6 follows the 16-bit row, column and format index, so the 32-bit string index
        // becomes 1000, far past the few strings of the price list.
        QTest::newRow("shared string index out of range")
            << QStringLiteral("a.xls")
            << patchedXls([](QByteArray &file) { put32(file, findRecord(file, LabelSst) + 4 + 6, 1000); })
            << standard << Kind::Damaged;
        // The first four body bytes of the first sheet entry hold where that sheet starts in the
        // stream; 0x7FFFFFF0 lies past its end.
        QTest::newRow("sheet offset past the stream")
            << QStringLiteral("a.xls")
            << patchedXls([](QByteArray &file) { put32(file, findRecord(file, BoundSheet) + 4, 0x7FFFFFF0); })
            << standard << Kind::Damaged;
        // 0x0500 in the version field of the first BOF marks BIFF5, the Excel 95 format, which is
        // unsupported rather than damaged.
        QTest::newRow("Excel 95 workbook")
            << QStringLiteral("a.xls") << patchedXls([](QByteArray &file) { put16(file, findRecord(file, Bof) + 4, 0x0500); })
            << standard << Kind::Unsupported;
        QTest::newRow("allocation chain in a loop")
            << QStringLiteral("a.xls") << patchedXls([](QByteArray &file) {
                   // The first sector of the allocation table, and its first entry pointing to itself.
                   const quint32 tableSector = qFromLittleEndian<quint32>(file.constData() + 0x4C);
                   // Sector n starts at (n + 1) * 512 after the 512-byte header, and the table's
                   // first entry belongs to sector 0, so writing 0 makes sector 0 its own
                   // successor.
                   put32(file, (qsizetype(tableSector) + 1) * 512, 0);
               })
            << standard << Kind::Damaged;
        // The first 2048 bytes keep the header and three sectors and drop the rest.
        QTest::newRow("truncated .xls") << QStringLiteral("a.xls") << priceXls.left(2048) << standard << Kind::Damaged;
    }
    void refusals()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, maxEntryBytes);
        QFETCH(SheetError::Kind, kind);
        // The name comes from the row, since the extension chooses the reader.
        const QString file = path(fileName);
        writeBytes(file, bytes);
        // Only maxEntryBytes is set from the row; every other limit keeps its default.
        SheetLimits limits;
        limits.maxEntryBytes = maxEntryBytes;
        // A file that is read without error gives nothing, which never equals the expected kind.
        QCOMPARE(refusal(file, limits), std::optional(kind));
    }

    // The messages say what to do, and the detail says what was found.
    void refusalMessages()
    {
        const QString file = path(QStringLiteral("message.xlsx"));
        // Text under an .xlsx name, so the read is refused as wrong content.
        writeBytes(file, "Название;Цена\n");
        try {
            SheetReader::readFile(file);
            // Reached only when no SheetError was thrown.
            QFAIL("a text file was read as a workbook");
        } catch (const SheetError &error) {
            // The message names the format the file should have been, and the detail states what
            // was found instead.
            QVERIFY(error.message().contains(QStringLiteral("Excel (.xlsx)")));
            QCOMPARE(error.detail(), QStringLiteral("Файл является текстовым."));
        }
        try {
            // The first-cell rule also holds when bytes are parsed directly, without a file.
            CsvReader().readContent(QByteArrayLiteral(";a\n"));
            QFAIL("an empty first cell was accepted");
        } catch (const SheetError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Не выполнено требование к списку: в первой строке должны размещаться названия полей."));
        }
    }

    // Cells beyond the limit are refused before they are held, however they are written.
    void cellLimit_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        // The title and 200 rows of one column make 201 cells, twice the limit of 100 set in
        // cellLimit.
        QByteArray csv = "Поле\n";
        for (int i = 0; i < 200; ++i)
            csv += "x\n";
        QTest::newRow("rows of a text table") << QStringLiteral("a.csv") << csv;
        // One title row and an x row repeated a million times.
        QTest::newRow("a row repeated a million times")
            << QStringLiteral("a.ods")
            << zipFile(odsPackage(odsContent(row(textCell(QStringLiteral("Поле"))) + row(textCell(QStringLiteral("x")), 1000000))));
        // 16384 copies of one cell fill a row from A to XFD.
        QTest::newRow("a cell repeated across the sheet")
            << QStringLiteral("a.ods") << zipFile(odsPackage(odsContent(row(textCell(QStringLiteral("Поле"), 16384)))));
    }
    void cellLimit()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        const QString file = path(fileName);
        writeBytes(file, bytes);
        SheetLimits limits;
        // Every row exceeds 100 cells, so each must fail with TooLarge whether its cells are
        // written out or repeated.
        limits.maxCells = 100;
        QCOMPARE(refusal(file, limits), std::optional(SheetError::Kind::TooLarge));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication with no GUI; the moc include is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestSheetReader)
#include "tst_sheetreader.moc"
