// The payments and expenses windows and their dialogs, driven as a user drives them, on a real
// database; and the journal's and the editor's commands that open them.
#include "common/dateedit.h"
#include "common/moneyedit.h"
#include "common/tftempdialog.h"
#include "estimate/estimatecommands.h"
#include "estimate/tfeditsmeta.h"
#include "finance/financelistmodel.h"
#include "finance/tfedoplata.h"
#include "finance/tfedrashod.h"
#include "finance/tfoplata.h"
#include "finance/tfrashod.h"
#include "journal/journalmodel.h"
#include "journal/tfmain.h"
#include "storage/replacedestimates.h"
#include "settings/appcontext.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using Finance::Book;

namespace {

// The estimates of a test database were never replaced by a restore.
constexpr qint64 NothingReplaced = 0;

// Parses a literal amount and unwraps the result; every literal passed here is a well-formed sum,
// so the optional is never empty.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

QAction *act(QWidget *w, const char *name)
{
    return child<QAction>(w, name);
}

QString label(QWidget *w, const char *name)
{
    // Returns the label's text exactly as shown, because the tests compare its leading spaces too.
    return child<QLabel>(w, name)->text();
}

// Estimate №7 "ул. Ленина, 5" "Ремонт" with a root total of 1000.00 and a 10% discount, paid
// 300.50 on the 12th (payment 1) and 250.00 on the 14th (payment 2).
struct Paid
{
    // The database is declared before smeta and context, so it already exists when their
    // initializers and the constructor use it.
    TestDatabase t;
    // Estimate number 7 is dated the 10th, before both payments below.
    int smeta = t.addEstimate(QDate(2009, 3, 10), 7, QStringLiteral("Иванов"));
    std::unique_ptr<AppContext> context;

    Paid()
    {
        // A root total of 1000 with the 10% discount set next gives the 900.00 that the windows
        // show as planned.
        t.setRootTotal(smeta, QStringLiteral("1000"));
        t.db().exec(QStringLiteral("update BSmeta set Skidka = ?, ObjectD = ?, TipWork = ? where Id = ?"),
                    {SqlValue::money(m("10")), QStringLiteral("ул. Ленина, 5"), QStringLiteral("Ремонт"), smeta});
        // The payments are added in date order, so they take numbers 1 and 2, and the next one
        // added takes 3.
        t.addPayment(smeta, QDate(2009, 3, 12), QStringLiteral("300.5"));
        t.addPayment(smeta, QDate(2009, 3, 14), QStringLiteral("250"));
        context = t.context();
    }

    // Reads the sum from the table, not from a window, so a test can tell what was written from
    // what is shown. Both the row and its sum are unwrapped, so the row must exist.
    Money stored(Book book, int un)
    {
        return *Finance::find(t.db(), book, smeta, un)->summa;
    }
};

// Types into a field of a dialog after clearing it.
void fill(QWidget *dialog, const char *field, const QString &text)
{
    auto *box = child<QLineEdit>(dialog, field);
    // The focus is set first so the typed keys reach this field; clearing then drops any value the
    // dialog filled in, such as today's date.
    box->setFocus();
    box->clear();
    typeText(box, text);
}

// The next payment or expense dialog gets these values and is saved with F10.
void answerDialog(const QString &name, const QString &date, const QString &summa, const QString &prim)
{
    // Must be called before the action that opens the dialog: the action returns only after the
    // dialog has closed, as the checks right after each trigger show.
    whenShown(name, [=](QWidget *dialog) {
        fill(dialog, "edDate", date);
        fill(dialog, "edSumma", summa);
        fill(dialog, "edPrim", prim);
        // F10 on the last field saves the dialog; a refused save leaves it open, as the refusal
        // tests show.
        QTest::keyClick(child<QLineEdit>(dialog, "edPrim"), Qt::Key_F10);
    });
}

// Collects payment or expense numbers in the order the window shows its rows, which is date order.
QList<int> shownNumbers(const FinanceWindow &w)
{
    QList<int> list;
    for (const FinanceRow &row : w.listModel()->rows())
        list.append(row.un);
    return list;
}

} // namespace

