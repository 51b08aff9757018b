/*
 * Exercises the template chooser window and the save-from-estimate entry point against a test
 * database seeded by the helpers below. Each test builds its own TestDatabase, adds templates
 * through addPreset, and then drives the window with keys, actions or whenShown callbacks that act
 * on each dialog as it appears. ScriptedMessages records every message shown and answers them from
 * its queue, so a test can check both the question asked and what the tables hold afterwards.
 * QAbstractItemModelTester watches the list model while rows are renamed or removed, and reports
 * any model contract break as a test failure.
 */
#include "common/placement.h"
#include "estimate/presets.h"
#include "estimate/tfpresets.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

// Inserts template id with one root line in BPresets (Id 1, ParentD 0) and one coefficient row in
// KPresets. Because each template owns exactly one row in each of those tables, the deletion tests
// can count rows per IdSmeta to see whose rows went.
void addPreset(TestDatabase &t, int id, const QString &name)
{
    t.db().exec(QStringLiteral("insert into Presets (Id, Name) values (?, ?)"), {id, name});
    // Placeholders in order: IdSmeta, Name, Price, Koef, KoefOut. The price is zero money and both
    // coefficients are 1.
    t.db().exec(QStringLiteral("insert into BPresets (IdSmeta, Id, ParentD, Name, Price, Tip, Koef, KoefOut, IdOrder) "
                               "values (?, 1, 0, ?, ?, 1, ?, ?, 1)"),
                {id, QStringLiteral("Смета"), SqlValue::money(Money()), SqlValue::money(Money::fromInt(1)),
                 SqlValue::money(Money::fromInt(1))});
    t.db().exec(QStringLiteral("insert into KPresets (Id, IdSmeta, IdRec, Name, Koef) values (1, ?, 1, ?, ?)"),
                {id, QStringLiteral("Зима"), SqlValue::money(Money::fromInt(2))});
}

// Three templates, shown as Баня, Дом, Кухня.
void addThree(TestDatabase &t)
{
    // The ids are inserted in an order unlike the alphabetical one the list shows: Баня is id 2,
    // Дом id 3, Кухня id 1. So the first row on screen is id 2, which several tests rely on.
    addPreset(t, 1, QStringLiteral("Кухня"));
    addPreset(t, 2, QStringLiteral("Баня"));
    addPreset(t, 3, QStringLiteral("Дом"));
}

// Reads names in model row order, that is, in the order the list displays them, through the
// model's rowAt rather than through the view.
QStringList shownNames(const TfPresets &window)
{
    QStringList names;
    const PresetListModel *model = window.listModel();
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->rowAt(row).name);
    return names;
}

int rowsOf(TestDatabase &t, const QString &table, int idSmeta)
{
    // The table name is formatted into the statement text, while the id is bound as a parameter.
    return t.db().scalar(QStringLiteral("select count(*) from %1 where IdSmeta = ?").arg(table), {idSmeta}).toInt();
}

// An estimate whose content is its root and, when asked, a section with one work.
int addEstimate(TestDatabase &t, bool withLines)
{
    // The estimate's root gets a total of 300 whether or not lines are added.
    const int id = t.addEstimate(QDate(2009, 3, 5), 1);
    t.setRootTotal(id, QStringLiteral("300"));
    // With lines, a section (Id 2, Tip 3) hangs under the root Id 1 and a work (Id 3, Tip 4, 3 м2
    // at 100) under the section. Without them the content is the root alone, which
    // SavePresetFromEstimate refuses.
    if (withLines) {
        const QString insert = QStringLiteral("insert into BContent (IdSmeta, Id, ParentD, Name, EdIzm, Kol, Price, "
                                              "Tip, Koef, KoefOut, IdOrder) values (?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?)");
        // A section has no unit or quantity, hence the two null QVariants.
        t.db().exec(insert, {id, 2, 1, QStringLiteral("Стены"), QVariant(), QVariant(), 300, 3, 1});
        t.db().exec(insert, {id, 3, 2, QStringLiteral("Окраска"), QStringLiteral("м2"), 3, 100, 4, 1});
    }
    return id;
}

} // namespace

