// The import wizard over a real database and spreadsheets the tests write themselves: the three
// pages with their texts and questions, the mapping boxes with their colours and refusals, the
// items page with its name check and the marks of unreadable prices, files that are refused, and
// the catalog window that opens the wizard and shows what it added.

#include "catalog/catalogcommands.h"
#include "catalog/catalogmodel.h"
#include "catalog/importitemsmodel.h"
#include "catalog/importsheetmodel.h"
#include "catalog/tfcatalog.h"
#include "catalog/tfimportexcel.h"
#include "common/tfsplash.h"
#include "settings/appcontext.h"
#include "storage/values.h"
#include "testsupport.h"

#include <xlsxwriter.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// Keeps the optional from Money::parse, so expected prices compare directly with
// CatalogRow::price.
std::optional<Money> m(const char *text)
{
    return Money::parse(QString::fromLatin1(text));
}

// A sheet's rows: text cells as QString, numbers as double (written under "0.00").
using Rows = QList<QVariantList>;

// Writes the rows with libxlsxwriter into one sheet. Double cells become numbers under the "0.00"
// format, other cells become text, and empty strings are skipped so the cell stays blank; the
// "empty first cell" refusal depends on that. A failing QVERIFY or QCOMPARE here returns only from
// this helper, and the calling test goes on.
void writeXlsx(const QString &path, const Rows &rows)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    QVERIFY(book);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Прайс");
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "0.00");
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &cell = rows[r][c];
            // Converts the loop indices to libxlsxwriter's own row and column types.
            const auto row = static_cast<lxw_row_t>(r);
            const auto column = static_cast<lxw_col_t>(c);
            if (cell.typeId() == QMetaType::Double)
                worksheet_write_number(sheet, row, column, cell.toDouble(), money);
            else if (!cell.toString().isEmpty())
                worksheet_write_string(sheet, row, column, cell.toString().toUtf8().constData(), nullptr);
        }
    }
    // The file is written only when the workbook is closed, so the close result is what shows that
    // the write worked.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

// The same rows as an Excel 97-2003 book, written by python3-xlwt.
void writeXls(const QString &path, const Rows &rows)
{
    // Builds one sheet.write line for each cell. Numbers are written as literals with the money
    // style, and everything else as a quoted string.
    QString body;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &cell = rows[r][c];
            const QString value = cell.typeId() == QMetaType::Double
                ? QString::number(cell.toDouble()) + QStringLiteral(", money")
                : u'\'' + cell.toString() + u'\'';
            body += QStringLiteral("sheet.write(%1, %2, %3)\n").arg(r).arg(c).arg(value);
        }
    }
    const QString script = QStringLiteral("import sys, xlwt\n"
                                          "book = xlwt.Workbook(encoding='utf-8')\n"
                                          "sheet = book.add_sheet('Прайс')\n"
                                          "money = xlwt.easyxf(num_format_str='0.00')\n")
        + body + QStringLiteral("book.save(sys.argv[1])\n");
    QProcess python;
    // The script goes in through -c, and the target path reaches it as sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    QVERIFY(python.waitForFinished(30000));
    // On failure, Python's stderr is shown as the failure text.
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
}

// The rows as Excel writes a .csv with Russian settings: ";" between fields, Windows-1251.
void writeCsv(const QString &path, const Rows &rows)
{
    QString text;
    for (const QVariantList &row : rows) {
        QStringList cells;
        for (const QVariant &cell : row)
            cells.append(cell.typeId() == QMetaType::Double ? QString::number(cell.toDouble()).replace(u'.', u',')
                                                             : cell.toString());
        text += cells.join(u';') + QStringLiteral("\r\n");
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Russian letters only, as these lists have them: А..я at 0xC0..0xFF, Ё and ё apart.
    QByteArray bytes;
    // Encodes the text by hand into single bytes. Any character outside ASCII and the handled
    // Russian letters fails the test, and since the file was already truncated it is then left
    // empty.
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x80)
            bytes.append(char(code));
        else if (code >= 0x0410 && code <= 0x044F)
            bytes.append(char(0xC0 + (code - 0x0410)));
        else if (code == 0x0401 || code == 0x0451)
            bytes.append(char(code == 0x0401 ? 0xA8 : 0xB8));
        else
            QFAIL("a character the test's Windows-1251 does not write");
    }
    file.write(bytes);
}

// Writes raw bytes for files that the wizard must refuse.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The header row becomes the choices in the mapping boxes. The three prices come in three forms: a
// real number, text with a decimal comma, and text with a space between digit groups and a
// currency suffix. Converted, they should give 350.5, 12.5 and 1234.5.
const Rows PriceList{
    {QStringLiteral("Наименование"), QStringLiteral("Ед.изм."), QStringLiteral("Цена")},
    {QStringLiteral("Штукатурка гипсовая"), QStringLiteral("м2"), 350.5},
    {QStringLiteral("Шпаклевка"), QStringLiteral("кг"), QStringLiteral("12,5")},
    {QStringLiteral("Грунтовка"), QStringLiteral("л"), QStringLiteral("1 234,50 руб.")},
};