class TestFinanceWindows : public QObject
{
    Q_OBJECT

private slots:
    void paymentsAgainstTheTotalAfterDiscount()
    {
        Paid p;
        TfOplata w(*p.context, p.smeta);
        // The tester checks the list model's consistency for as long as it lives, so every later
        // step of this test is checked too.
        QAbstractItemModelTester tester(w.listModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The title is the book's name, then the estimate's number, address and kind of work.
        QCOMPARE(w.windowTitle(), QStringLiteral("Оплаты / Смета №7 ул. Ленина, 5 Ремонт"));
        QCOMPARE(w.minimumSize(), QSize(500, 300));
        // The discounted total, as the journal shows it, not the total before discount.
        QCOMPARE(label(&w, "lblPlanned"), QStringLiteral("  По смете: 900.00"));
        // 300.50 + 250.00 = 550.50 paid, so 900.00 - 550.50 = 349.50 is left.
        QCOMPARE(label(&w, "lblDone"), QStringLiteral(" Оплачено: 550.50"));
        QCOMPARE(label(&w, "lblRest"), QStringLiteral(" Остаток: 349.50"));
        // Payment 2, of the 14th, is the last row in date order.
        QCOMPARE(w.currentUn(), 2);  // the last payment
        // Dates show two-digit years, and sums always show two decimals.
        QCOMPARE(w.list()->model()->index(0, FinanceListModel::ColDate).data().toString(), QStringLiteral("12.03.09"));
        QCOMPARE(w.list()->model()->index(0, FinanceListModel::ColSumma).data().toString(), QStringLiteral("300.50"));
        for (const char *name : {"btnEdit", "btnOpenEnter", "btnDelete", "btnPrint"})
            QVERIFY2(act(&w, name)->isEnabled(), name);
        QCOMPARE(act(&w, "btnAdd")->toolTip(), QStringLiteral("Добавить оплату"));
        QCOMPARE(act(&w, "btnDelete")->toolTip(), QStringLiteral("Удалить оплату"));
        QCOMPARE(act(&w, "btnDelete")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
        // Both Enter keys open the current row, as in every list of the program.
        QCOMPARE(act(&w, "btnOpenEnter")->shortcuts(),
                 QList<QKeySequence>({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}));
    }

    // Mode 2 prints without showing the list: the host opens on the payments' or expenses' paper.
    void printingWithoutTheWindowPutsTheRowsOnPaper()
    {
        Paid p;
        // An expense on the same estimate, so that each printout can be checked to leave out the
        // other book.
        p.t.addExpense(p.smeta, QDate(2009, 3, 15), QStringLiteral("77.7"));
        QString paper;
        readReportWhenShown(paper);
        // In mode 2 the call returns only after the report has been shown and its text read into
        // paper.
        ShowPayments(nullptr, *p.context, 2, p.smeta);
        QVERIFY2(paper.contains(QStringLiteral("Оплата по смете")), qPrintable(paper));
        QVERIFY(paper.contains(QStringLiteral("300.50")));
        QVERIFY(paper.contains(QStringLiteral("550.50")));
        // 77.70 belongs to the expenses, so it must not appear on the payments' paper.
        QVERIFY(!paper.contains(QStringLiteral("77.70")));

        paper.clear();
        readReportWhenShown(paper);
        ShowExpenses(nullptr, *p.context, 2, p.smeta);
        QVERIFY2(paper.contains(QStringLiteral("77.70")), qPrintable(paper));
        QVERIFY(!paper.contains(QStringLiteral("300.50")));
    }

    void withoutPaymentsTheRowCommandsAreOffAndClosingReportsNoChange()
    {
        TestDatabase t;
        // No root total is set, so the planned sum is 0.00.
        const int smeta = t.addEstimate(QDate(2009, 3, 10), 1);
        auto context = t.context();
        whenShown(QStringLiteral("TfOplata"), [](QWidget *w) {
            QCOMPARE(label(w, "lblDone"), QStringLiteral(" Оплачено: 0.00"));
            QCOMPARE(label(w, "lblPlanned"), QStringLiteral("  По смете: 0.00"));
            for (const char *name : {"btnEdit", "btnOpenEnter", "btnDelete", "btnPrint"})
                QVERIFY2(!act(w, name)->isEnabled(), name);
            QVERIFY(act(w, "btnAdd")->isEnabled());
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // 2 means nothing changed: Escape closed the window without an edit.
        QCOMPARE(ShowPayments(nullptr, *context, 1, smeta), 2);
    }

    void addEditDeleteAndTheChangedResult()
    {
        Paid p;
        whenShown(QStringLiteral("TfOplata"), [&p](QWidget *window) {
            auto &w = static_cast<TfOplata &>(*window);
            // The 13th puts the new payment between payments 1 and 2, and the comma is accepted as
            // the decimal mark.
            answerDialog(QStringLiteral("TfEdOplata"), QStringLiteral("13.03.2009"), QStringLiteral("100,25"),
                         QStringLiteral("доплата"));
            act(&w, "btnAdd")->trigger();
            // The new payment takes the next number, stands in date order and is current.
            QCOMPARE(shownNumbers(w), QList<int>({1, 3, 2}));
            QCOMPARE(w.currentUn(), 3);
            // 550.50 + 100.25 = 650.75 paid, so 900.00 - 650.75 = 249.25 is left.
            QCOMPARE(label(&w, "lblDone"), QStringLiteral(" Оплачено: 650.75"));
            QCOMPARE(label(&w, "lblRest"), QStringLiteral(" Остаток: 249.25"));

            // Edited: its number stays, it moves by its new date, it stays current.
            w.list()->setCurrentIndex(w.listModel()->index(0, 0));
            answerDialog(QStringLiteral("TfEdOplata"), QStringLiteral("20.03.2009"), QStringLiteral("301"), QString());
            act(&w, "btnEdit")->trigger();
            // Dated the 20th now, payment 1 goes after payment 2 of the 14th.
            QCOMPARE(shownNumbers(w), QList<int>({3, 2, 1}));
            QCOMPARE(w.currentUn(), 1);
            QCOMPARE(p.stored(Book::Payments, 1), m("301"));
            // 301 + 100.25 + 250 = 651.25 paid, so 900.00 - 651.25 = 248.75 is left.
            QCOMPARE(label(&w, "lblRest"), QStringLiteral(" Остаток: 248.75"));

            // Deleting the last row of the list makes the first one current.
            ScriptedMessages messages;
            act(&w, "btnDelete")->trigger();
            QCOMPARE(messages.shown.size(), 1);
            // Kind 2 is the question with Да and Отмена.
            QCOMPARE(messages.shown.first().kind, 2);
            QCOMPARE(messages.shown.first().text, QStringLiteral("Удалить запись?"));
            QCOMPARE(messages.shown.first().caption, QStringLiteral("Удаление"));
            QCOMPARE(shownNumbers(w), QList<int>({3, 2}));
            QCOMPARE(w.currentUn(), 3);
            // Any other row: the row after it. "Отмена" deletes nothing.
            messages.answers = {2};
            act(&w, "btnDelete")->trigger();
            QCOMPARE(shownNumbers(w), QList<int>({3, 2}));
            // The second try deletes payment 3, the first row, and payment 2, the row after it,
            // becomes current.
            act(&w, "btnDelete")->trigger();
            QCOMPARE(shownNumbers(w), QList<int>({2}));
            QCOMPARE(w.currentUn(), 2);
            w.close();  // the close box too reports the change
        });
        // 1 means changed: the add, the edit and the deletes are all in the table, with one
        // payment left.
        QCOMPARE(ShowPayments(nullptr, *p.context, 1, p.smeta), 1);
        QCOMPARE(p.t.count(QStringLiteral("Oplata")), 1);
    }

    void dialogRefusesAMissingDateOrSum_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("summa");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("no date") << QString() << QStringLiteral("10") << QStringLiteral("Не введена Дата.")
                                 << QStringLiteral("edDate");
        // A date typed that is no date is not called missing.
        QTest::newRow("no such day") << QStringLiteral("31.02.2009") << QStringLiteral("10") << DateEdit::invalidText()
                                     << QStringLiteral("edDate");
        QTest::newRow("half a date") << QStringLiteral("12.03") << QStringLiteral("10") << DateEdit::invalidText()
                                     << QStringLiteral("edDate");
        QTest::newRow("no sum") << QStringLiteral("12.03.2009") << QString() << QStringLiteral("Не введена Сумма.")
                                << QStringLiteral("edSumma");
    }
    void dialogRefusesAMissingDateOrSum()
    {
        QFETCH(QString, date);
        QFETCH(QString, summa);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        // Paid supplies the estimate that the new expense would belong to.
        Paid p;
        ScriptedMessages messages;
        whenShown(QStringLiteral("TfEdRashod"), [&](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Новый расход"));
            // A new expense is dated today.
            QCOMPARE(child<QLineEdit>(dialog, "edDate")->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
            fill(dialog, "edDate", date);
            fill(dialog, "edSumma", summa);
            // F10 from the sum field tries to save.
            QTest::keyClick(child<QLineEdit>(dialog, "edSumma"), Qt::Key_F10);
            QCOMPARE(messages.shown.size(), 1);
            // Kind 1 is the plain error message.
            QCOMPARE(messages.shown.first().kind, 1);
            QCOMPARE(messages.shown.first().text, message);
            QCOMPARE(messages.shown.first().caption, QStringLiteral("Ошибка"));
            QVERIFY(dialog->isVisible());
            // The focus goes back to the field at fault, so the user can correct it at once.
            QCOMPARE(QApplication::focusWidget()->objectName(), focused);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        int un = 0;
        // Escape after the refusal returns 2, and no expense row was written.
        QCOMPARE(EditExpense(nullptr, p.t.db(), 0, 1, 0, un, p.smeta, NothingReplaced), 2);
        QCOMPARE(p.t.count(QStringLiteral("Rashod")), 0);
    }

    void editOfAPaymentDeletedElsewhereIsRefused()
    {
        Paid p;
        TfOplata w(*p.context, p.smeta);
        w.show();
        // The row is deleted behind the window's back, after the window has read its rows.
        p.t.db().exec(QStringLiteral("delete from Oplata where Un = 2"));
        ScriptedMessages messages;
        act(&w, "btnEdit")->trigger();  // the current row, payment 2
        QCOMPARE(messages.lastText(), Finance::rowGoneMessage(Book::Payments));
        // The refusal re-reads the list, which now holds only payment 1.
        QCOMPARE(shownNumbers(w), QList<int>({1}));
        // A refused edit does not count as a change for the caller.
        QVERIFY(!w.changed());
    }

    // Another workstation changes the payment while its dialog is open: "Записать" says so and
    // closes the dialog, and the list shows the other change; a second try would be refused again.
    void paymentChangedWhileItsDialogIsOpenClosesTheDialog()
    {
        Paid p;
        TfOplata w(*p.context, p.smeta);
        w.show();
        ScriptedMessages messages;
        bool closed = false;
        whenShown(QStringLiteral("TfEdOplata"), [&](QWidget *dialog) {
            // A second connection writes while the dialog is open, after the dialog has read the
            // row.
            p.t.connect()->exec(QStringLiteral("update Oplata set Prim = ? where Un = 2"), {QStringLiteral("правка")});
            fill(dialog, "edSumma", QStringLiteral("260"));
            QTest::keyClick(child<QLineEdit>(dialog, "edSumma"), Qt::Key_F10);
            // Checked inside the callback, because the dialog is gone once the trigger returns.
            closed = !dialog->isVisible();
        });
        act(&w, "btnEdit")->trigger();  // the current row, payment 2
        QVERIFY(closed);
        QCOMPARE(messages.lastText(), Finance::rowChangedMessage(Book::Payments));
        const FinanceRow shown = w.listModel()->rowAt(w.listModel()->rowOf(2));
        QCOMPARE(shown.prim, QStringLiteral("правка"));
        // The list took the other connection's note but not the 260 typed here, and the table
        // still holds 250.
        QCOMPARE(shown.summa, std::optional<Money>(m("250")));
        QCOMPARE(p.stored(Book::Payments, 2), m("250"));
    }

    // A restore elsewhere put another estimate under the key of the open window: it shows no rows
    // of the other estimate under its title, and edits and deletes nothing.
    void windowAfterARestoreElsewhereKeepsItsRows()
    {
        Paid p;
        TfOplata w(*p.context, p.smeta);
        w.show();
        {
            // A second connection, whose changes become visible only when its transaction commits.
            const std::unique_ptr<Database> elsewhere = p.t.connect();
            Transaction restore(*elsewhere);
            elsewhere->exec(QStringLiteral("update Oplata set Prim = ? where Un = 2"), {QStringLiteral("платеж Петрова")});
            // Clearing the discount would raise the planned sum to 1000.00 and the remainder to
            // 449.50 if the window read them again.
            elsewhere->exec(QStringLiteral("update BSmeta set Skidka = null where Id = ?"), {p.smeta});
            // Records the replacement in the same transaction as the changes.
            ReplacedEstimates::record(*elsewhere);
            restore.commit();
        }
        ScriptedMessages messages;
        act(&w, "btnEdit")->trigger();  // the current row, payment 2: no dialog
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY2(messages.lastText().contains(u"заменены"), qPrintable(messages.lastText()));
        act(&w, "btnDelete")->trigger();  // "Удалить запись?" answered "Да", then the refusal
        // Three messages by now: the edit's refusal, the delete's confirmation, and the delete's
        // refusal.
        QCOMPARE(messages.shown.size(), 3);
        QVERIFY2(messages.lastText().contains(u"заменены"), qPrintable(messages.lastText()));
        act(&w, "btnPrint")->trigger();  // no printout of the other estimate's rows
        QCOMPARE(messages.shown.size(), 4);
        QVERIFY2(messages.lastText().contains(u"заменены"), qPrintable(messages.lastText()));
        QCOMPARE(shownNumbers(w), QList<int>({1, 2}));
        // Row 1 keeps its empty note, so the other estimate's note was never read in.
        QCOMPARE(w.listModel()->rowAt(1).prim, QString());
        // The totals stay those of the estimate shown (900.00 after its discount).
        QCOMPARE(label(&w, "lblRest"), QStringLiteral(" Остаток: 349.50"));
        // Both payments are still stored: the delete removed nothing.
        QCOMPARE(p.t.count(QStringLiteral("Oplata")), 2);
    }

    // The same for the expenses' totals, read again when the planned amount is left unchanged.
    void plannedAmountAfterARestoreElsewhereStaysTheShownEstimates()
    {
        Paid p;
        // 120.50 spent with no planned sum stored leaves a remainder of 0.00 - 120.50 = -120.50.
        p.t.addExpense(p.smeta, QDate(2009, 3, 12), QStringLiteral("120.5"));
        TfRashod w(*p.context, p.smeta);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        {
            const std::unique_ptr<Database> elsewhere = p.t.connect();
            Transaction restore(*elsewhere);
            // A planned sum of 9999 under the replaced estimate, which the window must not show.
            elsewhere->exec(QStringLiteral("update BSmeta set Rashod = ? where Id = ?"), {SqlValue::money(m("9999")), p.smeta});
            ReplacedEstimates::record(*elsewhere);
            restore.commit();
        }
        whenShown(QStringLiteral("TfTempDialog"), [](QWidget *host) {
            // Escape leaves the planned amount as it was, and the window then reads it again.
            QTest::keyClick(child<MoneyEdit>(host, "edRashod"), Qt::Key_Escape);
        });
        child<QPushButton>(&w, "btnPlanned")->click();
        // Still 0.00, not 9999.00, and the remainder is unchanged.
        QCOMPARE(child<QPushButton>(&w, "btnPlanned")->text(), QStringLiteral("По смете: 0.00  "));
        QCOMPARE(label(&w, "lblRest"), QStringLiteral(" Остаток: -120.50"));
    }

    void plannedExpensesStoredHoweverTheHostIsLeft_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void plannedExpensesStoredHoweverTheHostIsLeft()
    {
        QFETCH(int, key);
        Paid p;
        p.t.addExpense(p.smeta, QDate(2009, 3, 12), QStringLiteral("120.5"));
        TfRashod w(*p.context, p.smeta);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Расходы / Смета №7 ул. Ленина, 5 Ремонт"));
        auto *planned = child<QPushButton>(&w, "btnPlanned");
        // No planned amount: 0.00 and two spaces; the remainder is minus what was spent.
        QCOMPARE(planned->text(), QStringLiteral("По смете: 0.00  "));
        QCOMPARE(planned->toolTip(), QStringLiteral("Расходы по смете"));
        QCOMPARE(label(&w, "lblDone"), QStringLiteral(" Расходы: 120.50"));
        QCOMPARE(label(&w, "lblRest"), QStringLiteral(" Остаток: -120.50"));

        // While the host is shown, EnterCloses is on, so Enter closes the host just as Escape
        // does.
        whenShown(QStringLiteral("TfTempDialog"), [key](QWidget *host) {
            QCOMPARE(host->windowTitle(), QStringLiteral("Расходы по смете"));
            QVERIFY(TfTempDialog::EnterCloses);
            auto *box = child<MoneyEdit>(host, "edRashod");
            typeText(box, QStringLiteral("500"));
            QTest::keyClick(box, Qt::Key(key));
        });
        // The planned amount needs no mouse: Tab reaches its button and Space presses it.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // At most ten Tab presses, so a button outside the tab chain fails the comparison below
        // instead of looping forever.
        for (int tab = 0; tab < 10 && QApplication::focusWidget() != planned; ++tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), planned);
        // Space opens the host, and the callback registered above runs inside this call.
        QTest::keyClick(planned, Qt::Key_Space);
        // The flag is off again once the host has closed.
        QVERIFY(!TfTempDialog::EnterCloses);
        QCOMPARE(Finance::estimate(p.t.db(), p.smeta).header.rashod, std::optional<Money>(m("500")));
        QCOMPARE(planned->text(), QStringLiteral("По смете: 500.00  "));
        // 500.00 - 120.50 = 379.50.
        QCOMPARE(label(&w, "lblRest"), QStringLiteral(" Остаток: 379.50"));
        QVERIFY(w.changed());
        // Once the host has closed, the planned panel is back in the window, hidden.
        QVERIFY(!w.plannedPanel()->isVisible());
        QCOMPARE(w.plannedPanel()->parentWidget(), &w);
    }

    // Enter on a text that is no number yet keeps the planned amount.
    void unfinishedPlannedAmountKeepsTheStored()
    {
        Paid p;
        // 500 is stored before the window opens, passed together with the current count of
        // replaced estimates.
        Finance::setPlannedExpenses(p.t.db(), p.smeta, m("500"), ReplacedEstimates::count(p.t.db()));
        TfRashod w(*p.context, p.smeta);
        w.show();
        // A lone comma and a lone minus can begin a number but are not yet one.
        for (const QString &typed : {QStringLiteral(","), QStringLiteral("-")}) {
            whenShown(QStringLiteral("TfTempDialog"), [typed](QWidget *host) {
                auto *box = child<MoneyEdit>(host, "edRashod");
                // Clears the 500.00 shown, so only the unfinished text remains.
                box->clear();
                typeText(box, typed);
                QTest::keyClick(box, Qt::Key_Return);
            });
            child<QPushButton>(&w, "btnPlanned")->click();
            QCOMPARE(Finance::estimate(p.t.db(), p.smeta).header.rashod, std::optional<Money>(m("500")));
            QCOMPARE(child<QPushButton>(&w, "btnPlanned")->text(), QStringLiteral("По смете: 500.00  "));
        }
    }

    void placementIsStoredPerWindow()
    {
        Paid p;
        {
            TfRashod w(*p.context, p.smeta);
            w.show();
            w.resize(640, 420);
            // reject closes the window, and the next window of the same kind opens at the size
            // given here.
            w.reject();
        }
        TfRashod again(*p.context, p.smeta);
        QCOMPARE(again.size(), QSize(640, 420));
        TfOplata payments(*p.context, p.smeta);
        // The payments window keeps a size of its own.
        QVERIFY(payments.size() != QSize(640, 420));
    }

    void deletedEstimateIsNotOpened()
    {
        Paid p;
        // Deletes every estimate, so there is nothing to open.
        p.t.db().exec(QStringLiteral("delete from BSmeta"));
        ScriptedMessages messages;
        // Refused before any window is shown: the call returns 2 and gives the deleted-elsewhere
        // message.
        QCOMPARE(ShowExpenses(nullptr, *p.context, 1, p.smeta), 2);
        QCOMPARE(messages.lastText(), EstimateHeaders::deletedElsewhereMessage());
        int un = 0;
        // The payment dialog refuses in the same way, with a second message.
        QCOMPARE(EditPayment(nullptr, p.t.db(), 0, 1, 0, un, p.smeta, NothingReplaced), 2);
        QCOMPARE(messages.shown.size(), 2);
    }

    // A store that fails while the estimate is looked up (here its table is gone) is reported
    // once, as the store's failure: nothing says the estimate was deleted.
    void storeFailureIsNotADeletedEstimate()
    {
        Paid p;
        // With the table renamed, each lookup fails in the store itself.
        p.t.db().exec(QStringLiteral("alter table BSmeta rename to BSmetaAway"));
        ScriptedMessages messages;
        QCOMPARE(ShowExpenses(nullptr, *p.context, 1, p.smeta), 2);
        // Exactly one message: no deleted-estimate message follows the store's failure.
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY(messages.lastText() != EstimateHeaders::deletedElsewhereMessage());
        QVERIFY2(messages.lastText().contains(u"BSmeta"), qPrintable(messages.lastText()));  // the store's words
    }

    void journalRefreshesItsTotals()
    {
        Paid p;
        TfMain journal(*p.context);
        journal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&journal));
        // The test estimate is the journal's only row, row 0.
        const auto cell = [&journal](int column) {
            return journal.list()->model()->index(0, column).data().toString();
        };
        // With a current estimate, every command that acts on it is enabled.
        for (const char *name : {"actPayments", "actNewPayment", "actExpenses", "actNewExpense", "actPrintOplata",
                                 "actPrintRashod", "actSearch", "actExport"})
            QVERIFY2(act(&journal, name)->isEnabled(), name);
        QCOMPARE(cell(JournalModel::ColOplata), QStringLiteral("550.50"));

        answerDialog(QStringLiteral("TfEdOplata"), QStringLiteral("15.03.2009"), QStringLiteral("49.5"), QString());
        act(&journal, "actNewPayment")->trigger();
        // 550.50 + 49.50 = 600.00.
        QCOMPARE(cell(JournalModel::ColOplata), QStringLiteral("600.00"));

        // After the payments window the sums are re-read even when nothing was changed there.
        p.t.addPayment(p.smeta, QDate(2009, 3, 16), QStringLiteral("100"));
        whenShown(QStringLiteral("TfOplata"), [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        // The window closes unchanged, yet the journal re-reads and shows 600.00 + 100.00 =
        // 700.00.
        act(&journal, "actPayments")->trigger();
        QCOMPARE(cell(JournalModel::ColOplata), QStringLiteral("700.00"));

        whenShown(QStringLiteral("TfRashod"), [](QWidget *w) {
            answerDialog(QStringLiteral("TfEdRashod"), QStringLiteral("15.03.2009"), QStringLiteral("75"), QString());
            // The expense is added inside the window before Escape closes it.
            act(w, "btnAdd")->trigger();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        act(&journal, "actExpenses")->trigger();
        QCOMPARE(cell(JournalModel::ColRashod), QStringLiteral("75.00"));
        // The journal keeps the estimate current after re-reading.
        QCOMPARE(journal.currentId(), p.smeta);
    }

    void editorOpensBothAndReadsTheHeaderAgain()
    {
        Paid p;
        TfEditSmeta::Options options;
        options.smetaId = p.smeta;
        TfEditSmeta editor(*p.context, options);
        editor.show();
        QVERIFY(act(&editor, "bOplata")->isEnabled() && act(&editor, "bRashod")->isEnabled());
        whenShown(QStringLiteral("TfOplata"), [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        act(&editor, "bOplata")->trigger();
        whenShown(QStringLiteral("TfRashod"), [](QWidget *w) {
            // The host opens from inside the expenses window, so its callback is registered there,
            // before the click.
            whenShown(QStringLiteral("TfTempDialog"), [](QWidget *host) {
                typeText(child<MoneyEdit>(host, "edRashod"), QStringLiteral("250"));
                // Escape keeps the typed 250, as the Esc case of the planned-expenses test shows.
                QTest::keyClick(host, Qt::Key_Escape);
            });
            child<QPushButton>(w, "btnPlanned")->click();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        act(&editor, "bRashod")->trigger();
        // The editor re-read its header after the expenses window closed, so it holds the new
        // planned amount.
        QCOMPARE(editor.commands().header().rashod, std::optional<Money>(m("250")));
    }
};

QTEST_MAIN(TestFinanceWindows)
#include "tst_financewindows.moc"
