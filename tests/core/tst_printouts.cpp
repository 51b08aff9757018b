// What the printouts of an estimate, the journal and the catalog hold: which lines, in which
// order and depth, with which amounts; and every built-in template laid out on paper and read
// back by a reader of our own making no part (pdftotext).
#include "catalog/catalogcommands.h"
#include "catalog/catalogmodel.h"
#include "estimate/estimatecommands.h"
#include "estimate/estimatemodel.h"
#include "estimate/linecolumns.h"
#include "estimate/newestimate.h"
#include "format/formats.h"
#include "journal/estimateheader.h"
#include "reports/catalogprintout.h"
#include "reports/estimateprintout.h"
#include "reports/journalprintout.h"
#include "reports/printorder.h"
#include "reports/reportdocument.h"
#include "reports/reportexport.h"
#include "reports/reportobject.h"
#include "reports/reportrender.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

namespace {

// Parses a decimal literal into Money and dereferences the result unchecked, so every literal the
// tests pass here must parse.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Loads the built-in HTML template of a report kind from the Qt resource ":/forms/<kind>.html". A
// missing resource aborts the whole test run through qFatal, not just the current test.
QString builtInTemplate(int kind)
{
    QFile file(QStringLiteral(":/forms/%1.html").arg(kind));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no built-in template of kind %d", kind);
    return QString::fromUtf8(file.readAll());
}

// The template of the kind filled with the data, laid out with the kind's page footer, written as
// PDF and read back as text.
QString printedText(int kind, const ReportData &data, const QString &dir)
{
    // The page footer comes from the kind's own report object, so each kind keeps its own footer.
    // builtInTemplatesOnPaper relies on this when it tells the journal's "Стр. 1" apart from
    // "Страница 1".
    ReportDocument document(renderReport(builtInTemplate(kind), data), ReportDocument::defaultPageLayout(),
                            ReportObject::ofKind(kind).pageFooter());
    // The file is named only by kind, so a later call with the same kind in the same folder
    // overwrites the earlier PDF.
    const QString pdf = dir + QStringLiteral("/%1.pdf").arg(kind);
    ReportExport::writePdf(document, pdf);
    QProcess reader;
    // "-layout" keeps the columns side by side on each text line, and "-" sends the text to
    // standard output instead of a file.
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A reader that is absent, hangs past 30 seconds or exits non-zero aborts the run with qFatal,
    // so a missing pdftotext stops every test that prints.
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        qFatal("pdftotext failed");
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// Collects one field across every row of a dataset, in row order. A missing dataset yields an
// empty list.
QStringList column(const ReportData &data, const QString &dataset, const QString &field)
{
    QStringList values;
    const ReportDataset rows = data.datasets().value(dataset);
    for (const ReportRow &row : rows.rows()) {
        const ReportValue value = row.values().value(field);
        // Text values are taken as they are. Any other value is read as a bool and written as "1"
        // or "0", which is how the "Раздел" flag would appear.
        values.append(std::holds_alternative<QString>(value) ? std::get<QString>(value)
                                                             : QString::number(std::get<bool>(value)));
    }
    return values;
}

QString variable(const ReportData &data, const QString &name)
{
    // The variable must hold a string; std::get throws std::bad_variant_access otherwise.
    return std::get<QString>(data.variables().value(name));
}

// Стены (works) with two lines, Отделка (sections) with Потолок (works) and one line, 10 % off,
// VAT 20 %, a coefficient of 1.2 on Отделка.
struct Estimate
{
    // Declared first so the database outlives the model and commands. Members are destroyed in
    // reverse order, so c goes before model and t.
    TestDatabase t;
    int smeta = 0;
    // Line ids filled in by the constructor; they stay 0 until then.
    int walls = 0, brick = 0, mortar = 0, finish = 0, ceiling = 0, paint = 0;
    EstimateModel model;
    // Held by pointer because the commands need the estimate id, which exists only after
    // NewEstimate::create in the constructor body.
    std::unique_ptr<EstimateCommands> c;

    // Totals this fixture yields: Кладка 2 × 150.5 = 301 and Раствор 0 × 10 = 0, so Стены = 301.
    // Покраска 10 × 50 = 500, raised by 1.2 on Отделка to 600. The estimate is 301 + 600 = 901,
    // and 901 less 10 % = 810.90.
    Estimate()
    {
        EstimateHeader h = EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 5), 1);
        h.customer = QStringLiteral("Иванов И.И.");
        h.objectD = QStringLiteral("ул. Ленина, 5");
        h.tipWork = QStringLiteral("Ремонт");
        h.skidka = m("10");
        h.nds = m("20");
        smeta = NewEstimate::create(t.db(), h, {});
        c = std::make_unique<EstimateCommands>(t.db(), smeta, model);
        // The model is filled from the new estimate before any line is added, so the added lines
        // land in a loaded tree.
        c->reload();
        // Parent 1 is the estimate's root, which estimatePrintOrder expects first in every whole
        // printout.
        walls = c->addSection(1, QStringLiteral("Стены"), LineKind::Works);
        brick = c->addWork(walls, {QStringLiteral("Кладка"), QStringLiteral("м3"), m("2"), m("150.5")});
        mortar = c->addWork(walls, {QStringLiteral("Раствор"), QStringLiteral("м3"), m("0"), m("10")});
        finish = c->addSection(1, QStringLiteral("Отделка"), LineKind::Sections);
        ceiling = c->addSection(finish, QStringLiteral("Потолок"), LineKind::Works);
        paint = c->addWork(ceiling, {QStringLiteral("Покраска"), QStringLiteral("м2"), m("10"), m("50")});
        // The coefficient sits on the Отделка section, so it reaches Потолок and Покраска below it
        // but not Стены.
        c->addCoefficient(KoefRow{0, smeta, finish, QStringLiteral("Высота"), m("1.2")});
    }
};

