// Payments and expenses of an estimate on a real database: numbering, order, totals against the
// estimate, edits in place, refusals when a row or the estimate is gone, and the printouts of both
// laid out on paper and read back with pdftotext.
#include "finance/finance.h"
#include "finance/financelistmodel.h"
#include "journal/journal.h"
#include "reports/financeprintout.h"
#include "reports/reportdocument.h"
#include "reports/reportexport.h"
#include "reports/reportrender.h"
#include "storage/replacedestimates.h"
#include "storage/storeerror.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QProcess>
#include <QTest>

using Finance::Book;

namespace {

// The estimates of a test database were never replaced by a restore.
constexpr qint64 NothingReplaced = 0;

// Every call passes a plain decimal literal, such as "120.5" or "-0.01", that Money::parse
// accepts. The result is dereferenced without a check, so a literal the parser refuses cannot be
// used here.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Builds a row ready to add: its number is 0, and Finance::add returns the number the row actually
// gets. The braced order is number, date, estimate, amount, note, the same order the list model
// test uses.
FinanceRow rowOf(int smeta, const QDate &date, const char *amount, const QString &prim = QString())
{
    return FinanceRow{0, date, smeta, m(amount), prim};
}

// Keeps the numbers in the order load returns them, so one comparison checks both which rows exist
// and how the list sorts them.
QList<int> numbers(const QList<FinanceRow> &rows)
{
    QList<int> list;
    for (const FinanceRow &row : rows)
        list.append(row.un);
    return list;
}

// An estimate with a root total of 1000.00 and a 10% discount: 900.00 after it.
struct Discounted
{
    // This member must stay declared before smeta, because smeta's initialiser calls it and
    // members are built in declaration order.
    TestDatabase t;
    // 7 is the estimate's number: the payments printout shows it as "№ 7 от 10.03.2009".
    int smeta = t.addEstimate(QDate(2009, 3, 10), 7, QStringLiteral("Иванов"));

    Discounted()
    {
        // With the 10 written to Skidka below, a root total of 1000 gives 1000 − 10% = 900.00 as
        // the amount the customer owes.
        t.setRootTotal(smeta, QStringLiteral("1000"));
        // The address and the work type set here are checked in the payments printout's header
        // text.
        t.db().exec(QStringLiteral("update BSmeta set Skidka = ?, ObjectD = ?, TipWork = ? where Id = ?"),
                    {SqlValue::money(m("10")), QStringLiteral("ул. Ленина, 5"), QStringLiteral("Ремонт"), smeta});
    }
};

// Renders the built-in HTML form of the given kind with the data and writes it as a PDF in dir. It
// then reads the PDF back through pdftotext. simplified() collapses the layout's runs of spaces,
// so an expected line like "12.03.2009 300.50 аванс" matches however wide the columns are. A
// missing form or a failing tool ends the whole test program.
QString pdfText(int kind, const ReportData &data, const QString &dir)
{
    QFile file(QStringLiteral(":/forms/%1.html").arg(kind));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no built-in template of kind %d", kind);
    ReportDocument document(renderReport(QString::fromUtf8(file.readAll()), data));
    const QString pdf = dir + QStringLiteral("/%1.pdf").arg(kind);
    ReportExport::writePdf(document, pdf);
    QProcess reader;
    // The trailing "-" makes pdftotext write to standard output instead of a text file.
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        qFatal("pdftotext failed");
    return QString::fromUtf8(reader.readAllStandardOutput()).simplified();
}

// The named variable must hold a QString, or std::get throws.
QString text(const ReportData &data, const QString &name)
{
    return std::get<QString>(data.variables().value(name));
}

// Gives one column of a dataset, one value per row in the dataset's own order. That order is what
// the printout test checks.
QStringList field(const ReportData &data, const QString &dataset, const QString &name)
{
    QStringList values;
    const ReportDataset rows = data.datasets().value(dataset);
    for (const ReportRow &row : rows.rows())
        values.append(std::get<QString>(row.values().value(name)));
    return values;
}

} // namespace

