// The search across estimates as a user drives it: the pick list of line names first, the list of
// estimates with its columns and footer, "Поиск" with another name, and "Открыть" in the editor.
#include "catalog/tfsearchinbase.h"
#include "estimate/estimatecommands.h"
#include "journal/journalfilter.h"
#include "journal/journalmodel.h"
#include "settings/appcontext.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

// A name with double quotes inside it, used to check that searching and opening both cope with
// quote characters in a name.
const QString Quoted = QStringLiteral("Плитка \"Керама\"");

void addLine(Database &db, int smeta, int id, const QString &name)
{
    db.exec(QStringLiteral("insert into BContent (IdSmeta, Id, ParentD, Name, EdIzm, Kol, Price, Tip, Koef, KoefOut, "
                           "IdOrder) values (?, ?, 1, ?, ?, ?, ?, 4, ?, ?, ?)"),
            {smeta, id, SqlValue::text(name, 255), QStringLiteral("м2"), SqlValue::money(Money::fromInt(1)),
             SqlValue::money(Money::fromInt(10)), SqlValue::money(Money::fromInt(1)),
             SqlValue::money(Money::fromInt(1)), id});
}

// Two estimates hold "Штукатурка" (the first twice), one holds the quoted name.
struct Estimates
{
    TestDatabase t;
    // The three estimates have different customers and dates, so each listed row can be told apart
    // by the customer and date columns.
    int first = t.addEstimate(QDate(2009, 3, 10), 1, QStringLiteral("Иванов"), QStringLiteral("ООО Строй"));
    int second = t.addEstimate(QDate(2009, 3, 12), 2, QStringLiteral("Петров"));
    int third = t.addEstimate(QDate(2009, 3, 11), 3, QStringLiteral("Сидоров"));
    std::unique_ptr<AppContext> context;

    Estimates()
    {
        // Root totals are 1000, 1000 and 20, and only the first estimate gets a Skidka of 10. The
        // list shows the first at 900.00 of its 1000, and the footer adds the listed rows to
        // 1900.00.
        t.setRootTotal(first, QStringLiteral("1000"));
        t.setRootTotal(second, QStringLiteral("1000"));
        t.setRootTotal(third, QStringLiteral("20"));
        t.db().exec(QStringLiteral("update BSmeta set Skidka = ? where Id = ?"),
                    {SqlValue::money(Money::fromInt(10)), first});
        addLine(t.db(), first, 5, QStringLiteral("Штукатурка"));
        addLine(t.db(), first, 3, QStringLiteral("Штукатурка"));
        addLine(t.db(), second, 2, QStringLiteral("Штукатурка"));
        addLine(t.db(), third, 4, Quoted);
        addLine(t.db(), third, 2, QStringLiteral("Грунтовка"));
        context = t.context();
    }
};

QStringList column(const TfSearchInBase &w, int column)
{
    QStringList values;
    // Reads one column of the list model as display strings, top row first; an empty model gives
    // an empty list.
    for (int row = 0; row < w.listModel()->rowCount(); ++row)
        values.append(w.listModel()->index(row, column).data().toString());
    return values;
}

// Picks the name in the next pick list by typing its beginning and Enter.
void pickInList(const QString &beginning)
{
    // The callback must be registered before the call that opens the pick list. It types the
    // beginning so the matching name becomes current, and Enter accepts it.
    whenShown(QStringLiteral("TfSearch"), [beginning](QWidget *dialog) {
        auto *list = child<QTableView>(dialog, "grList");
        typeText(list, beginning);
        QTest::keyClick(list, Qt::Key_Return);
    });
}

