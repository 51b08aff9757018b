/*
 * Drives the TfSearch pick dialog through the keyboard and through ShowSearch, and checks how
 * typed text narrows the list. Keystrokes go to the grList table view. The test then reads back
 * searchText, shownCount, currentName and the enabled state of the named actions to see what the
 * dialog did with them. Prefix mode (F3) and the other mode (F4) share one search text, so
 * switching modes filters the same text again. ShowSearch is checked against a TestDatabase for
 * its return code and for what it writes through its koef and text references. whenShown is set up
 * before each ShowSearch call so the scripted keys reach the dialog it opens.
 */
#include "catalog/tfsearch.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Builds pick-list entries from plain names, each with no second value (std::nullopt), so the
// dialog shows names only.
QList<PickList::Entry> entries(const QStringList &names)
{
    QList<PickList::Entry> list;
    for (const QString &name : names)
        list.append({name, std::nullopt});
    return list;
}

// Two entries start with "Штукатурка" and three contain "стен". The counts below rely on this: 2
// in prefix mode for "шт", 3 in the other mode for "Стен".
const QStringList Works = {QStringLiteral("Грунтовка стен"), QStringLiteral("Окраска стен"),
                           QStringLiteral("Штукатурка потолка"), QStringLiteral("Штукатурка стен")};

} // namespace

class TestTfSearch : public QObject
{
    Q_OBJECT

private slots:
    void typingNarrowsInAnyCaseAndRefusesWhatMatchesNothing()
    {
        TfSearch dialog(PickList::Sections, entries(Works));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *list = dialog.findChild<QTableView *>(QStringLiteral("grList"));
        // Checks the filtering model for row and index consistency after every change and fails
        // the test through QtTest on any breach.
        QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto *clear = dialog.findChild<QAction *>(QStringLiteral("btnDelSearch"));
        auto *backspace = dialog.findChild<QAction *>(QStringLiteral("btnBkSp"));
        // Nothing is typed yet, so all four rows show, and clear and backspace are off because
        // there is no text to remove.
        QCOMPARE(dialog.shownCount(), 4);
        QVERIFY(!clear->isEnabled() && !backspace->isEnabled());

        // Upper-case input is stored and shown in edSearch in lower case, and prefix mode keeps
        // the two Штукатурка rows.
        typeText(list, QStringLiteral("ШТ"));
        QCOMPARE(dialog.searchText(), QStringLiteral("шт"));
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edSearch"))->text(), QStringLiteral("шт"));
        QCOMPARE(dialog.shownCount(), 2);
        QVERIFY(clear->isEnabled() && backspace->isEnabled());

        typeText(list, QStringLiteral("я"));  // nothing starts with "штя": taken back
        QCOMPARE(dialog.searchText(), QStringLiteral("шт"));
        QCOMPARE(dialog.shownCount(), 2);

        // Clears the text first so the next keys start from empty.
        dialog.clearSearch();
        typeText(list, QStringLiteral("стен"));  // no entry starts with it in prefix mode
        QCOMPARE(dialog.searchText(), QString());
        QCOMPARE(dialog.shownCount(), 4);
        // F4 leaves prefix mode, so "Стен" then matches anywhere in a name, in any case, giving
        // the three entries that contain стен.
        QTest::keyClick(list, Qt::Key_F4);
        QVERIFY(!dialog.prefixMode());
        typeText(list, QStringLiteral("Стен"));
        QCOMPARE(dialog.shownCount(), 3);

        // Backspace drops one character, turning "стен" into "сте". Delete then clears all of the
        // text, which brings back all four rows and turns clear off.
        QTest::keyClick(list, Qt::Key_Backspace);
        QCOMPARE(dialog.searchText(), QStringLiteral("сте"));
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(dialog.searchText(), QString());
        QCOMPARE(dialog.shownCount(), 4);
        QVERIFY(!clear->isEnabled());
    }

    void switchingModesKeepsTheText()
    {
        TfSearch dialog(PickList::Sections, entries(Works));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *list = dialog.findChild<QTableView *>(QStringLiteral("grList"));
        typeText(list, QStringLiteral("штукатурка"));
        QCOMPARE(dialog.shownCount(), 2);
        // Both Штукатурка entries pass in either mode, so the count stays at 2 across the F4
        // switch.
        QTest::keyClick(list, Qt::Key_F4);
        QCOMPARE(dialog.searchText(), QStringLiteral("штукатурка"));
        QCOMPARE(dialog.shownCount(), 2);
        dialog.clearSearch();
        // "краска" appears only inside "Окраска стен", so the non-prefix mode shows one row.
        typeText(list, QStringLiteral("краска"));
        QCOMPARE(dialog.shownCount(), 1);
        // Back to prefix matching nothing passes: the list is empty and nothing can be chosen.
        QTest::keyClick(list, Qt::Key_F3);
        QVERIFY(dialog.prefixMode());
        QCOMPARE(dialog.searchText(), QStringLiteral("краска"));
        QCOMPARE(dialog.shownCount(), 0);
        QVERIFY(!dialog.findChild<QAction *>(QStringLiteral("btnSelect"))->isEnabled());
        QCOMPARE(dialog.currentName(), QString());
    }