// Every slot that touches storage builds its own TestDatabase, so numbering starts at 1 in each
// test.
class TestFinance : public QObject
{
    Q_OBJECT

private slots:
    // Runs the numbering test once for each book.
    void numbersRunPerEstimateAndBook_data()
    {
        QTest::addColumn<Book>("book");
        QTest::newRow("payments") << Book::Payments;
        QTest::newRow("expenses") << Book::Expenses;
    }
    // Trace: adds get 1, 2 and 3; number 3 is deleted and the next add still gets 4; number 1 is
    // deleted and the next gets 5. Rows 2, 4 and 5 remain.
    void numbersRunPerEstimateAndBook()
    {
        QFETCH(Book, book);
        // The other book serves to show that payments and expenses keep separate counters for the
        // same estimate.
        const Book other = book == Book::Payments ? Book::Expenses : Book::Payments;
        TestDatabase t;
        const int smeta = t.addEstimate(QDate(2009, 3, 10), 1);
        const int second = t.addEstimate(QDate(2009, 3, 11), 2);
        Database &db = t.db();

        QCOMPARE(Finance::add(db, book, rowOf(smeta, QDate(2009, 3, 12), "10"), NothingReplaced), 1);
        QCOMPARE(Finance::add(db, book, rowOf(smeta, QDate(2009, 3, 13), "20"), NothingReplaced), 2);
        QCOMPARE(Finance::add(db, book, rowOf(smeta, QDate(2009, 3, 14), "30"), NothingReplaced), 3);
        // A number once given is never given again, not even the last one's after its delete:
        // a window elsewhere may still show the deleted row.
        Finance::remove(db, book, *Finance::find(db, book, smeta, 3), NothingReplaced);
        QCOMPARE(Finance::add(db, book, rowOf(smeta, QDate(2009, 3, 15), "40"), NothingReplaced), 4);
        Finance::remove(db, book, *Finance::find(db, book, smeta, 1), NothingReplaced);
        QCOMPARE(Finance::add(db, book, rowOf(smeta, QDate(2009, 3, 16), "50"), NothingReplaced), 5);
        // Each estimate, and each of the two books, numbers from 1.
        QCOMPARE(Finance::add(db, book, rowOf(second, QDate(2009, 3, 12), "5"), NothingReplaced), 1);
        QCOMPARE(Finance::add(db, other, rowOf(smeta, QDate(2009, 3, 12), "5"), NothingReplaced), 1);
        // Load sorts by date, and the dates 13th, 15th and 16th give 2, 4, 5.
        QCOMPARE(numbers(Finance::load(db, book, smeta)), QList<int>({2, 4, 5}));
    }

    // Numbers run per estimate: an edit or a delete of one estimate's row leaves the row of the
    // same number in another estimate alone.
    void commandsKeepToTheirEstimate()
    {
        // Uses the rows of commandsKeepToTheirEstimate_data, which reuses the numbering test's
        // books.
        QFETCH(Book, book);
        TestDatabase t;
        Database &db = t.db();
        const int smeta = t.addEstimate(QDate(2009, 3, 10), 1);
        const int second = t.addEstimate(QDate(2009, 3, 11), 2);
        QCOMPARE(Finance::add(db, book, rowOf(smeta, QDate(2009, 3, 12), "10"), NothingReplaced), 1);
        QCOMPARE(Finance::add(db, book, rowOf(second, QDate(2009, 3, 12), "20"), NothingReplaced), 1);
        // Read before the edit and the delete, so both can be compared against the second
        // estimate's row exactly as it was.
        const std::optional<FinanceRow> untouched = Finance::find(db, book, second, 1);
        const FinanceRow shown = *Finance::find(db, book, smeta, 1);
        FinanceRow edited = shown;
        edited.summa = m("11");
        edited.dateD = QDate(2009, 4, 1);
        // update takes the row as shown as well as the edited row. The shown values are what the
        // edit is matched against.
        Finance::update(db, book, shown, edited, NothingReplaced);
        QCOMPARE(Finance::find(db, book, second, 1), untouched);
        Finance::remove(db, book, *Finance::find(db, book, smeta, 1), NothingReplaced);
        QCOMPARE(Finance::find(db, book, second, 1), untouched);
        QVERIFY(!Finance::find(db, book, smeta, 1));
    }
    // Same column and rows as the numbering test.
    void commandsKeepToTheirEstimate_data() { numbersRunPerEstimateAndBook_data(); }