// A catalog with one section of works, a wizard over it, the messages scripted and the file
// dialog replaced by the file the test names.
struct Wizard
{
    TestDatabase t;
    CatalogModel model;
    // Members are built in declaration order, so t and model must be declared above commands,
    // which needs both.
    CatalogCommands commands{t.db(), model};
    int section = 0;
    QTemporaryDir dir;
    ScriptedMessages messages;
    QString chosen;
    QString startFolder;
    std::unique_ptr<TfImportExcel> wizard;

    // The existing item "Старая работа" lets imported() tell new rows apart by excluding its name.
    Wizard()
    {
        commands.reload();
        section = commands.addSection(2, QStringLiteral("Стены"), LineKind::Works);
        commands.addItem(section, {QStringLiteral("Старая работа"), QStringLiteral("м2"), *m("10")});
        // The file chooser returns whatever chosen holds and records the folder it was started in.
        // The lambda captures this, and the destructor clears it.
        TfImportExcel::setFileChooser([this](QWidget *, const QString &start) {
            startFolder = start;
            return chosen;
        });
        // The wizard is built for the model's item of the new section, which is why reload and
        // addSection must come first.
        wizard = std::make_unique<TfImportExcel>(t.db(), *model.item(section));
        wizard->show();
        // A window that is not exposed only gives a warning; the tests go on and fail on their own
        // checks.
        if (!QTest::qWaitForWindowExposed(wizard.get()))
            qWarning("the wizard was not shown");
    }
    ~Wizard() { TfImportExcel::setFileChooser({}); }

    QString path(const QString &name) const { return dir.filePath(name); }
    QPushButton *button(const char *name) const { return child<QPushButton>(wizard.get(), name); }
    void click(const char *name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    QComboBox *box(const char *name) const { return child<QComboBox>(wizard.get(), name); }
    // A choice in a box as the user makes it from its list.
    void pick(const char *name, int item) const
    {
        QComboBox *combo = box(name);
        combo->setCurrentIndex(item);
        emit combo->activated(item);
    }
    // The chooser returns the file as soon as "Выбрать" is clicked.
    void choose(const QString &file)
    {
        chosen = file;
        click("btnSelect");
    }
    // Page 1 with a good file to page 2.
    void read(const QString &file)
    {
        choose(file);
        click("btnNext");
        QCOMPARE(wizard->page(), 2);
    }
    // Page 2 to page 3 with the columns given.
    void convert(int name, int unit, int price)
    {
        pick("cbName", name);
        pick("cbIzm", unit);
        pick("cbPrice", price);
        click("btnNext");
        QCOMPARE(wizard->page(), 3);
    }
    // Everything in the section except the original item, ordered by Id so the order matches the
    // insertion order.
    QList<CatalogRow> imported()
    {
        QList<CatalogRow> rows;
        QSqlQuery query = t.db().exec(QStringLiteral("select %1 from Catalog where ParentD = ? and Name <> ? order by Id")
                                          .arg(CatalogRow::columns()),
                                      {section, QStringLiteral("Старая работа")});
        while (query.next())
            rows.append(CatalogRow::fromQuery(query));
        return rows;
    }
    QString gridText(const char *view, int row, int column) const
    {
        const QAbstractItemModel *model = child<QTableView>(wizard.get(), view)->model();
        return model->index(row, column).data().toString();
    }
    int sheetRows() const { return child<QTableView>(wizard.get(), "grData")->model()->rowCount(); }
    // Background of the first data row in the given column. The value is an invalid QVariant where
    // the grid sets no colour.
    QVariant gridColour(int column) const
    {
        return child<QTableView>(wizard.get(), "grData")->model()->index(0, column).data(Qt::BackgroundRole);
    }
};

QStringList texts(const QList<Message> &shown)
{
    QStringList result;
    for (const Message &message : shown)
        result.append(message.text);
    return result;
}

} // namespace

class TestTfImportExcel : public QObject
{
    Q_OBJECT

private slots:
    // Checks for Python once, so the .xls tests fail with a clear reason instead of a failed
    // process.
    void initTestCase()
    {
        QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/python3")), "python3-xlwt writes the .xls files");
    }