    void currentRowSurvivesNarrowing()
    {
        TfSearch dialog(PickList::Sections, entries(Works));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *list = dialog.findChild<QTableView *>(QStringLiteral("grList"));
        // Row 3 of the four unfiltered rows is "Штукатурка стен". Narrowing to "ш" keeps it
        // current, so the current row follows the entry, not its position. Typing on to
        // "штукатурка п" filters it out, and the current row moves to "Штукатурка потолка".
        list->setCurrentIndex(list->model()->index(3, 0));
        QCOMPARE(dialog.currentName(), QStringLiteral("Штукатурка стен"));
        typeText(list, QStringLiteral("ш"));
        QCOMPARE(dialog.currentName(), QStringLiteral("Штукатурка стен"));
        typeText(list, QStringLiteral("тукатурка п"));
        QCOMPARE(dialog.currentName(), QStringLiteral("Штукатурка потолка"));
    }

    void enterChoosesAndEscCancels()
    {
        TfSearch dialog(PickList::Customers, entries({QStringLiteral("Иванов"), QStringLiteral("Петров")}));
        // The title comes from the list kind: PickList::Customers gives "Поиск/ Заказчики".
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Поиск/ Заказчики"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *list = dialog.findChild<QTableView *>(QStringLiteral("grList"));
        typeText(list, QStringLiteral("п"));
        // After "п", Enter accepts with result 1, and the only matching entry, Петров, is current.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(dialog.result(), 1);
        QCOMPARE(dialog.currentName(), QStringLiteral("Петров"));

        TfSearch other(PickList::Customers, entries({QStringLiteral("Иванов")}));
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Escape rejects the dialog with result 2.
        QTest::keyClick(other.findChild<QTableView *>(QStringLiteral("grList")), Qt::Key_Escape);
        QCOMPARE(other.result(), 2);
    }

    void showSearchHandsBackNameAndCoefficient()
    {
        TestDatabase t;
        // Two rows share the name Зима with different values. The test expects the 1.25 row at row
        // 1, and typing "з" then Enter chooses it.
        const QString insert = QStringLiteral("insert into BKoef (Id, IdSmeta, IdRec, Name, Koef) values (?, 1, 1, ?, ?)");
        t.db().exec(insert, {1, QStringLiteral("Высота"), QStringLiteral("1.15")});
        t.db().exec(insert, {2, QStringLiteral("Зима"), QStringLiteral("1.2")});
        t.db().exec(insert, {3, QStringLiteral("Зима"), QStringLiteral("1.25")});

        whenShown(QStringLiteral("TfSearch"), [](QWidget *w) {
            // The Coefficients kind adds the "Значение" column, and the dialog comes up 468 wide.
            QCOMPARE(w->width(), 468);
            auto *list = w->findChild<QTableView *>(QStringLiteral("grList"));
            QCOMPARE(list->model()->columnCount(), 2);
            QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Значение"));
            QCOMPARE(list->model()->index(1, 1).data().toString(), QStringLiteral("1.25"));
            typeText(list, QStringLiteral("з"));
            QTest::keyClick(list, Qt::Key_Return);
        });
        qint64 koef = -1;
        QString text;
        // Accepting returns 1 and writes back the chosen name and its value; "1.25" comes back in
        // koef as 12500.
        QCOMPARE(ShowSearch(nullptr, t.db(), PickList::Coefficients, 400, 300, koef, text), 1);
        QCOMPARE(text, QStringLiteral("Зима"));
        QCOMPARE(koef, qint64(12500));

        // Cancelling still hands back the current name; kinds 1 to 8 set koef to 0.
        t.addEstimate(QDate(2009, 3, 1), 1, QStringLiteral("Иванов"));
        whenShown(QStringLiteral("TfSearch"), [](QWidget *w) {
            QTest::keyClick(w->findChild<QTableView *>(QStringLiteral("grList")), Qt::Key_Escape);
        });
        // koef starts at a non-zero value so that the reset to 0 can be seen.
        koef = 77;
        QCOMPARE(ShowSearch(nullptr, t.db(), PickList::Customers, 400, 300, koef, text), 2);
        QCOMPARE(text, QStringLiteral("Иванов"));
        QCOMPARE(koef, qint64(0));
    }

    void emptyListIsReportedWithoutDialog()
    {
        TestDatabase t;
        ScriptedMessages messages;
        qint64 koef = 55;
        QString text = QStringLiteral("прежнее");
        // The fresh database holds no line names. ShowSearch therefore returns 0, shows one
        // message of kind 3, and sets text to empty.
        QCOMPARE(ShowSearch(nullptr, t.db(), PickList::LineNames, 400, 300, koef, text), 0);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, 3);
        QCOMPARE(messages.shown.first().text, QStringLiteral("Значения отсутствуют."));
        QCOMPARE(messages.shown.first().caption, QStringLiteral("Список пуст"));
        QCOMPARE(text, QString());
        QCOMPARE(koef, qint64(55));  // kind 10 leaves it alone
    }
};

QTEST_MAIN(TestTfSearch)
#include "tst_tfsearch.moc"