    void editKeepsTheNumberAndTheListReordersByDate()
    {
        TestDatabase t;
        const int smeta = t.addEstimate(QDate(2009, 3, 10), 1);
        Database &db = t.db();
        Finance::add(db, Book::Payments, rowOf(smeta, QDate(2009, 3, 12), "10", QStringLiteral("аванс")), NothingReplaced);
        Finance::add(db, Book::Payments, rowOf(smeta, QDate(2009, 3, 12), "20"), NothingReplaced);  // same date: by number
        Finance::add(db, Book::Payments, rowOf(smeta, QDate(2009, 3, 11), "30"), NothingReplaced);
        // Sorted by date, then by number: 3 (11th), then 1 and 2 (both the 12th).
        QCOMPARE(numbers(Finance::load(db, Book::Payments, smeta)), QList<int>({3, 1, 2}));

        const FinanceRow shown = *Finance::find(db, Book::Payments, smeta, 1);
        FinanceRow edited = shown;
        edited.dateD = QDate(2009, 4, 1);
        // Four decimal places are kept exactly, as the comparison below shows.
        edited.summa = m("12.3456");
        edited.prim = QString(150, u'я');
        Finance::update(db, Book::Payments, shown, edited, NothingReplaced);

        const QList<FinanceRow> rows = Finance::load(db, Book::Payments, smeta);
        // Row 1 keeps its number and moves to the end because its new date, 1 April, is the
        // latest.
        QCOMPARE(numbers(rows), QList<int>({3, 2, 1}));
        QCOMPARE(rows.last().summa, std::optional<Money>(m("12.3456")));
        QCOMPARE(rows.last().prim, QString(100, u'я'));  // cut to the width of Prim
        // Still three rows: the edit changed row 1 in place and added nothing.
        QCOMPARE(t.count(QStringLiteral("Oplata")), 3);
    }

    void totalsAgainstWhatTheEstimateAsks()
    {
        Discounted d;
        Database &db = d.t.db();
        // The estimate header is read once, and both books' planned amounts are taken from it.
        const Finance::Estimate estimate = Finance::estimate(db, d.smeta);
        // The customer owes the discounted total, the same value the journal shows.
        QCOMPARE(Finance::planned(Book::Payments, estimate), m("900"));
        // The journal's sumSmeta for the only estimate equals the payments plan.
        QCOMPARE(Finance::planned(Book::Payments, estimate), Journal::load(db).first().sumSmeta);
        // No planned expenses entered: 0, and the remainder is minus what was spent.
        QCOMPARE(Finance::planned(Book::Expenses, estimate), Money());
        Finance::add(db, Book::Expenses, rowOf(d.smeta, QDate(2009, 3, 12), "120.5"), NothingReplaced);
        // The remainder is the planned amount minus what was done: 0 − 120.5 = −120.5.
        Finance::Totals spent = Finance::totals(Money(), Finance::load(db, Book::Expenses, d.smeta));
        QCOMPARE(spent.remainder, m("-120.5"));

        Finance::add(db, Book::Payments, rowOf(d.smeta, QDate(2009, 3, 12), "500"), NothingReplaced);
        // 900 − 500 = 400.
        Finance::Totals paid = Finance::totals(m("900"), Finance::load(db, Book::Payments, d.smeta));
        QCOMPARE(paid.done, m("500"));
        QCOMPARE(paid.remainder, m("400"));
        // Overpaid: nothing prevents it, the remainder turns negative.
        Finance::add(db, Book::Payments, rowOf(d.smeta, QDate(2009, 3, 13), "400.01"), NothingReplaced);
        // Paid 500 + 400.01 = 900.01, so the remainder is 900 − 900.01 = −0.01.
        paid = Finance::totals(m("900"), Finance::load(db, Book::Payments, d.smeta));
        QCOMPARE(paid.remainder, m("-0.01"));

        // The planned expenses are stored in the estimate header's rashod. Passing std::nullopt
        // clears it again, as the check after it shows.
        Finance::setPlannedExpenses(db, d.smeta, m("300"), NothingReplaced);
        QCOMPARE(Finance::planned(Book::Expenses, Finance::estimate(db, d.smeta)), m("300"));
        Finance::setPlannedExpenses(db, d.smeta, std::nullopt, NothingReplaced);
        QVERIFY(!Finance::estimate(db, d.smeta).header.rashod);
    }

