/*
 * Checks the estimate journal end to end against a TestDatabase that each test fills itself.
 * Journal::load turns stored estimates, their root content line, payments and expenses into
 * JournalRow values. JournalModel formats those rows for display, and JournalProxy filters them
 * and sums columns for the footer. Other tests cover EstimateHeaders and NewEstimate, which
 * propose, create and update an estimate's header, and Journal::deleteEstimate, which removes an
 * estimate together with its dependent rows. setRows must run before the model is read, and
 * setJournalModel before the proxy is used.
 */
#include "estimate/calculation.h"
#include "estimate/newestimate.h"
#include "format/formats.h"
#include "journal/estimateheader.h"
#include "journal/journal.h"
#include "journal/journalfilter.h"
#include "journal/journalmodel.h"
#include "storage/keys.h"
#include "storage/storeerror.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {
// Shorthand for a Money written as a literal; the parsed optional is dereferenced at once, so
// callers pass text that parses.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}
} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

private slots:
    // The three estimates are added out of order so the assertions show the sort. The two of the
    // earlier date come before the later one, and between those two, number 1 comes before number
    // 2.
    void listWithLookedUpTotals()
    {
        TestDatabase t;
        const int late = t.addEstimate(QDate(2009, 3, 11), 1, QStringLiteral("Позже"));
        const int second = t.addEstimate(QDate(2009, 3, 10), 2, QStringLiteral("Второй"));
        const int first = t.addEstimate(QDate(2009, 3, 10), 1, QStringLiteral("Первый"));
        // Only the first estimate gets a 10% discount, so its sumSmeta (after discount) differs
        // from summa while the second's equals it.
        t.db().exec(QStringLiteral("update BSmeta set Skidka = ? where Id = ?"), {SqlValue::money(m("10")), first});
        t.setRootTotal(first, QStringLiteral("1000"));
        t.setRootTotal(second, QStringLiteral("361.2"));
        // The two payments add up into oplata: 100.25 + 0.75 = 101.00. The first estimate has no
        // expense, so its rashod stays empty rather than zero.
        t.addPayment(first, QDate(2009, 3, 12), QStringLiteral("100.25"));
        t.addPayment(first, QDate(2009, 3, 13), QStringLiteral("0.75"));
        t.addExpense(second, QDate(2009, 3, 12), QStringLiteral("40"));

        const QList<JournalRow> rows = Journal::load(t.db());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).header.id, first);  // date, then number
        QCOMPARE(rows.at(1).header.id, second);
        QCOMPARE(rows.at(2).header.id, late);

        QCOMPARE(rows.at(0).summa, std::optional<Money>(m("1000")));
        QCOMPARE(rows.at(0).sumSmeta, m("900"));  // a 10% discount on 1000.00
        QCOMPARE(rows.at(0).oplata, std::optional<Money>(m("101")));
        QVERIFY(!rows.at(0).rashod);
        // The second estimate has no discount, so its sumSmeta equals its root total of 361.2.
        QCOMPARE(rows.at(1).sumSmeta, m("361.2"));
        QCOMPARE(rows.at(1).rashod, std::optional<Money>(m("40")));
        // Without content, payments or expenses: empty cells and 0.00 "По смете".
        QVERIFY(!rows.at(2).summa && !rows.at(2).oplata && !rows.at(2).rashod);
        QCOMPARE(rows.at(2).sumSmeta, Money());
    }

    void totalOfARootWithACoefficient()
    {
        TestDatabase t;
        const int id = t.addEstimate(QDate(2009, 3, 10), 1);
        t.setRootTotal(id, QStringLiteral("1485.83"), QStringLiteral("1.265"));
        JournalModel model;
        model.setRows(Journal::load(t.db()));
        // round4(1.265 × 1485.83) = 1879.575, the kopeck the editor shows too.
        QCOMPARE(model.rowAt(0).summa, std::optional<Money>(m("1879.575")));
        // The stored 1879.575 shows as 1879.58 in the two-place column, because display rounding
        // takes a half away from zero.
        QCOMPARE(model.displayText(0, JournalModel::ColSumSmeta), QStringLiteral("1879.58"));
    }

    // The journal and the editor take the total after discount from the exact product of the root's
    // Price and Koef, rounded once.
    void totalAfterDiscount_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("koef");
        QTest::addColumn<QString>("skidka");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("ten percent") << "1000" << "1" << "10" << "1000" << "900";
        // An empty discount string gives no value from Money::parse, so the total after discount
        // equals the total before.
        QTest::newRow("no discount") << "361.2" << "1" << QString() << "361.2" << "361.2";
        // 361.2 × 0.9 = 325.08, the same figure the model test expects in the sumSmeta column.
        QTest::newRow("worked example") << "361.2" << "1" << "10" << "361.2" << "325.08";
        // 100.01 × 0.97 = 97.0097, which keeps all four places.
        QTest::newRow("kept to four places") << "100.01" << "1" << "3" << "100.01" << "97.0097";
        // 900.45495 exactly: the result is rounded, halves to even, not the discount alone.
        QTest::newRow("half of a ten-thousandth") << "1000.5055" << "1" << "10" << "1000.5055" << "900.455";
        // S = 8567.73654 is not rounded on its own: 7967.9949822 shows 7968.00 (7967.99 if it were).
        QTest::newRow("one rounding") << "7788.8514" << "1.1" << "7" << "8567.7365" << "7967.995";
        // A fractional discount: 1000 × 0.975 = 975.
        QTest::newRow("discount with decimals") << "1000" << "1" << "2.5" << "1000" << "975";
    }
    // Each row is checked twice: once through Calculation::estimateTotal directly, then through an
    // estimate read back by Journal::load. This keeps the journal column from drifting away from
    // the calculation.
    void totalAfterDiscount()
    {
        QFETCH(QString, price);
        QFETCH(QString, koef);
        QFETCH(QString, skidka);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const Calculation::EstimateTotal total =
            Calculation::estimateTotal(*Money::parse(price), *Money::parse(koef), Money::parse(skidka));
        QCOMPARE(total.beforeDiscount, *Money::parse(before));
        QCOMPARE(total.afterDiscount, *Money::parse(after));

        TestDatabase t;
        const int id = t.addEstimate(QDate(2009, 3, 10), 1);
        t.setRootTotal(id, price, koef);
        t.db().exec(QStringLiteral("update BSmeta set Skidka = ? where Id = ?"), {SqlValue::money(Money::parse(skidka)), id});
        JournalModel model;
        model.setRows(Journal::load(t.db()));
        QCOMPARE(model.rowAt(0).sumSmeta, *Money::parse(after));
        // The display is compared with Formats::Amount of the expected value rather than a
        // literal. That way four-place rows such as 97.0097 or 7967.995 pass through the same
        // two-place rounding the column uses.
        QCOMPARE(model.displayText(0, JournalModel::ColSumSmeta), Formats::Amount(*Money::parse(after)));
    }

    // Both estimates get one row in each dependent table. After one is deleted, a count of 1 per
    // table shows that all of the deleted estimate's rows are gone and all of the kept one's
    // survived.
    void deleteTakesEverythingOfTheEstimateOnly()
    {
        TestDatabase t;
        const int gone = t.addEstimate(QDate(2009, 3, 10), 1);
        const int kept = t.addEstimate(QDate(2009, 3, 10), 2);
        for (int id : {gone, kept}) {
            t.setRootTotal(id, QStringLiteral("10"));
            t.addPayment(id, QDate(2009, 3, 11), QStringLiteral("1"));
            t.addExpense(id, QDate(2009, 3, 11), QStringLiteral("1"));
            t.db().exec(QStringLiteral("insert into BKoef (Id, IdSmeta, IdRec, Name, Koef) values (1, ?, 1, ?, ?)"),
                        {id, QStringLiteral("Зима"), SqlValue::money(m("1.2"))});
        }
        // deleteEstimate takes the JournalRow as it was shown, not only the id; the second call
        // below reuses this now stale row.
        const JournalRow shown = *Journal::row(t.db(), gone);
        Journal::deleteEstimate(t.db(), shown);
        for (const QString &table : {QStringLiteral("BSmeta"), QStringLiteral("BContent"), QStringLiteral("BKoef"),
                                     QStringLiteral("Oplata"), QStringLiteral("Rashod")})
            QCOMPARE(t.count(table), 1);
        QCOMPARE(t.db().scalar(QStringLiteral("select Id from BSmeta")).toInt(), kept);
        // Deleted elsewhere already: said, and nothing else goes.
        QVERIFY_THROWS_EXCEPTION(StoreError, Journal::deleteEstimate(t.db(), shown));
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 1);
    }

    void proposalsForANewEstimate()
    {
        TestDatabase t;
        const QDate today(2009, 3, 11);
        // With no estimates the proposal gets number 1, the given date and currency, and every
        // optional money field empty.
        EstimateHeader empty = EstimateHeaders::proposeNew(t.db(), today, 3);
        QCOMPARE(empty.dateD, today);
        QCOMPARE(empty.nn, std::optional<int>(1));
        QCOMPARE(empty.contractor, QString());
        QCOMPARE(empty.valuta, std::optional<int>(3));
        QVERIFY(!empty.skidka && !empty.nds && !empty.premia && !empty.rashod && !empty.valutaCourse);

        t.addEstimate(QDate(2009, 3, 9), 12, QString(), QStringLiteral("Старый подрядчик"));
        t.addEstimate(QDate(2009, 3, 10), 4, QString(), QStringLiteral("ООО Стройка"));
        t.addEstimate(QDate(2009, 3, 10), 7, QString(), QStringLiteral("ИП Смирнов"));
        // The proposed number is 8, one above the largest number (7) among estimates of the latest
        // date. It is not one above 12, the largest number overall.
        const EstimateHeader next = EstimateHeaders::proposeNew(t.db(), today, 1);
        QCOMPARE(next.nn, std::optional<int>(8));
        QCOMPARE(next.contractor, QStringLiteral("ООО Стройка"));  // the first estimate of the latest date
    }

    // One estimate whose amounts cannot be read spoils its own row, not the journal.
    void unreadableEstimatesAreListed_data()
    {
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("koef");
        QTest::newRow("not an amount") << QVariant(QStringLiteral("сто")) << QVariant(qlonglong(10000));
        QTest::newRow("a total beyond the range") << QVariant(qlonglong(900000000000000000)) << QVariant(qlonglong(200000));
    }
    void unreadableEstimatesAreListed()
    {
        QFETCH(QVariant, price);
        QFETCH(QVariant, koef);
        // Skipped on a server database, whose typed columns would refuse the text and out-of-range
        // values inserted below.
        SKIP_ON_SERVER("a server column holds only values of its own type");
        TestDatabase t;
        const int good = t.addEstimate(QDate(2009, 3, 10), 1, QStringLiteral("Иванов"));
        const int bad = t.addEstimate(QDate(2009, 3, 10), 2, QStringLiteral("Петров"));
        t.setRootTotal(good, QStringLiteral("100"));
        // The root line is inserted by hand so Price and Koef take the raw QVariant from the data
        // row; setRootTotal accepts only text.
        t.db().exec(QStringLiteral("insert into BContent (IdSmeta, Id, ParentD, Name, Price, Tip, Koef, KoefOut, IdOrder) "
                                   "values (?, 1, 0, ?, ?, 1, ?, 10000, 1)"),
                    {bad, QStringLiteral("Смета"), price, koef});
        JournalModel model;
        model.setRows(Journal::load(t.db()));
        // Both estimates stay listed. The bad row shows "не читается" with a non-empty tooltip,
        // while the good row keeps an empty problem and its 100.00.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.displayText(0, JournalModel::ColSumSmeta), QStringLiteral("100.00"));
        QCOMPARE(model.displayText(1, JournalModel::ColCustomer), QStringLiteral("Петров"));
        QCOMPARE(model.displayText(1, JournalModel::ColSumSmeta), QStringLiteral("не читается"));
        QVERIFY(!model.index(1, JournalModel::ColSumSmeta).data(Qt::ToolTipRole).toString().isEmpty());
        QVERIFY(model.rowAt(0).problem.isEmpty());
    }

    void savingKeepsTheFieldsTheDialogDoesNotShow()
    {
        TestDatabase t;
        // The header is proposed with currency 2, and NewEstimate::create with an empty source {}
        // makes a fresh estimate, which gets id 1 here.
        EstimateHeader h = EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 11), 2);
        h.customer = QStringLiteral("Иванов");
        const int id = NewEstimate::create(t.db(), h, {});
        QCOMPARE(id, 1);
        EstimateHeader edited = *EstimateHeaders::load(t.db(), id);
        // While the dialog is open, the discount, VAT, planned expenses and the rest are set on the
        // estimate (elsewhere): saving the dialog keeps them.
        t.db().exec(QStringLiteral("update BSmeta set Skidka = ?, NDS = ?, Rashod = ?, Premia = ?, ValutaCourse = ? "
                                   "where Id = ?"),
                    {SqlValue::money(m("10")), SqlValue::money(m("18")), SqlValue::money(m("500")),
                     SqlValue::money(m("3")), SqlValue::money(m("29.5")), id});

        // Only the customer and number change in the copy loaded before the direct update. Saving
        // it must leave the five money fields written meanwhile untouched and must not add a
        // second BSmeta row.
        edited.customer = QStringLiteral("Петров");
        edited.nn = 5;
        EstimateHeaders::update(t.db(), edited);
        const EstimateHeader stored = *EstimateHeaders::load(t.db(), id);
        QCOMPARE(stored.customer, QStringLiteral("Петров"));
        QCOMPARE(stored.nn, std::optional<int>(5));
        QCOMPARE(stored.skidka, std::optional<Money>(m("10")));
        QCOMPARE(stored.nds, std::optional<Money>(m("18")));
        QCOMPARE(stored.rashod, std::optional<Money>(m("500")));
        QCOMPARE(stored.premia, std::optional<Money>(m("3")));
        QCOMPARE(stored.valutaCourse, std::optional<Money>(m("29.5")));
        QCOMPARE(stored.valuta, std::optional<int>(2));
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 1);

        EstimateHeader another = EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 11), 1);
        // The second estimate gets id 2, and its hidden fields were never set.
        QCOMPARE(NewEstimate::create(t.db(), another, {}), 2);
        QVERIFY(!EstimateHeaders::load(t.db(), 2)->skidka);  // a new estimate's hidden fields stay empty
    }

    // Another workstation deleted the estimate while its header dialog was open: nothing comes back.
    void savingTheHeaderOfADeletedEstimateWritesNothing()
    {
        TestDatabase t;
        const int id = NewEstimate::create(t.db(), EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 11), 1), {});
        // The header is loaded before the delete, just as an open dialog would hold it.
        EstimateHeader edited = *EstimateHeaders::load(t.db(), id);
        Journal::deleteEstimate(t.db(), *Journal::row(t.db(), id));
        edited.customer = QStringLiteral("Петров");
        QVERIFY_THROWS_EXCEPTION(StoreError, EstimateHeaders::update(t.db(), edited));
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 0);
        QCOMPARE(t.count(QStringLiteral("BContent")), 0);
    }

    // A new estimate and its first content are one transaction: the root line, or a copy of
    // another estimate, never a header alone.
    void newEstimateComesWithItsContent()
    {
        TestDatabase t;
        // Created with an empty source, the estimate still gets exactly one content line, its root
        // (Id 1, Tip 1).
        const int empty = NewEstimate::create(t.db(), EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 11), 1), {});
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from BContent where IdSmeta = ? and Id = 1 and Tip = 1"),
                               {empty}).toInt(), 1);
        t.setRootTotal(empty, QStringLiteral("250"));
        // {empty, {}} names the estimate to copy. The copy's root total of 250 shows in the second
        // journal row because both estimates share the date and the copy has the larger number.
        const int copy =
            NewEstimate::create(t.db(), EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 11), 1), {empty, {}});
        QCOMPARE(Journal::load(t.db()).at(1).summa, std::optional<Money>(m("250")));
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from BContent where IdSmeta = ?"), {copy}).toInt(), 1);
        // A copy that fails (a line left behind under the new key) leaves no header either.
        t.db().exec(QStringLiteral("insert into BContent (IdSmeta, Id, Tip) values (3, 1, 1)"));
        QVERIFY_THROWS_EXCEPTION(
            StoreError,
            NewEstimate::create(t.db(), EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 11), 1), {empty, {}}));
        // Only the two earlier headers remain: the failed estimate's header went back together
        // with its content.
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 2);
    }

    // The number the dialog proposed is taken by another workstation before this one saves.
    void proposedNumberTakenMeanwhile()
    {
        TestDatabase t;
        const EstimateHeader proposed = EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 11), 1);
        QCOMPARE(proposed.nn, std::optional<int>(1));
        // The fourth argument is the number the dialog proposed. While the header still carries
        // that number and it is taken, create stores the next free one (1 → 2).
        const int other = NewEstimate::create(t.db(), proposed, {}, proposed.nn);
        const int mine = NewEstimate::create(t.db(), proposed, {}, proposed.nn);
        QCOMPARE(EstimateHeaders::load(t.db(), other)->nn, std::optional<int>(1));
        QCOMPARE(EstimateHeaders::load(t.db(), mine)->nn, std::optional<int>(2));
        // A number the user typed is kept, taken or not.
        EstimateHeader typed = proposed;
        typed.nn = 1;
        // Here the header's 1 differs from the proposed 3, so it counts as typed and is stored
        // although estimate "other" already has 1.
        const int third = NewEstimate::create(t.db(), typed, {}, 3);
        QCOMPARE(EstimateHeaders::load(t.db(), third)->nn, std::optional<int>(1));
    }

    void modelShowsTheJournalFormats()
    {
        TestDatabase t;
        const int id = t.addEstimate(QDate(2009, 3, 5), 12, QStringLiteral("Заказчик"));
        t.db().exec(QStringLiteral("update BSmeta set Skidka = ? where Id = ?"), {SqlValue::money(m("10")), id});
        t.setRootTotal(id, QStringLiteral("361.2"));
        t.addPayment(id, QDate(2009, 3, 6), QStringLiteral("100"));
        t.addEstimate(QDate(2009, 3, 6), 13);

        JournalModel model;
        // QAbstractItemModelTester watches the model through setRows and reports any broken model
        // signal or index rule as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(Journal::load(t.db()));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 12);
        const auto shown = [&model](int row, int column) { return model.index(row, column).data().toString(); };
        QCOMPARE(shown(0, JournalModel::ColDate), QStringLiteral("05.03.09"));
        QCOMPARE(shown(0, JournalModel::ColNn), QStringLiteral("12"));
        // 361.2 less a 10% discount shows 325.08. The second estimate has no root content, so it
        // shows 0.00 rather than an empty cell.
        QCOMPARE(shown(0, JournalModel::ColSumSmeta), QStringLiteral("325.08"));
        QCOMPARE(shown(0, JournalModel::ColOplata), QStringLiteral("100.00"));
        QCOMPARE(shown(0, JournalModel::ColRashod), QString());
        QCOMPARE(shown(0, JournalModel::ColSkidka), QStringLiteral("10%"));
        QCOMPARE(shown(1, JournalModel::ColSumSmeta), QStringLiteral("0.00"));
        QCOMPARE(model.headerData(JournalModel::ColNn, Qt::Horizontal).toString(), QStringLiteral("N/n"));
        QCOMPARE(model.headerData(JournalModel::ColSumSmeta, Qt::Horizontal).toString(), QStringLiteral("По смете"));
        QCOMPARE(model.rowOfId(id), 0);
        QCOMPARE(model.rowOfId(99), -1);
        // Journal cells are read-only.
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    }

    // Two totals that each fit into an amount but whose sum does not: the "Итого" panel reads
    // it as unreadable, as the editor does, instead of the error ending the program.
    void footerSumBeyondWhatAnAmountHolds()
    {
        TestDatabase t;
        // Each total of 500000000000000 fits, since an amount tops out at 922337203685477.5807,
        // but their sum 1000000000000000 does not.
        t.setRootTotal(t.addEstimate(QDate(2009, 3, 5), 1), QStringLiteral("500000000000000"));
        t.setRootTotal(t.addEstimate(QDate(2009, 3, 6), 2), QStringLiteral("500000000000000"));
        JournalModel model;
        model.setRows(Journal::load(t.db()));
        JournalProxy proxy;
        proxy.setJournalModel(&model);
        QCOMPARE(proxy.data(proxy.index(0, JournalModel::ColSumSmeta)).toString(), QStringLiteral("500000000000000.00"));
        QCOMPARE(proxy.sumText(JournalModel::ColSumSmeta), QStringLiteral("не читается"));
    }

    void columnFilterAndItsText()
    {
        TestDatabase t;
        const int a = t.addEstimate(QDate(2009, 3, 5), 1, QStringLiteral("Иванов"));
        const int b = t.addEstimate(QDate(2009, 3, 5), 2, QStringLiteral("Петров"));
        const int c = t.addEstimate(QDate(2009, 3, 6), 1, QStringLiteral("Иванов"));
        // A fourth estimate with no customer and no content: it adds no entry to the customer
        // values below and 0.00 to the sums.
        t.addEstimate(QDate(2009, 3, 7), 1);
        t.setRootTotal(a, QStringLiteral("100"));
        t.setRootTotal(b, QStringLiteral("200"));
        t.setRootTotal(c, QStringLiteral("50.5"));
        t.addPayment(c, QDate(2009, 3, 8), QStringLiteral("20"));

        JournalModel model;
        model.setRows(Journal::load(t.db()));
        JournalProxy proxy;
        proxy.setJournalModel(&model);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Unfiltered sum: 100 + 200 + 50.5 + 0.00 = 350.50.
        QCOMPARE(proxy.sumText(JournalModel::ColSumSmeta), QStringLiteral("350.50"));

        // valuesOf gives each displayed text once: two estimates share a customer and two share a
        // date.
        QCOMPARE(JournalFilter::valuesOf(model, JournalModel::ColCustomer),
                 QStringList({QStringLiteral("Иванов"), QStringLiteral("Петров")}));
        QCOMPARE(JournalFilter::valuesOf(model, JournalModel::ColDate),
                 QStringList({QStringLiteral("05.03.09"), QStringLiteral("06.03.09"), QStringLiteral("07.03.09")}));

        JournalFilter filter;
        filter.set({JournalModel::ColCustomer, ColumnCondition::Kind::Equals, QStringLiteral("Иванов")});
        proxy.setFilter(filter);
        QCOMPARE(proxy.rowCount(), 2);
        QCOMPARE(proxy.idAt(1), c);
        QCOMPARE(proxy.rowOfId(b), -1);
        // The filter keeps a and c, whose totals sum to 100 + 50.5 = 150.50; only c has a payment,
        // 20.00.
        QCOMPARE(proxy.sumText(JournalModel::ColSumSmeta), QStringLiteral("150.50"));
        QCOMPARE(proxy.sumText(JournalModel::ColOplata), QStringLiteral("20.00"));
        QCOMPARE(filter.text(), QStringLiteral("Заказчик = \"Иванов\""));

        // A condition on another column is added beside the customer one. Both are joined in the
        // text, and only a, which has no payment, remains.
        filter.set({JournalModel::ColOplata, ColumnCondition::Kind::Blank, QString()});
        proxy.setFilter(filter);
        QCOMPARE(proxy.rowCount(), 1);
        QCOMPARE(proxy.idAt(0), a);
        QCOMPARE(filter.text(), QStringLiteral("Заказчик = \"Иванов\" и Оплата пусто"));

        // clear removes one column's condition. set on the Oplata column replaces Blank with
        // NonBlank, which leaves only c.
        filter.clear(JournalModel::ColCustomer);
        filter.set({JournalModel::ColOplata, ColumnCondition::Kind::NonBlank, QString()});
        proxy.setFilter(filter);
        QCOMPARE(proxy.rowCount(), 1);
        QCOMPARE(filter.text(), QStringLiteral("Оплата не пусто"));

        QVERIFY(!JournalFilter::isFilterable(JournalModel::ColId));
        QVERIFY(!JournalFilter::isFilterable(JournalModel::ColSkidka));
        QVERIFY(JournalFilter::isFilterable(JournalModel::ColContractor));
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