    // The whole way of a small price list: three titled columns and three rows below them.
    void threeRowsIntoTheSection()
    {
        Wizard w;
        writeXlsx(w.path(QStringLiteral("прайс.xlsx")), PriceList);
        QCOMPARE(w.wizard->windowTitle(), QStringLiteral("Импорт из Excel"));
        QCOMPARE(child<QLabel>(w.wizard.get(), "lblHeader1")->text(), QStringLiteral("Импорт в [Стены]"));
        QCOMPARE(child<QLabel>(w.wizard.get(), "lblHeader2")->text(), QStringLiteral("Загружаемые данные в [Стены]"));
        QCOMPARE(child<QLabel>(w.wizard.get(), "lblHeader3")->text(), QStringLiteral("Загрузить в [Стены]"));
        QCOMPARE(w.wizard->page(), 1);
        QVERIFY(!w.button("btnBack")->isEnabled());
        QVERIFY(w.button("btnNext")->isEnabled());

        // F1 opens the wizard's own help page.
        QTest::keyClick(w.wizard.get(), Qt::Key_F1);
        QWidget *help = nullptr;
        // The help window is found among the top-level widgets by its object name and visibility.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == u"HelpWindow" && window->isVisible())
                help = window;
        }
        QVERIFY(help);
        QVERIFY(child<QTextBrowser>(help, "helpBrowser")->toPlainText().startsWith(QStringLiteral("Импорт из Excel")));
        help->close();

        w.choose(w.path(QStringLiteral("прайс.xlsx")));
        // The chooser must start in an existing folder, and the path must use forward slashes
        // only.
        QVERIFY(QFileInfo(w.startFolder).isDir());
        QVERIFY(!w.startFolder.contains(u'\\'));
        // The edit shows only the file name, not the whole path.
        QCOMPARE(child<QLineEdit>(w.wizard.get(), "edFile")->text(), QStringLiteral("прайс.xlsx"));
        QVERIFY(w.messages.shown.isEmpty());