    void refusedWhenTheRowOrTheEstimateIsGone()
    {
        TestDatabase t;
        const int smeta = t.addEstimate(QDate(2009, 3, 10), 1);
        Database &db = t.db();
        Finance::add(db, Book::Expenses, rowOf(smeta, QDate(2009, 3, 12), "10"), NothingReplaced);
        const FinanceRow shown = *Finance::find(db, Book::Expenses, smeta, 1);

        // Deleted on another workstation: the edit and the delete say so and write nothing.
        db.exec(QStringLiteral("delete from Rashod where KodDoc = ?"), {smeta});
        FinanceRow edited = shown;
        edited.summa = m("99");
        QVERIFY_THROWS_EXCEPTION(StoreError, Finance::update(db, Book::Expenses, shown, edited, NothingReplaced));
        try {
            Finance::remove(db, Book::Expenses, shown, NothingReplaced);
            QFAIL("a gone row was deleted");
        } catch (const StoreError &error) {
            // The gone-row message is specific to the book; a changed row uses rowChangedMessage
            // instead.
            QCOMPARE(error.message(), Finance::rowGoneMessage(Book::Expenses));
        }
        // The refused edit did not write the row back.
        QCOMPARE(t.count(QStringLiteral("Rashod")), 0);

        // Once the estimate itself is gone, every write to it and the read of its header throw.
        // The add reports deletedElsewhereMessage.
        Journal::deleteEstimate(db, *Journal::row(db, smeta));
        try {
            Finance::add(db, Book::Payments, rowOf(smeta, QDate(2009, 3, 12), "10"), NothingReplaced);
            QFAIL("a payment was added to a gone estimate");
        } catch (const StoreError &error) {
            QCOMPARE(error.message(), EstimateHeaders::deletedElsewhereMessage());
        }
        // The refused payment left the Oplata table empty.
        QCOMPARE(t.count(QStringLiteral("Oplata")), 0);
        QVERIFY_THROWS_EXCEPTION(StoreError, Finance::setPlannedExpenses(db, smeta, m("1"), NothingReplaced));
        QVERIFY_THROWS_EXCEPTION(StoreError, Finance::estimate(db, smeta));
    }

    void editThatFailsLeavesTheRowAsItWas()
    {
        // An edit is one statement in one transaction: when it fails nothing of the row is lost,
        // where a delete followed by an insert could lose the payment.
        TestDatabase t;
        const int smeta = t.addEstimate(QDate(2009, 3, 10), 1);
        Database &db = t.db();
        Finance::add(db, Book::Payments, rowOf(smeta, QDate(2009, 3, 12), "10", QStringLiteral("аванс")), NothingReplaced);
        const FinanceRow before = *Finance::find(db, Book::Payments, smeta, 1);
        // After this call the edit below is expected to throw StoreError, and the row must then
        // read back equal to before.
        t.refuse(QStringLiteral("Oplata"), QStringLiteral("update"));
        FinanceRow edited = before;
        edited.summa = m("20");
        QVERIFY_THROWS_EXCEPTION(StoreError, Finance::update(db, Book::Payments, before, edited, NothingReplaced));
        // Amount, date and note all survive the failed edit.
        QCOMPARE(Finance::find(db, Book::Payments, smeta, 1), std::optional<FinanceRow>(before));
    }