void cancelList()
{
    // Escape goes to the dialog itself, which cancels the name choice.
    whenShown(QStringLiteral("TfSearch"), [](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
}

} // namespace

class TestTfSearchInBase : public QObject
{
    Q_OBJECT

private slots:
    void listsEachEstimateOnceWithItsTotalAfterDiscount()
    {
        Estimates e;
        // With an empty name the pick list comes first; "Шту" picks Штукатурка, and only then does
        // the estimate list appear.
        pickInList(QStringLiteral("Шту"));
        whenShown(QStringLiteral("TfSearchInBase"), [&e](QWidget *window) {
            auto &w = static_cast<TfSearchInBase &>(*window);
            QCOMPARE(w.windowTitle(), QStringLiteral("Поиск в сметах"));
            QCOMPARE(child<QLineEdit>(&w, "edSearch")->text(), QStringLiteral("Штукатурка"));
            QCOMPARE(child<QLineEdit>(&w, "edSearch")->toolTip(), QStringLiteral("Значение поиска"));
            // Иванов appears once even though his estimate holds the name twice. Сидоров's
            // estimate holds only other names, so it is left out.
            QCOMPARE(column(w, JournalModel::ColCustomer), QStringList({QStringLiteral("Иванов"), QStringLiteral("Петров")}));
            QCOMPARE(column(w, JournalModel::ColDate), QStringList({QStringLiteral("10.03.09"), QStringLiteral("12.03.09")}));
            QCOMPARE(column(w, JournalModel::ColSumSmeta), QStringList({QStringLiteral("900.00"), QStringLiteral("1000.00")}));
            QCOMPARE(w.footerText(), QStringLiteral("1900.00"));
            QStringList shown;
            const QHeaderView *header = w.list()->horizontalHeader();
            // Walks the header in visual order and keeps only visible sections, so the check
            // covers both which columns show and their order.
            for (int visual = 0; visual < header->count(); ++visual) {
                const int logical = header->logicalIndex(visual);
                if (!header->isSectionHidden(logical))
                    shown.append(w.listModel()->headerData(logical, Qt::Horizontal).toString());
            }
            QCOMPARE(shown, QStringList({QStringLiteral("Дата"), QStringLiteral("N/n"), QStringLiteral("Заказчик"),
                                         QStringLiteral("Объект"), QStringLiteral("Работа"), QStringLiteral("По смете"),
                                         QStringLiteral("Бригада"), QStringLiteral("Подрядчик")}));
            QVERIFY(child<QAction>(&w, "btnSelect")->isEnabled());
            QCOMPARE(w.minimumSize(), QSize(300, 200));
            QTest::keyClick(w.list(), Qt::Key_Escape);
        });
        // Escape closes the list window, and ShowSearchInBase returns 2.
        QCOMPARE(ShowSearchInBase(nullptr, *e.context, 400, 300, QString()), 2);
    }

    void nothingIsShownWithoutANameOrWithoutEstimates()
    {
        Estimates e;
        ScriptedMessages messages;
        // Cancelling the pick list ends the call with 0 and shows no message.
        cancelList();
        QCOMPARE(ShowSearchInBase(nullptr, *e.context, 400, 300, QString()), 0);
        QVERIFY(messages.shown.isEmpty());
        // With the third estimate gone, no estimate holds Грунтовка. The call reports the empty
        // list in one message of kind 3 and returns 0.
        e.t.db().exec(QStringLiteral("delete from BSmeta where Id = ?"), {e.third});
        QCOMPARE(ShowSearchInBase(nullptr, *e.context, 400, 300, QStringLiteral("Грунтовка")), 0);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, 3);
        QCOMPARE(messages.shown.first().x, 0);
        QCOMPARE(messages.shown.first().text, QStringLiteral("Значения отсутствуют."));
        QCOMPARE(messages.shown.first().caption, QStringLiteral("Список пуст"));
    }

    void openPutsTheEditorOnTheFirstLineOfTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("key");
        // The editor must land on id 3, the smaller of the two keys, not on 5. The quoted name
        // sits at id 4 in the third estimate and is opened with keypad Enter.
        QTest::newRow("the smaller key of two") << QStringLiteral("Штукатурка") << 3 << int(Qt::Key_Return);
        QTest::newRow("a name with double quotes, keypad Enter") << Quoted << 4 << int(Qt::Key_Enter);
    }
    void openPutsTheEditorOnTheFirstLineOfTheName()
    {
        QFETCH(QString, name);
        QFETCH(int, line);
        QFETCH(int, key);
        Estimates e;
        TfEditSmeta::Options editor;
        // These options are passed on to the editor; the hidden expenses show as bRashod being
        // invisible there.
        editor.expensesVisible = false;
        TfSearchInBase w(*e.context, editor);
        w.search(name);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The current row's estimate id, which the opened editor must be working on.
        const int smeta = w.currentId();
        int focused = -1;
        // The editor opens from the key press below, so this check must be registered first;
        // accepting the editor lets the test go on.
        whenShown(QStringLiteral("TfEditSmeta"), [&](QWidget *window) {
            auto &opened = static_cast<TfEditSmeta &>(*window);
            focused = opened.currentLineId();
            QCOMPARE(opened.commands().smetaId(), smeta);
            QVERIFY(!child<QAction>(&opened, "bRashod")->isVisible());
            opened.accept();
        });
        // Keypad Enter arrives as Key_Enter with KeypadModifier, and plain Enter as Key_Return;
        // both must open the editor.
        QTest::keyClick(w.list(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(focused, line);
        QVERIFY(w.isVisible());  // the list stays open beneath the editor
        QCOMPARE(w.searchedName(), name);
    }

    void searchAgainWithAnotherName()
    {
        Estimates e;
        TfSearchInBase w(*e.context, {});
        w.search(QStringLiteral("Штукатурка"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        pickInList(QStringLiteral("Грун"));
        // Ctrl+F opens the pick list, which pickInList answers with Грунтовка. The list is then
        // read again for the new name: only Сидоров's estimate, with a total of 20.00.
        QTest::keyClick(w.list(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(w.searchedName(), QStringLiteral("Грунтовка"));
        QCOMPARE(column(w, JournalModel::ColCustomer), QStringList({QStringLiteral("Сидоров")}));
        QCOMPARE(w.footerText(), QStringLiteral("20.00"));

        // Cancelling the pick list leaves the list and the name; a click on the name offers it.
        cancelList();
        // A click on the search field also opens the pick list. Cancelling it keeps the earlier
        // name and its one row.
        QTest::mouseClick(child<QLineEdit>(&w, "edSearch"), Qt::LeftButton);
        QCOMPARE(w.searchedName(), QStringLiteral("Грунтовка"));
        QCOMPARE(w.listModel()->rowCount(), 1);

        // A name no estimate holds any more: an empty list and "Открыть" off.
        e.t.db().exec(QStringLiteral("delete from BContent where IdSmeta = ?"), {e.third});
        // After the third estimate's lines are deleted, the search still runs but finds nothing,
        // so btnSelect is turned off.
        w.search(QStringLiteral("Грунтовка"));
        QCOMPARE(w.listModel()->rowCount(), 0);
        QVERIFY(!child<QAction>(&w, "btnSelect")->isEnabled());
    }

    // A read that fails says what went wrong and leaves the window showing the last search whole,
    // so "Открыть" still finds the searched name's line.
    void failedReadKeepsTheLastSearch()
    {
        Estimates e;
        ScriptedMessages messages;
        TfSearchInBase w(*e.context, {});
        QVERIFY(w.search(QStringLiteral("Штукатурка")));
        // Renaming BContent makes the next read fail. search then returns false, shows one
        // message, and keeps the name, edit text and rows of the earlier search.
        e.t.db().exec(QStringLiteral("alter table BContent rename to BContentAway"));
        QVERIFY(!w.search(QStringLiteral("Грунтовка")));
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(w.searchedName(), QStringLiteral("Штукатурка"));
        QCOMPARE(child<QLineEdit>(&w, "edSearch")->text(), QStringLiteral("Штукатурка"));
        QCOMPARE(column(w, JournalModel::ColCustomer), QStringList({QStringLiteral("Иванов"), QStringLiteral("Петров")}));

        // Opening the window when nothing can be read: the error alone, not "Значения отсутствуют.".
        QCOMPARE(ShowSearchInBase(nullptr, *e.context, 500, 400, QStringLiteral("Штукатурка"), {}), 0);
        // Only one message is added, so the empty-list text is not shown on top of the read error.
        QCOMPARE(messages.shown.size(), 2);
        QCOMPARE_NE(messages.lastText(), QStringLiteral("Значения отсутствуют."));
    }
};

QTEST_MAIN(TestTfSearchInBase)
#include "tst_tfsearchinbase.moc"