// An estimate with one empty section of works, "Работы".
struct WorksSection
{
    TestDatabase t;
    int smeta = 0;
    int works = 0;
    EstimateModel model;
    std::unique_ptr<EstimateCommands> c;

    // Either argument left as nullopt gives a header with no discount or no VAT.
    explicit WorksSection(const std::optional<Money> &skidka = std::nullopt,
                          const std::optional<Money> &nds = std::nullopt)
    {
        EstimateHeader h = EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 5), 1);
        h.skidka = skidka;
        h.nds = nds;
        smeta = NewEstimate::create(t.db(), h, {});
        c = std::make_unique<EstimateCommands>(t.db(), smeta, model);
        c->reload();
        works = c->addSection(1, QStringLiteral("Работы"), LineKind::Works);
    }
};

} // namespace

// A QtTest object: each private slot runs as one test case, and a slot ending in _data supplies
// the rows for the slot of the same name.
class TestPrintouts : public QObject
{
    Q_OBJECT

private slots:
    void estimatePrintOrder()
    {
        Estimate e;
        const auto ids = [](const QList<PrintedRow> &rows) {
            QList<int> list;
            for (const PrintedRow &row : rows)
                list.append(row.id);
            return list;
        };
        const auto levels = [](const QList<PrintedRow> &rows) {
            QList<int> list;
            for (const PrintedRow &row : rows)
                list.append(row.level);
            return list;
        };
        // The whole estimate: the root first at level 1, every line in the tree's order.
        const QList<PrintedRow> whole = PrintOrder::wholeEstimate(e.model);
        // A depth-first walk: each section is followed by its whole subtree before its next
        // sibling.
        QCOMPARE(ids(whole), QList<int>({1, e.walls, e.brick, e.mortar, e.finish, e.ceiling, e.paint}));
        // Levels count from the root at 1, so Покраска, under Отделка and Потолок, sits at 4.
        QCOMPARE(levels(whole), QList<int>({1, 2, 3, 3, 2, 3, 4}));
        QCOMPARE(whole.first().sortBy, 1);
        // A section printout started on a work: its section with SortBy 0, at its own depth.
        const int section = PrintOrder::sectionOf(e.model, e.brick, LineKind::Work);
        QCOMPARE(section, e.walls);
        const QList<PrintedRow> walls = PrintOrder::section(e.model, section);
        QCOMPARE(ids(walls), QList<int>({e.walls, e.brick, e.mortar}));
        // Depth is counted from the section printed, not from the root, so Стены is 1 here
        // although it is 2 in the whole printout.
        QCOMPARE(levels(walls), QList<int>({1, 2, 2}));
        QCOMPARE(walls.first().sortBy, 0);
        QCOMPARE(walls.last().sortBy, 2);
        // Started on the root: the whole estimate, one level lower than the whole printout.
        const QList<PrintedRow> fromRoot = PrintOrder::section(e.model, PrintOrder::sectionOf(e.model, 1, LineKind::Work));
        // sectionOf on the root returns the root itself, so the section printout covers the same
        // lines as the whole one.
        QCOMPARE(ids(fromRoot), ids(whole));
        QCOMPARE(levels(fromRoot), QList<int>({0, 1, 2, 2, 1, 2, 3}));
    }