    // A restore elsewhere replaced the estimates after the window read this one: the key may be
    // another customer's estimate now. Every write of the window is refused.
    void writesAfterTheEstimatesWereReplacedAreRefused()
    {
        TestDatabase t;
        const int smeta = t.addEstimate(QDate(2009, 3, 10), 1);
        Database &db = t.db();
        // The replacement count at the time the window read the estimate. Every write below passes
        // it, and a write is refused once the database's count has moved past it.
        const qint64 seen = ReplacedEstimates::count(db);
        Finance::add(db, Book::Expenses, rowOf(smeta, QDate(2009, 3, 11), "40"), seen);
        const FinanceRow shown = *Finance::find(db, Book::Expenses, smeta, 1);
        {
            // A second connection records the replacement in its own committed transaction. The
            // block ends before the writes below, so they see the new count.
            const std::unique_ptr<Database> elsewhere = t.connect();
            Transaction restore(*elsewhere);
            ReplacedEstimates::record(*elsewhere);
            restore.commit();
        }
        // Each write must throw a StoreError of kind Stale whose message contains "заменены". A
        // write that succeeds fails the test.
        const auto expectRefusal = [](const std::function<void()> &write) {
            try {
                write();
                QFAIL("written to an estimate read before the replacement");
            } catch (const StoreError &error) {
                QCOMPARE(error.kind(), StoreError::Kind::Stale);
                QVERIFY2(error.message().contains(u"заменены"), qPrintable(error.message()));
            }
        };
        expectRefusal([&] { Finance::add(db, Book::Payments, rowOf(smeta, QDate(2009, 3, 12), "10"), seen); });
        expectRefusal([&] { Finance::setPlannedExpenses(db, smeta, m("300"), seen); });
        FinanceRow edited = shown;
        edited.summa = m("41");
        expectRefusal([&] { Finance::update(db, Book::Expenses, shown, edited, seen); });
        expectRefusal([&] { Finance::remove(db, Book::Expenses, shown, seen); });
        // None of the four refused writes left a trace: no payment row, an unchanged expense, and
        // no planned expenses.
        QCOMPARE(t.count(QStringLiteral("Oplata")), 0);
        QCOMPARE(Finance::find(db, Book::Expenses, smeta, 1), std::optional<FinanceRow>(shown));
        QVERIFY(!Finance::estimate(db, smeta).header.rashod);
        // Read again, the window writes.
        QCOMPARE(Finance::add(db, Book::Payments, rowOf(smeta, QDate(2009, 3, 12), "10"), ReplacedEstimates::count(db)), 1);
    }

    // Another row under the number of the row a window shows (changed on another workstation,
    // or brought by a restore): the edit and the delete refuse, and that row stays as it is.
    void refusedWhenTheNumberHoldsAnotherRow_data()
    {
        QTest::addColumn<Book>("book");
        QTest::addColumn<bool>("remove");
        // Each book is tried with both a delete and an edit.
        QTest::newRow("payment deleted") << Book::Payments << true;
        QTest::newRow("payment edited") << Book::Payments << false;
        QTest::newRow("expense deleted") << Book::Expenses << true;
        QTest::newRow("expense edited") << Book::Expenses << false;
    }
    void refusedWhenTheNumberHoldsAnotherRow()
    {
        QFETCH(Book, book);
        QFETCH(bool, remove);
        TestDatabase t;
        const int smeta = t.addEstimate(QDate(2009, 3, 10), 1);
        Database &db = t.db();
        // Amount 5000 with its own note, so the row written on the other connection differs in
        // both fields.
        Finance::add(db, book, rowOf(smeta, QDate(2009, 3, 12), "5000", QStringLiteral("второй платеж Иванова")), NothingReplaced);
        const FinanceRow shown = *Finance::find(db, book, smeta, 1);

        const std::unique_ptr<Database> elsewhere = t.connect();
        FinanceRow other = shown;
        other.summa = m("888");
        other.prim = QStringLiteral("расчет Петрова");
        // Keeps number 1 but changes its contents, so the window's shown row no longer matches
        // what is stored.
        Finance::update(*elsewhere, book, shown, other, NothingReplaced);

        try {
            if (remove) {
                Finance::remove(db, book, shown, NothingReplaced);
            } else {
                FinanceRow edited = shown;
                edited.summa = m("5500");
                Finance::update(db, book, shown, edited, NothingReplaced);
            }
            QFAIL("acted on a row the window did not show");
        } catch (const StoreError &error) {
            // A changed row gets this message, not the one for a gone row.
            QCOMPARE(error.message(), Finance::rowChangedMessage(book));
        }
        // The row stays exactly as the other connection wrote it.
        QCOMPARE(Finance::find(db, book, smeta, 1), std::optional<FinanceRow>(other));
    }

    void listModelShowsTheListFormats()
    {
        FinanceListModel model;
        // Checks the model's consistency rules through the reset that setRows causes, and reports
        // a breach as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The second row has no amount, so its amount cell must show as empty text rather than
        // 0.00.
        model.setRows({FinanceRow{4, QDate(2009, 3, 5), 1, m("1234.5"), QStringLiteral("аванс")},
                       FinanceRow{5, QDate(2009, 3, 6), 1, std::nullopt, QString()}});
        // Dates show as dd.MM.yy, and amounts always with two decimals: 1234.5 shows as 1234.50.
        QCOMPARE(model.index(0, FinanceListModel::ColDate).data().toString(), QStringLiteral("05.03.09"));
        QCOMPARE(model.index(0, FinanceListModel::ColSumma).data().toString(), QStringLiteral("1234.50"));
        QCOMPARE(model.index(0, FinanceListModel::ColPrim).data().toString(), QStringLiteral("аванс"));
        QCOMPARE(model.index(1, FinanceListModel::ColSumma).data().toString(), QString());
        QCOMPARE(model.headerData(FinanceListModel::ColSumma, Qt::Horizontal).toString(), QStringLiteral("Сумма"));
        // rowOf finds a list position by row number: number 5 is at position 1, and an unknown
        // number gives −1.
        QCOMPARE(model.rowOf(5), 1);
        QCOMPARE(model.rowOf(6), -1);
    }