// Each private slot is one test. Slots ending in _data supply the rows that the slot of the same
// name runs once each.
class TestTfPresets : public QObject
{
    Q_OBJECT

private slots:
    // With no templates only closing is possible. Ctrl+Delete and Enter on the empty list must
    // neither ask anything nor close the window, and currentPreset reports id 0.
    void emptyChooserOffersOnlyCancel()
    {
        TestDatabase t;
        ScriptedMessages messages;
        TfPresets window(t.db());
        // The tester lives as long as the window and turns any model contract violation into a
        // QtTest failure.
        QAbstractItemModelTester tester(window.listModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Шаблоны"));
        for (const char *name : {"btnSelect", "btnEdit", "btnDelete"})
            QVERIFY2(!child<QAction>(&window, name)->isEnabled(), name);
        QVERIFY(child<QAction>(&window, "btnClose")->isEnabled());
        auto *list = child<QTableView>(&window, "grList");
        QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(window.isVisible());
        QCOMPARE(window.currentPreset().id, 0);
    }

    void choosingHandsBackTheIdUnderTheCursor_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << QStringLiteral("enter") << 1;
        QTest::newRow("button") << QStringLiteral("button") << 1;
        QTest::newRow("Esc") << QStringLiteral("esc") << 2;
        QTest::newRow("close box") << QStringLiteral("close") << 2;
    }
    void choosingHandsBackTheIdUnderTheCursor()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        TestDatabase t;
        addThree(t);
        QPoint centre;
        // ShowPresets below runs the chooser modally, so the script has to be registered first; it
        // runs once the TfPresets window appears.
        whenShown(QStringLiteral("TfPresets"), [&](QWidget *w) {
            auto *window = static_cast<TfPresets *>(w);
            centre = Placement::centreOf(w);
            QCOMPARE(shownNames(*window), (QStringList{QStringLiteral("Баня"), QStringLiteral("Дом"),
                                                       QStringLiteral("Кухня")}));
            auto *list = child<QTableView>(w, "grList");
            QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Название"));
            QCOMPARE(window->currentPreset().id, 2);  // the first row
            // Moves the cursor from Баня (id 2) to Дом (id 3), the preset every case expects.
            QTest::keyClick(list, Qt::Key_Down);
            if (how == u"enter")
                QTest::keyClick(list, Qt::Key_Return);
            else if (how == u"button")
                child<QAction>(w, "btnSelect")->trigger();
            else if (how == u"esc")
                QTest::keyClick(list, Qt::Key_Escape);
            else
                w->close();
        });
        Preset preset;
        QCOMPARE(ShowPresets(nullptr, t.db(), 500, 400, preset), result);
        QCOMPARE(preset, (Preset{3, QStringLiteral("Дом")}));
        // A tolerance of 6 pixels in Manhattan length between the window's centre and the
        // requested point.
        QVERIFY((centre - QPoint(500, 400)).manhattanLength() <= 6);
    }

    void renameStoresTheNameAndKeepsTheTemplate_data()
    {
        QTest::addColumn<bool>("byDoubleClick");
        QTest::newRow("F9") << false;
        QTest::newRow("double click") << true;
    }
    // F9, or a double click on a row, opens TfEditName holding the current name, and F10 confirms
    // it. The renamed template moves to the end of the sorted list, yet currentPreset stays id 2:
    // the cursor follows the template, not the row index.
    void renameStoresTheNameAndKeepsTheTemplate()
    {
        QFETCH(bool, byDoubleClick);
        TestDatabase t;
        addThree(t);
        ScriptedMessages messages;
        TfPresets window(t.db());
        QAbstractItemModelTester tester(window.listModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *list = child<QTableView>(&window, "grList");
        QCOMPARE(window.currentPreset().id, 2);

        // Captured inside the callback to check that the rename dialog opens centred over the
        // chooser.
        QPoint dialogCentre;
        whenShown(QStringLiteral("TfEditName"), [&](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Редактирование"));
            dialogCentre = Placement::centreOf(w);
            auto *box = child<QLineEdit>(w, "edText");
            QCOMPARE(box->text(), QStringLiteral("Баня"));
            box->clear();
            typeText(box, QStringLiteral("Склад \"Юг\""));
            QTest::keyClick(w, Qt::Key_F10);
        });
        if (byDoubleClick) {
            // Row 0 is Баня (id 2); it is clicked and then double-clicked at the centre of its
            // cell.
            const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::keyClick(list, Qt::Key_F9);
        }
        QVERIFY(messages.shown.isEmpty());
        QVERIFY((dialogCentre - Placement::centreOf(&window)).manhattanLength() <= 6);
        QCOMPARE(t.db().scalar(QStringLiteral("select Name from Presets where Id = 2")).toString(),
                 QStringLiteral("Склад \"Юг\""));
        QCOMPARE(shownNames(window), (QStringList{QStringLiteral("Дом"), QStringLiteral("Кухня"),
                                                  QStringLiteral("Склад \"Юг\"")}));
        // Id 2 is still current although its row moved from first to last after re-sorting.
        QCOMPARE(window.currentPreset().id, 2);
    }

    // Esc in the rename dialog discards the typed suffix. Both the stored name and the first shown
    // row stay Баня.
    void cancelledRenameChangesNothing()
    {
        TestDatabase t;
        addThree(t);
        TfPresets window(t.db());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        whenShown(QStringLiteral("TfEditName"), [](QWidget *w) {
            typeText(child<QLineEdit>(w, "edText"), QStringLiteral(" новая"));
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QTest::keyClick(child<QTableView>(&window, "grList"), Qt::Key_F9);
        QCOMPARE(t.db().scalar(QStringLiteral("select Name from Presets where Id = 2")).toString(),
                 QStringLiteral("Баня"));
        QCOMPARE(shownNames(window).first(), QStringLiteral("Баня"));
    }

    // The answer queue holds one 2, which the first deletion question takes, so Дом is kept. Once
    // the queue is used up, the later questions let each deletion go ahead. The test removes all
    // three templates one by one, checking where the cursor lands each time.
    void deleteAsksThenRemovesTheTemplate()
    {
        TestDatabase t;
        addThree(t);
        ScriptedMessages messages;
        messages.answers = {2};
        TfPresets window(t.db());
        QAbstractItemModelTester tester(window.listModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *list = child<QTableView>(&window, "grList");
        QTest::keyClick(list, Qt::Key_Down);  // Дом

        QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(messages.shown.size(), 1);
        const Message &asked = messages.shown.first();
        QCOMPARE(asked.kind, 2);
        QCOMPARE(asked.text, QStringLiteral("Удалить шаблон <Дом>?"));
        QCOMPARE(asked.caption, QStringLiteral("Удаление"));
        // The question is placed exactly at the chooser's centre, with no tolerance.
        QCOMPARE(QPoint(asked.x, asked.y), Placement::centreOf(&window));
        QCOMPARE(t.count(QStringLiteral("Presets")), 3);  // "Отмена": kept
        QCOMPARE(shownNames(window).size(), 3);

        QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(t.count(QStringLiteral("Presets")), 2);
        // Deleting Дом (id 3) removes its BPresets and KPresets rows, while Кухня's (id 1) stay.
        for (const QString &table : {QStringLiteral("BPresets"), QStringLiteral("KPresets")}) {
            QCOMPARE(rowsOf(t, table, 3), 0);
            QCOMPARE(rowsOf(t, table, 1), 1);
        }
        QCOMPARE(shownNames(window), (QStringList{QStringLiteral("Баня"), QStringLiteral("Кухня")}));
        // After the middle row goes, the cursor stays at the same index, which now holds Кухня, id
        // 1.
        QCOMPARE(window.currentPreset().id, 1);  // the row that took its place

        QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);  // Кухня, the last row
        // Removing the last row moves the cursor up to the row before it, Баня, id 2.
        QCOMPARE(window.currentPreset().id, 2);
        QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
        // With the list empty, the current id falls back to 0 and the actions are disabled again.
        QCOMPARE(window.currentPreset().id, 0);
        for (const char *name : {"btnSelect", "btnEdit", "btnDelete"})
            QVERIFY2(!child<QAction>(&window, name)->isEnabled(), name);
        QCOMPARE(t.count(QStringLiteral("Presets")), 0);
    }

    // Another workstation renamed the template the list shows while the question was open: it is
    // no longer the one the user chose, so it stays, and the list is read again.
    void deleteOfATemplateChangedElsewhere()
    {
        TestDatabase t;
        addThree(t);
        ScriptedMessages messages;
        TfPresets window(t.db());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *list = child<QTableView>(&window, "grList");
        QTest::keyClick(list, Qt::Key_Down);  // Дом
        // onShow fires as each message is shown. At the first one, the delete question, a second
        // connection from t.connect() renames id 3 behind the window's back. The deletion then
        // reports "Шаблон не найден" as a second message, keeps all three templates with their
        // BPresets rows, and shows the re-read list with Сарай in sorted place.
        messages.onShow = [&] {
            if (messages.shown.size() == 1) {
                Presets::rename(*t.connect(), {3, QStringLiteral("Дом")}, QStringLiteral("Сарай"));
            }
        };
        QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(messages.shown.size(), 2);
        QVERIFY2(messages.shown.at(1).text.contains(QStringLiteral("Шаблон не найден")), qPrintable(messages.shown.at(1).text));
        QCOMPARE(Presets::list(t.db()).size(), 3);
        QCOMPARE(rowsOf(t, QStringLiteral("BPresets"), 3), 1);
        QCOMPARE(shownNames(window), (QStringList{QStringLiteral("Баня"), QStringLiteral("Кухня"), QStringLiteral("Сарай")}));
    }

    // An estimate holding only its root is refused: 0 is returned, one message of kind 3 appears
    // at the given point 500,400, and no template is created.
    void saveFromEstimateRefusesAnEmptyOne()
    {
        TestDatabase t;
        ScriptedMessages messages;
        const int smetaId = addEstimate(t, false);
        QCOMPARE(SavePresetFromEstimate(nullptr, t.db(), smetaId, 500, 400), 0);
        QCOMPARE(messages.shown.size(), 1);
        const Message &shown = messages.shown.first();
        QCOMPARE(shown.kind, 3);
        QCOMPARE(shown.text, QStringLiteral("Не заполнено содержание сметы."));
        QCOMPARE(shown.caption, QStringLiteral("Ошибка"));
        QCOMPARE(QPoint(shown.x, shown.y), QPoint(500, 400));
        QCOMPARE(t.count(QStringLiteral("Presets")), 0);
    }

    void saveFromEstimateAsksForTheName_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    // When confirmed, the estimate becomes template id 1 under the typed name, and return value 1,
    // with all three content lines (root, section, work) copied to BPresets. When cancelled, 0 is
    // returned and neither table gets a row. The name dialog is titled Новый шаблон, starts empty,
    // and is centred on 500,400.
    void saveFromEstimateAsksForTheName()
    {
        QFETCH(bool, confirmed);
        TestDatabase t;
        ScriptedMessages messages;
        const int smetaId = addEstimate(t, true);
        const QString name = QStringLiteral("Кухня \"под ключ\"");
        QPoint dialogCentre;
        whenShown(QStringLiteral("TfEditName"), [&](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Новый шаблон"));
            dialogCentre = Placement::centreOf(w);
            auto *box = child<QLineEdit>(w, "edText");
            QCOMPARE(box->text(), QString());
            typeText(box, name);
            QTest::keyClick(w, confirmed ? Qt::Key_F10 : Qt::Key_Escape);
        });
        QCOMPARE(SavePresetFromEstimate(nullptr, t.db(), smetaId, 500, 400), confirmed ? 1 : 0);
        QVERIFY(messages.shown.isEmpty());
        QVERIFY((dialogCentre - QPoint(500, 400)).manhattanLength() <= 6);
        if (confirmed) {
            // The first template created in an empty database gets id 1, and the quoted name is
            // stored as typed.
            QCOMPARE(Presets::list(t.db()), (QList<Preset>{{1, name}}));
            QCOMPARE(rowsOf(t, QStringLiteral("BPresets"), 1), 3);
        } else {
            QCOMPARE(t.count(QStringLiteral("Presets")), 0);
            QCOMPARE(t.count(QStringLiteral("BPresets")), 0);
        }
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot. The moc
// include is required because a Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestTfPresets)
#include "tst_tfpresets.moc"