    void estimateAmounts()
    {
        Estimate e;
        const ReportData data = EstimatePrintout::build(e.t.db(), e.smeta, {EstimatePrintout::Smeta, {}, true, true});
        // The root prints as "Смета", then every line in tree order, as in estimatePrintOrder.
        QCOMPARE(column(data, QStringLiteral("Список"), QStringLiteral("Название")),
                 QStringList({QStringLiteral("Смета"), QStringLiteral("Стены"), QStringLiteral("Кладка"),
                              QStringLiteral("Раствор"), QStringLiteral("Отделка"), QStringLiteral("Потолок"),
                              QStringLiteral("Покраска")}));
        // Running numbers of the item rows restart after every section row; a line without a
        // quantity is no item.
        QCOMPARE(column(data, QStringLiteral("Список"), QStringLiteral("N")),
                 QStringList({QString(), QString(), QStringLiteral("1"), QString(), QString(), QString(),
                              QStringLiteral("1")}));
        // PriceK = Price × Koef × KoefOut, the sum PriceK × Kol; a section shows its Summa.
        QCOMPARE(column(data, QStringLiteral("Список"), QStringLiteral("Цена")),
                 QStringList({QStringLiteral("901.00"), QStringLiteral("301.00"), QStringLiteral("150.50"),
                              QStringLiteral("10.00"), QStringLiteral("600.00"), QStringLiteral("600.00"),
                              QStringLiteral("60.00")}));
        // Покраска: 60.00 × 10 = 600.00.
        QCOMPARE(column(data, QStringLiteral("Список"), QStringLiteral("Сумма")).last(), QStringLiteral("600.00"));
        QCOMPARE(variable(data, QStringLiteral("Итого")), QStringLiteral("901.00"));
        // 10 % of 901.00 is 90.10, leaving 810.90.
        QCOMPARE(variable(data, QStringLiteral("СуммаСкидки")), QStringLiteral("90.10"));
        QCOMPARE(variable(data, QStringLiteral("ИтогоСоСкидкой")), QStringLiteral("810.90"));
        // VAT included: 810.90 − 810.90 / 1.2 = 135.15.
        QCOMPARE(variable(data, QStringLiteral("СуммаНДС")), QStringLiteral("135.15"));
        // Spelled from the total after discount, 810.90, not from Итого.
        QCOMPARE(variable(data, QStringLiteral("СуммаПрописью")), QStringLiteral("Восемьсот десять рублей 90 копеек"));

        // A section printout totals the section with the coefficients above it.
        const ReportData ceiling =
            EstimatePrintout::build(e.t.db(), e.smeta, {EstimatePrintout::Smeta, e.ceiling, true, true});
        // The section total 600.00 already carries the 1.2 of Отделка above Потолок. The words
        // below give 600.00 less the 10 % discount, 540.
        QCOMPARE(variable(ceiling, QStringLiteral("Итого")), QStringLiteral("600.00"));
        QCOMPARE(variable(ceiling, QStringLiteral("СуммаПрописью")), QStringLiteral("Пятьсот сорок рублей 00 копеек"));
    }