    void printouts()
    {
        Discounted d;
        Database &db = d.t.db();
        // Added in the opposite order to their dates, so the printout's date order is actually
        // tested.
        Finance::add(db, Book::Payments, rowOf(d.smeta, QDate(2009, 3, 14), "250", QStringLiteral("вторая часть")), NothingReplaced);
        Finance::add(db, Book::Payments, rowOf(d.smeta, QDate(2009, 3, 12), "300.5", QStringLiteral("аванс")), NothingReplaced);
        Finance::add(db, Book::Expenses, rowOf(d.smeta, QDate(2009, 3, 13), "75.25", QStringLiteral("цемент")), NothingReplaced);
        Finance::setPlannedExpenses(db, d.smeta, m("200"), NothingReplaced);

        const ReportData payments = FinancePrintout::build(db, Book::Payments, d.smeta);
        QCOMPARE(field(payments, QStringLiteral("Оплата"), QStringLiteral("Дата")),
                 QStringList({QStringLiteral("12.03.2009"), QStringLiteral("14.03.2009")}));
        QCOMPARE(field(payments, QStringLiteral("Оплата"), QStringLiteral("СуммаОплата")),
                 QStringList({QStringLiteral("300.50"), QStringLiteral("250.00")}));
        QCOMPARE(field(payments, QStringLiteral("Смета"), QStringLiteral("Сумма")), QStringList({QStringLiteral("900.00")}));
        // 300.50 + 250 = 550.50 paid against the 900.00 plan, leaving 349.50.
        QCOMPARE(text(payments, QStringLiteral("ПоСмете")), QStringLiteral("900.00"));
        QCOMPARE(text(payments, QStringLiteral("Итого")), QStringLiteral("550.50"));
        QCOMPARE(text(payments, QStringLiteral("Остаток")), QStringLiteral("349.50"));

        const ReportData expenses = FinancePrintout::build(db, Book::Expenses, d.smeta);
        QCOMPARE(field(expenses, QStringLiteral("Расходы"), QStringLiteral("СуммаРасход")), QStringList({QStringLiteral("75.25")}));
        QCOMPARE(text(expenses, QStringLiteral("ПоСмете")), QStringLiteral("200.00"));
        // Planned expenses 200 − spent 75.25 = 124.75.
        QCOMPARE(text(expenses, QStringLiteral("Остаток")), QStringLiteral("124.75"));

        const QString dir = d.t.programDir();
        const QString paper = pdfText(FinancePrintout::Payments, payments, dir);
        // The header lines come from the Discounted estimate: its number 7, its date, address and
        // work type.
        for (const char *expected : {"Оплата по смете", "№ 7 от 10.03.2009", "ул. Ленина, 5", "Ремонт",
                                     "12.03.2009 300.50 аванс", "14.03.2009 250.00 вторая часть", "По смете: 900.00",
                                     "Итого оплата: 550.50", "Остаток: 349.50"})
            QVERIFY2(paper.contains(QString::fromUtf8(expected)), qPrintable(paper));
        const QString expensesPaper = pdfText(FinancePrintout::Expenses, expenses, dir);
        for (const char *expected : {"Расходы по смете", "13.03.2009 75.25 цемент", "По смете: 200.00",
                                     "Итого расходов: 75.25", "Остаток: 124.75"})
            QVERIFY2(expensesPaper.contains(QString::fromUtf8(expected)), qPrintable(expensesPaper));

        Journal::deleteEstimate(db, *Journal::row(db, d.smeta));
        // Building a printout for a deleted estimate throws instead of printing empty totals.
        QVERIFY_THROWS_EXCEPTION(StoreError, FinancePrintout::build(db, Book::Payments, d.smeta));
    }
};

QTEST_MAIN(TestFinance)
#include "tst_finance.moc"