        // The progress window while the sheet is read, seen from a timer that runs while it
        // repaints.
        QStringList progress;
        // A timer with a zero interval fires on each turn of the event loop. The reading started
        // by the click turns the loop while the splash repaints, so the timer can see the splash's
        // text.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (TfSplash *splash = TfSplash::current())
                progress.append(splash->heading() + u'|' + splash->progressLine());
        });
        watch.start(0);
        w.click("btnNext");
        watch.stop();
        // The single message is the question before reading. The default scripted answer lets the
        // reading go on.
        QCOMPARE(w.messages.shown.size(), 1);
        QCOMPARE(w.messages.shown[0].kind, 4);
        QCOMPARE(w.messages.shown[0].text, QStringLiteral("Выполнить предварительную загрузку данных?"));
        QCOMPARE(w.messages.shown[0].caption, QStringLiteral("Сообщение"));
        // "3 из 3" counts the three data rows; the header row is not counted.
        QVERIFY2(progress.contains(QStringLiteral("Выполняется загрузка..|Загружено 3 из 3")), qPrintable(progress.join(u',')));
        // After reading, both the splash and the override cursor are gone.
        QVERIFY(!TfSplash::current());
        QVERIFY(!QApplication::overrideCursor());

        QCOMPARE(w.wizard->page(), 2);
        QVERIFY(w.button("btnBack")->isEnabled());
        QCOMPARE(w.sheetRows(), 3);
        // On page 2, the numeric cell is shown with two decimals, while the text cell "12,5" is
        // shown as it is in the sheet.
        QCOMPARE(w.gridText("grData", 0, 2), QStringLiteral("350.50"));
        QCOMPARE(w.gridText("grData", 1, 2), QStringLiteral("12,5"));
        // Each box lists "Не выбрано" followed by the header cells, and starts with nothing
        // chosen.
        const QStringList choices{QStringLiteral("Не выбрано"), QStringLiteral("Наименование"),
                                  QStringLiteral("Ед.изм."), QStringLiteral("Цена")};
        for (const char *name : {"cbName", "cbIzm", "cbPrice"}) {
            QStringList items;
            for (int i = 0; i < w.box(name)->count(); ++i)
                items.append(w.box(name)->itemText(i));
            QCOMPARE(items, choices);
            QCOMPARE(w.box(name)->currentIndex(), 0);
        }

        w.convert(1, 2, 3);
        QCOMPARE(w.messages.shown.last().text, QStringLiteral("Перевести данные в формат каталога?"));
        QCOMPARE(w.messages.shown.last().kind, 4);
        QVERIFY(!TfSplash::current());
        QCOMPARE(w.gridText("grResult", 0, 2), QStringLiteral("350.50"));
        QCOMPARE(w.gridText("grResult", 1, 2), QStringLiteral("12.50"));  // the decimal comma read
        // The text "1 234,50 руб." is read as 1234.50: the space between digit groups and the
        // suffix are dropped, and the comma becomes the decimal point.
        QCOMPARE(w.gridText("grResult", 2, 2), QStringLiteral("1234.50"));
        // The note stays hidden because every price was read.
        QVERIFY(!child<QLabel>(w.wizard.get(), "lblPriceNote")->isVisible());
        QVERIFY(w.button("btnLoad")->isVisible() && !w.button("btnNext")->isVisible());
        // Conversion only fills the result grid; the catalog is written only on load.
        QVERIFY(w.imported().isEmpty());  // nothing reaches the catalog before "Загрузить"

        // The new rows are expected to take consecutive Ids from max(Id) + 1. For example, if the
        // highest Id is 5, the three rows get 6, 7 and 8.
        const int nextKey = w.t.db().scalar(QStringLiteral("select max(Id) + 1 from Catalog")).toInt();
        w.click("btnLoad");
        // The first two messages are the questions from reading and converting, so what follows
        // them is the load question and the report.
        QCOMPARE(texts(w.messages.shown.mid(2)),
                 QStringList({QStringLiteral("Загрузить данные в каталог?"), QStringLiteral("Данные загружены.")}));
        QCOMPARE(w.messages.shown.last().kind, 3);
        QCOMPARE(w.messages.shown.last().caption, QStringLiteral("Сообщение"));
        QCOMPARE(w.wizard->result(), 1);
        QVERIFY(!w.wizard->isVisible());
        const QList<CatalogRow> rows = w.imported();
        // The wizard's own list of loaded rows must equal what the database now holds.
        QCOMPARE(rows, w.wizard->loadedRows());
        QCOMPARE(rows.size(), 3);
        const QList<std::optional<Money>> prices{m("350.5"), m("12.5"), m("1234.5")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i].id, nextKey + i);
            QCOMPARE(rows[i].parentD, w.section);
            QCOMPARE(rows[i].tip, LineKind::Work);
            QCOMPARE(rows[i].name, PriceList[i + 1][0].toString());
            QCOMPARE(rows[i].edIzm, PriceList[i + 1][1].toString());
            QCOMPARE(rows[i].price, prices[i]);
        }
    }

    void formats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Excel 97-2003") << QStringLiteral("прайс.xls");
        QTest::newRow("CSV") << QStringLiteral("прайс.csv");
        QTest::newRow("extension in capitals") << QStringLiteral("ПРАЙС.XLSX");
    }
    void formats()
    {
        QFETCH(QString, name);
        Wizard w;
        const QString file = w.path(name);
        // The suffix is lowered only to choose the writer, so "ПРАЙС.XLSX" is still written as an
        // .xlsx file under its capital name.
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (suffix == u"xls")
            writeXls(file, PriceList);
        else if (suffix == u"csv")
            writeCsv(file, PriceList);
        else
            writeXlsx(file, PriceList);
        w.read(file);
        w.convert(1, 2, 3);
        w.click("btnLoad");
        const QList<CatalogRow> rows = w.imported();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].name, QStringLiteral("Штукатурка гипсовая"));
        QCOMPARE(rows[0].price, m("350.5"));
        QCOMPARE(rows[1].price, m("12.5"));
        QCOMPARE(rows[2].edIzm, QStringLiteral("л"));
    }

    void mappingBoxes()
    {
        Wizard w;
        writeXlsx(w.path(QStringLiteral("прайс.xlsx")), PriceList);
        w.read(w.path(QStringLiteral("прайс.xlsx")));
        // Mapping the name to sheet column 1 colours grid column 0 (255, 215, 215) and leaves
        // column 1 uncoloured.
        w.pick("cbName", 1);
        QCOMPARE(w.gridColour(0).value<QColor>(), QColor(255, 215, 215));
        QVERIFY(!w.gridColour(1).isValid());

        // The unit asks for the name's column: refused, and its box shows its old choice again.
        w.pick("cbIzm", 1);
        // Two messages: the question from reading, then the refusal.
        QCOMPARE(w.messages.shown.size(), 2);
        QCOMPARE(w.messages.shown.last().text, QStringLiteral("Столбец Наименование уже выбран."));
        QCOMPARE(w.messages.shown.last().kind, 3);
        QCOMPARE(w.messages.shown.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(w.box("cbIzm")->currentIndex(), 0);
        QCOMPARE(w.wizard->mapping().column(ImportMapping::Unit), 0);
        QCOMPARE(w.gridColour(0).value<QColor>(), QColor(255, 215, 215));

        // The name moves to the second column: the first is free for the unit.
        w.pick("cbName", 2);
        // Moving the name away takes its colour off the column it left.
        QVERIFY(!w.gridColour(0).isValid());
        w.pick("cbIzm", 1);
        QCOMPARE(w.messages.shown.size(), 2);
        // The unit's colour (255, 255, 191) now marks column 0, and the name's colour marks column
        // 1.
        QCOMPARE(w.gridColour(0).value<QColor>(), QColor(255, 255, 191));
        QCOMPARE(w.gridColour(1).value<QColor>(), QColor(255, 215, 215));

        // "Не выбрано" frees a column for the other targets.
        w.pick("cbPrice", 1);
        QCOMPARE(w.messages.shown.size(), 3);
        w.pick("cbIzm", 0);
        QVERIFY(!w.gridColour(0).isValid());
        // Once the unit is set back to "Не выбрано", the same column is accepted for the price,
        // with no new message and the price's own colour.
        w.pick("cbPrice", 1);
        QCOMPARE(w.messages.shown.size(), 3);
        QCOMPARE(w.gridColour(0).value<QColor>(), QColor(213, 213, 234));

        // Without a name there is nothing to convert.
        w.pick("cbName", 0);
        w.click("btnNext");
        // With no name mapped, "Дальше" is refused and the wizard stays on page 2.
        QCOMPARE(w.messages.shown.last().text, QStringLiteral("Не выбрано поле \"Название\"."));
        QCOMPARE(w.wizard->page(), 2);
    }

    void rowsWithoutNamesAndMissingColumns()
    {
        Wizard w;
        writeCsv(w.path(QStringLiteral("прайс.csv")),
                 {{QStringLiteral("Название"), QStringLiteral("Ед."), QStringLiteral("Цена")},
                  {QStringLiteral("Кирпич"), QStringLiteral("шт"), QStringLiteral("15")},
                  {QString(), QStringLiteral("шт"), QStringLiteral("99")},
                  {QStringLiteral("  "), QStringLiteral("м"), QStringLiteral("5")},
                  {QStringLiteral("Песок"), QStringLiteral("т"), QStringLiteral("800")}});
        w.read(w.path(QStringLiteral("прайс.csv")));
        // Rows with an empty name or a name of spaces still appear on page 2.
        QCOMPARE(w.sheetRows(), 4);
        w.convert(1, 0, 0);  // neither unit nor price
        // Conversion drops those two rows and keeps "Кирпич" and "Песок".
        QCOMPARE(child<QTableView>(w.wizard.get(), "grResult")->model()->rowCount(), 2);
        w.click("btnLoad");
        const QList<CatalogRow> rows = w.imported();
        QCOMPARE(rows.size(), 2);
        for (const CatalogRow &row : rows) {
            // An unmapped unit gives an empty text, and an unmapped price gives no price at all.
            QVERIFY(row.edIzm.isEmpty());
            QCOMPARE(row.price, std::nullopt);
        }
        QCOMPARE(rows[0].name, QStringLiteral("Кирпич"));
        QCOMPARE(rows[1].name, QStringLiteral("Песок"));
    }

    // Sheets wider than ten columns are shown whole and every column can be mapped.
    void wideSheet()
    {
        Wizard w;
        Rows rows(2);
        for (int c = 1; c <= 14; ++c) {
            rows[0].append(QStringLiteral("Поле %1").arg(c));
            rows[1].append(QStringLiteral("значение %1").arg(c));
        }
        // Index 11 is the twelfth column, so the number 99 sits under "Поле 12".
        rows[1][11] = 99.0;
        writeXlsx(w.path(QStringLiteral("широкий.xlsx")), rows);
        w.read(w.path(QStringLiteral("широкий.xlsx")));
        // Fifteen entries: "Не выбрано" plus one for each of the 14 columns.
        QCOMPARE(w.box("cbName")->count(), 15);
        QCOMPARE(child<QTableView>(w.wizard.get(), "grData")->model()->columnCount(), 14);
        // The name, unit and price come from the last three columns, all past the tenth.
        w.convert(14, 13, 12);
        w.click("btnLoad");
        const QList<CatalogRow> stored = w.imported();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].name, QStringLiteral("значение 14"));
        QCOMPARE(stored[0].edIzm, QStringLiteral("значение 13"));
        QCOMPARE(stored[0].price, m("99"));
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");  // empty: an .xlsx whose first cell is empty
        QTest::addColumn<QString>("message");
        QTest::newRow("empty first cell") << QStringLiteral("пусто.xlsx") << QByteArray()
                                          << QStringLiteral("Не выполнено требование к списку: в первой строке должны "
                                                            "размещаться названия полей.");
        QTest::newRow("text under .xlsx") << QStringLiteral("текст.xlsx") << QByteArray("Название;Цена\r\nа;1\r\n")
                                          << QStringLiteral("Содержимое файла не является таблицей Excel (.xlsx)");
        // The size is given explicitly because the bytes contain zeros, where a QByteArray built
        // from a plain char pointer would stop.
        QTest::newRow("broken zip") << QStringLiteral("битый.xlsx") << QByteArray("PK\x03\x04\x14\x00\x00\x00garbage", 16)
                                    << QStringLiteral("повреждён");
        QTest::newRow("foreign type") << QStringLiteral("прайс.txt") << QByteArray("Название\r\n")
                                      << QStringLiteral("Файлы этого типа не импортируются.");
        // "-" means no file is written at all, so the chosen path does not exist.
        QTest::newRow("no file") << QStringLiteral("нет такого.xlsx") << QByteArray("-")
                                 << QStringLiteral("Не удалось прочитать файл таблицы.");
    }
    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        Wizard w;
        // "Дальше" with no file chosen only gives a message.
        w.click("btnNext");
        QCOMPARE(w.messages.lastText(), QStringLiteral("Не выбрана таблица."));
        QCOMPARE(w.messages.shown.last().caption, QStringLiteral("Ошибка"));

        const QString bad = w.path(name);
        if (content.isEmpty())
            writeXlsx(bad, {{QString(), QStringLiteral("Название")}, {QString(), QStringLiteral("Кирпич")}});
        else if (content != "-")
            writeBytes(bad, content);
        w.choose(bad);
        // The refusal comes when the file is chosen, not on "Дальше", and it is the second
        // message.
        QCOMPARE(w.messages.shown.size(), 2);
        // Only a part of the message is checked. For the broken file, the reason may carry more
        // text around "повреждён".
        QVERIFY2(w.messages.lastText().contains(message), qPrintable(w.messages.lastText()));
        QCOMPARE(w.messages.shown.last().kind, 3);
        QCOMPARE(w.messages.shown.last().caption, QStringLiteral("Ошибка"));
        // After a refusal, the file edit is empty and "Дальше" is disabled until a good file is
        // chosen.
        QVERIFY(child<QLineEdit>(w.wizard.get(), "edFile")->text().isEmpty());
        QVERIFY(!w.button("btnNext")->isEnabled());
        QVERIFY(!QApplication::overrideCursor());

        // A good file afterwards makes the wizard go on.
        writeXlsx(w.path(QStringLiteral("прайс.xlsx")), PriceList);
        w.choose(w.path(QStringLiteral("прайс.xlsx")));
        QVERIFY(w.button("btnNext")->isEnabled());
        w.read(w.path(QStringLiteral("прайс.xlsx")));
        QCOMPARE(w.sheetRows(), 3);
    }

    // The file changes into a broken one between "Выбрать" and "Дальше": the step ends with the
    // reason, the progress window closed and the cursor restored, on page 1.
    void fileBrokenBeforeReading()
    {
        Wizard w;
        const QString file = w.path(QStringLiteral("прайс.xlsx"));
        writeXlsx(file, PriceList);
        w.choose(file);
        // The choice was checked when the file was still good; now the file is broken before it is
        // read.
        writeBytes(file, QByteArray("это уже не таблица"));
        w.click("btnNext");
        // Of the two messages, the last one gives the reason for the failed reading.
        QCOMPARE(w.messages.shown.size(), 2);
        QVERIFY(w.messages.lastText().startsWith(QStringLiteral("Содержимое файла не является таблицей")));
        QCOMPARE(w.wizard->page(), 1);
        QVERIFY(!TfSplash::current());
        QVERIFY(!QApplication::overrideCursor());
        // The wizard keeps the chosen path, so after the file is rewritten "Дальше" reads it
        // without choosing it again.
        writeXlsx(file, PriceList);
        w.click("btnNext");
        QCOMPARE(w.wizard->page(), 2);
    }

    void questionsAnsweredNo()
    {
        Wizard w;
        writeXlsx(w.path(QStringLiteral("прайс.xlsx")), PriceList);
        w.choose(w.path(QStringLiteral("прайс.xlsx")));
        // Answer 2 is given to the next question, and each time the wizard stays on its page.
        w.messages.answers = {2};
        w.click("btnNext");
        QCOMPARE(w.wizard->page(), 1);
        w.read(w.path(QStringLiteral("прайс.xlsx")));
        w.pick("cbName", 1);
        w.messages.answers = {2};
        w.click("btnNext");
        QCOMPARE(w.wizard->page(), 2);
        // The answers are used up, so the default answer lets conversion go on.
        w.click("btnNext");
        QCOMPARE(w.wizard->page(), 3);
        w.messages.answers = {2};
        w.click("btnLoad");
        QCOMPARE(w.wizard->page(), 3);
        QVERIFY(w.wizard->isVisible());
        // Declining the load question writes nothing to the catalog.
        QVERIFY(w.imported().isEmpty());
    }

    // "Назад" and the steps again: the mapping survives a repeated reading of the same file, and
    // is forgotten when a file is chosen.
    void backAndAgain()
    {
        Wizard w;
        writeXlsx(w.path(QStringLiteral("прайс.xlsx")), PriceList);
        w.read(w.path(QStringLiteral("прайс.xlsx")));
        w.convert(1, 2, 3);
        w.click("btnBack");
        QCOMPARE(w.wizard->page(), 2);
        w.click("btnBack");
        QCOMPARE(w.wizard->page(), 1);
        QVERIFY(!w.button("btnBack")->isEnabled());
        // The file now has two columns only: the price's column is gone.
        writeXlsx(w.path(QStringLiteral("прайс.xlsx")),
                  {{QStringLiteral("Наименование"), QStringLiteral("Ед.изм.")}, {QStringLiteral("Песок"), QStringLiteral("т")}});
        // Reading the same file again keeps the name and unit mappings. The price was mapped to
        // column 3, which the file no longer has, so its box goes back to "Не выбрано".
        w.click("btnNext");
        QCOMPARE(w.wizard->page(), 2);
        QCOMPARE(w.box("cbName")->currentIndex(), 1);
        QCOMPARE(w.box("cbIzm")->currentIndex(), 2);
        QCOMPARE(w.box("cbPrice")->currentIndex(), 0);
        QCOMPARE(w.gridColour(1).value<QColor>(), QColor(255, 255, 191));
        w.click("btnBack");
        // Choosing a file, even the same path, clears the mapping.
        w.choose(w.path(QStringLiteral("прайс.xlsx")));
        w.click("btnNext");
        QCOMPARE(w.box("cbName")->currentIndex(), 0);
        QCOMPARE(w.box("cbIzm")->currentIndex(), 0);
    }

    void itemsPage()
    {
        Wizard w;
        writeXlsx(w.path(QStringLiteral("прайс.xlsx")),
                  {{QStringLiteral("Название"), QStringLiteral("Цена")},
                   {QStringLiteral("Кирпич"), QStringLiteral("договорная")},
                   {QStringLiteral("Песок"), QStringLiteral("по запросу")},
                   {QStringLiteral("Цемент"), 450.0}});
        w.read(w.path(QStringLiteral("прайс.xlsx")));
        w.convert(1, 0, 2);
        auto *note = child<QLabel>(w.wizard.get(), "lblPriceNote");
        QVERIFY(note->isVisible());
        // The two text prices are counted; the numeric price 450 is read.
        QVERIFY2(note->text().startsWith(QStringLiteral("Цена не распознана в 2 строках")), qPrintable(note->text()));
        auto *view = child<QTableView>(w.wizard.get(), "grResult");
        // Row 0 carries the colour for unreadable prices, and row 2, whose price was read, carries
        // none.
        QCOMPARE(view->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), ImportItemsModel::unreadableColour());
        QVERIFY(!view->model()->index(2, 0).data(Qt::BackgroundRole).isValid());

        // The user empties a name in its cell: refused with the message, the name stays.
        const auto editCell = [&](int row, int column, const QString &text) {
            // A QVERIFY or QTRY_VERIFY that fails inside this lambda returns only from the lambda.
            const QModelIndex index = view->model()->index(row, column);
            view->setCurrentIndex(index);
            view->edit(index);
            auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_Delete);
            typeText(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
            // The grid commits from its next turn of the event loop.
            QTRY_VERIFY(!view->indexWidget(index));
        };
        const qsizetype shown = w.messages.shown.size();
        editCell(1, ImportItemsModel::Name, QString());
        // The refusal comes only after the delayed commit, so its message is waited for.
        QTRY_COMPARE(w.messages.shown.size(), shown + 1);
        QCOMPARE(w.messages.lastText(), QStringLiteral("Поле \"Название\" обязательно для заполнения."));
        QCOMPARE(w.messages.shown.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(w.wizard->itemsModel().items().at(1).name, QStringLiteral("Песок"));

        // A price put right takes the mark off its row.
        editCell(0, ImportItemsModel::Price, QStringLiteral("15,5"));
        QVERIFY2(note->text().startsWith(QStringLiteral("Цена не распознана в 1 строке")), qPrintable(note->text()));
        editCell(1, ImportItemsModel::Name, QStringLiteral("Песок речной"));

        w.click("btnLoad");
        const QList<CatalogRow> rows = w.imported();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].price, m("15.5"));
        QCOMPARE(rows[1].name, QStringLiteral("Песок речной"));
        // A row whose price was never read is still loaded, with no price.
        QCOMPARE(rows[1].price, std::nullopt);
        QCOMPARE(rows[2].price, m("450"));
    }

    // Another workstation deletes the section while the wizard is open: "Загрузить" says so and
    // adds nothing; the wizard stays, and "Отмена" leaves with nothing written.
    void sectionDeletedElsewhere()
    {
        Wizard w;
        writeXlsx(w.path(QStringLiteral("прайс.xlsx")), PriceList);
        w.read(w.path(QStringLiteral("прайс.xlsx")));
        w.convert(1, 2, 3);
        // A second context stands for another workstation working on the same database.
        std::unique_ptr<AppContext> other = w.t.context();
        // Deletes the section and everything directly under it, including the old item.
        other->db().exec(QStringLiteral("delete from Catalog where Id = ? or ParentD = ?"), {w.section, w.section});
        const int before = w.t.count(QStringLiteral("Catalog"));
        w.click("btnLoad");
        QVERIFY2(w.messages.lastText().contains(QStringLiteral("F5")), qPrintable(w.messages.lastText()));
        QCOMPARE(w.messages.shown.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(w.wizard->page(), 3);
        QVERIFY(w.wizard->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        // The row count taken before the load is unchanged, so the failed load added nothing.
        QCOMPARE(w.t.count(QStringLiteral("Catalog")), before);
        w.click("btnCancel");
        QVERIFY(!w.wizard->isVisible());
        // "Отмена" closes the wizard with a result other than 1.
        QVERIFY(w.wizard->result() != 1);
    }

    // The catalog's command: enabled for a section of works and its items, the wizard opened for
    // that section, and what it added shown under it.
    void fromTheCatalogWindow()
    {
        TestDatabase t;
        int works = 0;
        int plaster = 0;
        int groups = 0;
        {
            CatalogModel model;
            CatalogCommands commands(t.db(), model);
            commands.reload();
            groups = commands.addSection(2, QStringLiteral("Отделка"), LineKind::Sections);
            works = commands.addSection(groups, QStringLiteral("Стены"), LineKind::Works);
            plaster = commands.addItem(works, {QStringLiteral("Штукатурка"), QStringLiteral("м2"), *m("350")});
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("прайс.xlsx"));
        writeXlsx(file, PriceList);
        TfImportExcel::setFileChooser([file](QWidget *, const QString &) { return file; });
        ScriptedMessages messages;
        std::unique_ptr<AppContext> context = t.context();
        TfCatalog catalog(*context);
        catalog.showForBrowsing();
        QVERIFY(QTest::qWaitForWindowActive(&catalog));
        QAction *import = child<QAction>(&catalog, "btnImport");
        catalog.list()->setFocus();
        catalog.setCurrentListId(groups);
        // A section of sections has no import; a section of works does, and so does an item inside
        // one.
        QVERIFY(!import->isEnabled());
        catalog.setCurrentListId(works);
        QVERIFY(import->isEnabled());

        // Cancelled: nothing changes.
        catalog.setCurrentListId(plaster);
        QVERIFY(import->isEnabled());
        QString header;
        whenShown(QStringLiteral("TfImportExcel"), [&header](QWidget *wizard) {
            header = child<QLabel>(wizard, "lblHeader1")->text();
            QTest::mouseClick(child<QPushButton>(wizard, "btnCancel"), Qt::LeftButton);
        });
        import->trigger();
        // Opened from an item, the wizard targets the item's section.
        QCOMPARE(header, QStringLiteral("Импорт в [Стены]"));  // the item's section
        // After the cancelled wizard, the section still holds only its one item.
        QCOMPARE(catalog.model().childrenOf(works).size(), 1);

        whenShown(QStringLiteral("TfImportExcel"), [](QWidget *window) {
            auto *wizard = static_cast<TfImportExcel *>(window);
            wizard->chooseFile();
            wizard->next();
            // Only the name and price are mapped, so the stored unit stays empty.
            wizard->chooseColumn(ImportMapping::Name, 1);
            wizard->chooseColumn(ImportMapping::Price, 3);
            wizard->next();
            wizard->load();
        });
        import->trigger();
        QCOMPARE(messages.lastText(), QStringLiteral("Данные загружены."));
        // The original item plus the three imported rows.
        QCOMPARE(catalog.model().childrenOf(works).size(), 4);
        // After the import, the section becomes current and is shown expanded.
        QCOMPARE(catalog.currentListId(), works);
        QCOMPARE(catalog.currentSectionId(), works);
        QVERIFY(catalog.list()->isExpanded(catalog.list()->currentIndex()));
        const std::optional<CatalogRow> found = catalog.findItem(QStringLiteral("Грунтовка"));
        QVERIFY(found);
        QCOMPARE(found->price, m("1234.5"));
        QVERIFY(found->edIzm.isEmpty());

        // Search mode has no import.
        catalog.setSearchMode(true);
        QVERIFY(!import->isEnabled());
        // This test installs the chooser itself with no fixture to clear it, so it is cleared here
        // by hand.
        TfImportExcel::setFileChooser({});
    }
};

QTEST_MAIN(TestTfImportExcel)
#include "tst_tfimportexcel.moc"