    // A returned quantity is an item with its negative sum, as the totals count it.
    void negativeQuantityIsAnItem()
    {
        WorksSection s;
        s.c->addWork(s.works, {QStringLiteral("Монтаж"), QStringLiteral("шт"), m("3"), m("150")});
        s.c->addWork(s.works, {QStringLiteral("Возврат"), QStringLiteral("шт"), m("-2"), m("100")});
        // A single section of works: the root and "Работы" are the first two rows, with no number
        // and no sum.
        const ReportData data = EstimatePrintout::build(s.t.db(), s.smeta, {EstimatePrintout::Smeta, {}, true, false});
        QCOMPARE(column(data, QStringLiteral("Список"), QStringLiteral("N")),
                 QStringList({QString(), QString(), QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(column(data, QStringLiteral("Список"), QStringLiteral("Сумма")),
                 QStringList({QString(), QString(), QStringLiteral("450.00"), QStringLiteral("-200.00")}));
        // 450.00 − 200.00 = 250.00: the return lowers the total.
        QCOMPARE(variable(data, QStringLiteral("Итого")), QStringLiteral("250.00"));
        const QString paper = printedText(1, data, s.t.programDir());
        // The minus sign must survive layout and text extraction, not just the dataset.
        QVERIFY2(paper.contains(QStringLiteral("-200.00")), qPrintable(paper));
    }

    // Any row that is no item is a heading row, and the count starts again after it.
    void numbersRestartAfterEveryHeadingRow()
    {
        WorksSection s;
        for (const char *kol : {"3", "0", "1", "-2"})
            s.c->addWork(s.works, {QStringLiteral("Работа %1").arg(QLatin1String(kol)), QStringLiteral("шт"), m(kol), m("10")});
        const ReportData data = EstimatePrintout::build(s.t.db(), s.smeta, {EstimatePrintout::Smeta, {}, true, false});
        // Quantity 0 breaks the count: rows 3 → 1, 0 → none, 1 → 1 again, −2 → 2.
        QCOMPARE(column(data, QStringLiteral("Список"), QStringLiteral("N")),
                 QStringList({QString(), QString(), QStringLiteral("1"), QString(), QStringLiteral("1"),
                              QStringLiteral("2")}));
    }

    // "В т.ч. НДС" is S × V / (100 + V) rounded once to kopecks; a net amount rounded to four
    // places first lifted figures just under half a kopeck.
    void includedVatIsRoundedOnce_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("vat");
        // 1787.4298 × 20 / 120 = 297.904966…, rounded once to 297.90. Netting first gives
        // 1787.4298 / 1.2 = 1489.5248 at four places, then 1787.4298 − 1489.5248 = 297.9050, which
        // would round to 297.91.
        QTest::newRow("297.904967") << QStringLiteral("1787.4298") << QStringLiteral("20") << QStringLiteral("297.90");
        QTest::newRow("16.674967") << QStringLiteral("100.0498") << QStringLiteral("20") << QStringLiteral("16.67");
        QTest::newRow("whole kopecks") << QStringLiteral("325.08") << QStringLiteral("20") << QStringLiteral("54.18");
        // 0.03 × 20 / 120 = 0.005 exactly, and half a kopeck rounds up to 0.01.
        QTest::newRow("half a kopeck rounds up") << QStringLiteral("0.03") << QStringLiteral("20") << QStringLiteral("0.01");
        // At 18 %, 1180 × 18 / 118 = 180.00.
        QTest::newRow("18 %") << QStringLiteral("1180") << QStringLiteral("18") << QStringLiteral("180.00");
        QTest::newRow("returns") << QStringLiteral("-1787.4298") << QStringLiteral("20") << QStringLiteral("-297.90");
        // Negative totals round away from zero: −0.005 becomes −0.01.
        QTest::newRow("returns, half a kopeck") << QStringLiteral("-0.03") << QStringLiteral("20") << QStringLiteral("-0.01");
    }

    void includedVatIsRoundedOnce()
    {
        QFETCH(QString, total);
        QFETCH(QString, rate);
        QFETCH(QString, vat);
        // No discount and only a VAT rate, so the total after discount is the single line's sum.
        WorksSection s(std::nullopt, Money::parse(rate));
        // Quantity 1 makes the line's sum equal the given total, four decimal places included.
        s.c->addWork(s.works, {QStringLiteral("Работа"), QStringLiteral("шт"), m("1"), *Money::parse(total)});
        const ReportData data = EstimatePrintout::build(s.t.db(), s.smeta, {EstimatePrintout::Smeta, {}, true, false});
        // The total after discount is printed through the same Formats::Amount formatting the test
        // applies to the raw total.
        QCOMPARE(variable(data, QStringLiteral("ИтогоСоСкидкой")), Formats::Amount(*Money::parse(total)));
        QCOMPARE(variable(data, QStringLiteral("СуммаНДС")), vat);
    }

    // The worked example of the discount: 10 % off 1000 rubles.
    void amountInWordsOfTheWorkedExample()
    {
        // 1 × 1000 less 10 % gives 900.00, spelled out below.
        WorksSection s(m("10"));
        s.c->addWork(s.works, {QStringLiteral("Монтаж"), QStringLiteral("шт"), m("1"), m("1000")});
        const ReportData data = EstimatePrintout::build(s.t.db(), s.smeta, {EstimatePrintout::Smeta, {}, true, true});
        QCOMPARE(variable(data, QStringLiteral("СуммаПрописью")), QStringLiteral("Девятьсот рублей 00 копеек"));
        // The spelled amount must also reach the paper through template kind 1.
        QVERIFY(printedText(1, data, s.t.programDir()).contains(u"Девятьсот рублей 00 копеек"));
    }

    void costCalculationTakesEachCoefficient()
    {
        Estimate e;
        // A second coefficient, on the Кладка line itself; it adds to the fixture's 1.2 on
        // Отделка.
        e.c->addCoefficient(KoefRow{0, e.smeta, e.brick, QStringLiteral("Зима"), m("1.1")});
        const ReportData data = EstimatePrintout::build(e.t.db(), e.smeta, {EstimatePrintout::Raschet, {}, false, false});
        const ReportDataset list = data.datasets().value(QStringLiteral("Список"));
        const std::vector<ReportRow> &rows = list.rows();
        // Row 2 is Кладка, after the root and Стены. Each row's coefficient steps sit in its
        // nested "Коэффициенты" rows.
        const std::vector<ReportRow> &brick = rows.at(2).nested().at(QStringLiteral("Коэффициенты"));
        // Only the coefficient on the line itself is listed; the 1.2 on Отделка does not appear
        // among Кладка's steps.
        QCOMPARE(brick.size(), size_t(1));
        // 150.5 × 1.1 = 165.55 a unit, × 2 = 331.10.
        QCOMPARE(std::get<QString>(brick.front().values().value(QStringLiteral("Цена"))), QStringLiteral("165.55"));
        QCOMPARE(std::get<QString>(brick.front().values().value(QStringLiteral("Сумма"))), QStringLiteral("331.10"));
        // On a section: no price, the section's sum through the coefficient.
        const std::vector<ReportRow> &finish = rows.at(4).nested().at(QStringLiteral("Коэффициенты"));
        QCOMPARE(std::get<QString>(finish.front().values().value(QStringLiteral("Сумма"))), QStringLiteral("600.00"));
        QCOMPARE(std::get<bool>(finish.front().values().value(QStringLiteral("Раздел"))), true);
    }

    // A price through coefficients that is no whole number of kopecks, times a large quantity:
    // paper shows the line's price and sum as the editor does, each product rounded once, so the
    // line sums add up to the total.
    void lineAmountsAreRoundedOnceAsInTheEditor()
    {
        WorksSection s;
        const int line = s.c->addWork(s.works, {QStringLiteral("Монтаж"), QStringLiteral("шт"), m("1000"), m("100.07")});
        s.c->addCoefficient(KoefRow{0, s.smeta, line, QStringLiteral("Зима"), m("1.15")});
        s.c->addCoefficient(KoefRow{0, s.smeta, line, QStringLiteral("Высота"), m("1.1")});
        // Reloaded so the model's line carries both coefficients before its editor columns are
        // read.
        s.c->reload();
        const ContentLine &edited = *s.model.item(line);

        // 100.07 × 1.265 = 126.58855 a unit; × 1000 = 126588.55, not 126.5886 × 1000 = 126588.60.
        const ReportData smetaData = EstimatePrintout::build(s.t.db(), s.smeta, {EstimatePrintout::Smeta, {}, true, false});
        const QStringList prices = column(smetaData, QStringLiteral("Список"), QStringLiteral("Цена"));
        const QStringList sums = column(smetaData, QStringLiteral("Список"), QStringLiteral("Сумма"));
        // 126.58855 shows as 126.59 in the price column, while the sum is computed from the
        // unrounded price.
        QCOMPARE(prices.last(), QStringLiteral("126.59"));
        QCOMPARE(sums.last(), QStringLiteral("126588.55"));
        // Paper and editor must agree, so the printout is checked against the editor's own column
        // text for the same line.
        QCOMPARE(prices.last(), LineColumns::text(edited, LineColumns::PriceK));
        QCOMPARE(sums.last(), LineColumns::text(edited, LineColumns::Summa));
        QCOMPARE(variable(smetaData, QStringLiteral("Итого")), QStringLiteral("126588.55"));

        // The cost calculation takes the price through 1.15, then 1.1.
        const ReportData raschet = EstimatePrintout::build(s.t.db(), s.smeta, {EstimatePrintout::Raschet, {}, false, false});
        const ReportDataset list = raschet.datasets().value(QStringLiteral("Список"));
        const std::vector<ReportRow> &rows = list.rows();
        // The line's own sum before any coefficient: 100.07 × 1000 = 100070.00.
        QCOMPARE(std::get<QString>(rows.back().values().value(QStringLiteral("Сумма"))), QStringLiteral("100070.00"));
        const std::vector<ReportRow> &steps = rows.back().nested().at(QStringLiteral("Коэффициенты"));
        // One step per coefficient, in the order they were added: × 1.15, then × 1.1.
        QCOMPARE(steps.size(), size_t(2));
        // The last step carries the full product 1.15 × 1.1 = 1.265, so it matches the editor's
        // figures.
        QCOMPARE(std::get<QString>(steps.back().values().value(QStringLiteral("Цена"))), QStringLiteral("126.59"));
        QCOMPARE(std::get<QString>(steps.back().values().value(QStringLiteral("Сумма"))), QStringLiteral("126588.55"));
    }

    void journalPrintouts()
    {
        TestDatabase t;
        const int a = t.addEstimate(QDate(2009, 3, 10), 2, QStringLiteral("Петров"));
        const int b = t.addEstimate(QDate(2009, 3, 5), 1, QStringLiteral("Иванов"));
        const int c = t.addEstimate(QDate(2009, 3, 11), 3, QStringLiteral("Иванов"));
        // Root totals before discount: a 1000, b 200, c 50.
        t.setRootTotal(a, QStringLiteral("1000"));
        t.setRootTotal(b, QStringLiteral("200"));
        t.setRootTotal(c, QStringLiteral("50"));
        // Parameters bind in order: a gets a 10 % discount, a brigade and a planned expense of
        // 300.
        t.db().exec(QStringLiteral("update BSmeta set Skidka = ?, Brigade = ?, Rashod = ? where Id = ?"),
                    {SqlValue::money(m("10")), QStringLiteral("Бригада №2"), SqlValue::money(m("300")), a});
        t.addPayment(a, QDate(2009, 3, 12), QStringLiteral("400"));
        t.addExpense(a, QDate(2009, 3, 12), QStringLiteral("120.5"));

        // The journal shows a and b (c is filtered out); the paper orders by date and number.
        ReportData data = JournalPrintout::build(t.db(), JournalPrintout::PaymentsAndExpenses, {a, b},
                                                 QStringLiteral("Заказчик <> \"Сидоров\""));
        // b (5 March) comes before a (10 March), whatever order the ids were passed in.
        QCOMPARE(column(data, QStringLiteral("Отчет"), QStringLiteral("Заказчик")),
                 QStringList({QStringLiteral("Иванов"), QStringLiteral("Петров")}));
        // The estimate sum is the total after discount, as the journal shows it.
        QCOMPARE(column(data, QStringLiteral("Отчет"), QStringLiteral("Сумма")),
                 QStringList({QStringLiteral("200.00"), QStringLiteral("900.00")}));
        // a: 900 − 400 paid = 500.00.
        QCOMPARE(column(data, QStringLiteral("Отчет"), QStringLiteral("ОстатокОплаты")).last(), QStringLiteral("500.00"));
        // a: 300 planned − 120.50 spent = 179.50.
        QCOMPARE(column(data, QStringLiteral("Отчет"), QStringLiteral("ОстатокРасходов")).last(), QStringLiteral("179.50"));
        QCOMPARE(variable(data, QStringLiteral("Итого")), QStringLiteral("1100.00"));
        // b has no payment, so its remainder is the full 200: 200 + 500 = 700.00.
        QCOMPARE(variable(data, QStringLiteral("ИтогоОстатокОплаты")), QStringLiteral("700.00"));
        QCOMPARE(column(data, QStringLiteral("Отчет"), QStringLiteral("РасходФакт")),
                 QStringList({QString(), QStringLiteral("120.50")}));
        QCOMPARE(variable(data, QStringLiteral("ИтогоОплата")), QStringLiteral("400.00"));
        QCOMPARE(variable(data, QStringLiteral("ИтогоПлан")), QStringLiteral("300.00"));
        QCOMPARE(variable(data, QStringLiteral("ИтогоФакт")), QStringLiteral("120.50"));
        QCOMPARE(variable(data, QStringLiteral("ИтогоОстатокРасходов")), QStringLiteral("179.50"));
        QCOMPARE(variable(data, QStringLiteral("Критерии отбора")), QStringLiteral("Критерии отбора: Заказчик <> \"Сидоров\""));

        // Registers group by the brigade or the customer, each group with its total.
        data = JournalPrintout::build(t.db(), JournalPrintout::ByCustomer, {a, b, c}, QString());
        QCOMPARE(variable(data, QStringLiteral("Критерии отбора")), QStringLiteral("За весь период"));
        QCOMPARE(column(data, QStringLiteral("Группы"), QStringLiteral("Группа")),
                 QStringList({QStringLiteral("Иванов"), QStringLiteral("Петров")}));
        // Иванов groups b and c: 200 + 50 = 250.00. Петров holds a: 900.00.
        QCOMPARE(column(data, QStringLiteral("Группы"), QStringLiteral("Итого")),
                 QStringList({QStringLiteral("250.00"), QStringLiteral("900.00")}));
        data = JournalPrintout::build(t.db(), JournalPrintout::ByBrigade, {a, b, c}, QString());
        // b and c have no brigade and fall into "(не указано)", listed ahead of "Бригада №2".
        QCOMPARE(column(data, QStringLiteral("Группы"), QStringLiteral("Группа")),
                 QStringList({QStringLiteral("(не указано)"), QStringLiteral("Бригада №2")}));
    }

    // Names that differ only in letter case sort as equals; each spelling is still one group, whole.
    void registerGroupIsOneSpellingWhole()
    {
        TestDatabase t;
        const int first = t.addEstimate(QDate(2009, 3, 1), 1, QStringLiteral("Иванов"));
        // The lower-case spelling falls between the two "Иванов" dates.
        const int lower = t.addEstimate(QDate(2009, 3, 2), 2, QStringLiteral("иванов"));
        const int last = t.addEstimate(QDate(2009, 3, 3), 3, QStringLiteral("Иванов"));
        t.setRootTotal(first, QStringLiteral("1000.5"));
        t.setRootTotal(lower, QStringLiteral("7"));
        t.setRootTotal(last, QStringLiteral("3000.5"));
        const ReportData data = JournalPrintout::build(t.db(), JournalPrintout::ByCustomer, {first, lower, last}, QString());
        const QStringList groups = column(data, QStringLiteral("Группы"), QStringLiteral("Группа"));
        const QStringList totals = column(data, QStringLiteral("Группы"), QStringLiteral("Итого"));
        // Two groups, not three: the two "Иванов" estimates join although another spelling lies
        // between them by date.
        QCOMPARE(groups.size(), 2);
        // Looked up by name, because the order of case-equal groups is not fixed: 1000.5 + 3000.5
        // = 4001.00.
        QCOMPARE(totals.at(groups.indexOf(QStringLiteral("Иванов"))), QStringLiteral("4001.00"));
        QCOMPARE(totals.at(groups.indexOf(QStringLiteral("иванов"))), QStringLiteral("7.00"));
    }

    void catalogPrintOrder()
    {
        TestDatabase t;
        CatalogModel model;
        CatalogCommands c(t.db(), model);
        c.reload();
        // Parent 2 is the catalog line printed as "Работы", so Двери lands at the next depth.
        const int doors = c.addSection(2, QStringLiteral("Двери"), LineKind::Works);
        const int install = c.addItem(doors, {QStringLiteral("Установка"), QStringLiteral("шт"), m("1500")});
        const ReportData whole = CatalogPrintout::build(model, std::nullopt, true);
        // The root is not printed; sections come as headings, items with unit and price.
        QCOMPARE(column(whole, QStringLiteral("Список"), QStringLiteral("Название")),
                 QStringList({QStringLiteral("Материалы"), QStringLiteral("Работы"), QStringLiteral("Двери"),
                              QStringLiteral("Установка")}));
        // Sixteen per level below the top sections: Двери at 16, its item at 32.
        QCOMPARE(column(whole, QStringLiteral("Список"), QStringLiteral("Отступ")),
                 QStringList({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("16"), QStringLiteral("32")}));
        // The section printout of an item prints its section.
        const ReportData section = CatalogPrintout::build(model, install, false);
        QCOMPARE(column(section, QStringLiteral("Список"), QStringLiteral("Название")),
                 QStringList({QStringLiteral("Двери"), QStringLiteral("Установка")}));
        // The item's price 1500 shows in "Стоимость" with two decimals.
        QCOMPARE(column(section, QStringLiteral("Список"), QStringLiteral("Стоимость")).last(), QStringLiteral("1500.00"));
    }

    // Every built-in template takes its data and comes out on paper with its titles and values.
    void builtInTemplatesOnPaper()
    {
        Estimate e;
        const QString dir = e.t.programDir();
        // Kind 1 carries the full estimate: header, the lines, totals with discount and VAT, the
        // amount in words and the footer.
        QString text = printedText(1, EstimatePrintout::build(e.t.db(), e.smeta, {EstimatePrintout::Smeta, {}, true, true}), dir);
        for (const char *expected : {"Смета # 1 / 05.03.2009", "Утверждаю", "Кладка", "301.00", "Итого по смете",
                                     "810.90", "Скидка 10% =", "В т.ч. НДС 20%", "В сумме 810.90 РУБ",
                                     "Восемьсот десять рублей 90 копеек", "Составил", "Страница 1"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        text = printedText(2, EstimatePrintout::build(e.t.db(), e.smeta, {EstimatePrintout::Raschet, {}, true, false}), dir);
        // "× Высота" is the 1.2 coefficient on Отделка printed as a step of the cost calculation.
        for (const char *expected : {"Расчет стоимости # 1 / 05.03.2009", "× Высота", "Получил", "Итого"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        const QList<int> ids{e.smeta};
        for (int kind : {6, 7, 8, 9}) {
            // The journal build takes the kind number directly. Each journal kind with the one
            // estimate must show the unfiltered caption and its 810.90.
            text = printedText(kind, JournalPrintout::build(e.t.db(), kind, ids, QString()), dir);
            QVERIFY2(text.contains(u"За весь период"), qPrintable(text));
            QVERIFY2(text.contains(u"810.90"), qPrintable(text));
        }
        // The journal's own footer.
        QVERIFY2(text.contains(u"Страница 1"), qPrintable(text));
        text = printedText(6, JournalPrintout::build(e.t.db(), 6, ids, QString()), dir);
        // Kind 6 uses its own shorter footer and must not carry the longer one.
        QVERIFY2(text.contains(u"Стр. 1") && !text.contains(u"Страница"), qPrintable(text));
        CatalogModel catalog;
        // A catalog loaded from the test database's own content, with no lines added here.
        CatalogCommands(e.t.db(), catalog).reload();
        // Printed whole, with no item chosen.
        text = printedText(3, CatalogPrintout::build(catalog, std::nullopt, true), dir);
        QVERIFY(text.contains(u"Каталог") && text.contains(u"Материалы"));
    }

    // An amount is never broken inside its narrow column, in bold totals least of all.
    void largeAmountsStayOnOneLine()
    {
        WorksSection s;
        s.c->addWork(s.works, {QStringLiteral("Монолитный каркас"), QStringLiteral("м3"), m("1"), m("987654321.98")});
        const QString dir = s.t.programDir();
        const QString estimate =
            printedText(1, EstimatePrintout::build(s.t.db(), s.smeta, {EstimatePrintout::Smeta, {}, true, false}), dir);
        // The price equals the sum because the quantity is 1. Each of the six places must show the
        // amount unbroken to match.
        QCOMPARE(estimate.count(u"987654321.98"), 6);   // the root, the section, the line's price and sum, two totals
        const QString journal = printedText(6, JournalPrintout::build(s.t.db(), 6, {s.smeta}, QString()), dir);
        // A single estimate, so the journal's total repeats its sum.
        QCOMPARE(journal.count(u"987654321.98"), 2);    // the estimate and "Итого"
    }
};

// Builds a GUI application object, since the PDF layout in printedText needs one, then runs every
// slot of TestPrintouts.
QTEST_MAIN(TestPrintouts)
#include "tst_printouts.moc"
