/*
 * Tests the estimate header dialog and the network settings dialog by driving their widgets and
 * then reading back the database or the settings file. The header tests check the values proposed
 * for a new estimate, that Enter moves between fields, the refusals and their focus, an estimate
 * deleted during editing, that stored columns absent from the form survive a save, and the pick
 * lists. The network tests point an IniFile at the test's program folder. They check which keys a
 * save writes, omits or clears in folder mode and in server mode, and which message is shown.
 */
#include "app/tfnet.h"
#include "catalog/tfsearch.h"
#include "common/dateedit.h"
#include "common/picklineedit.h"
#include "journal/estimateheader.h"
#include "journal/tfedittitle.h"
#include "settings/inifile.h"
#include "settings/programfolders.h"
#include "settings/settingkeys.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QRadioButton>
#include <QTest>

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // ---- header dialog ----

    void newEstimateProposalsAndSave()
    {
        TestDatabase t;
        // Two estimates with numbers 4 and 7 and the same contractor feed the proposals checked
        // below.
        t.addEstimate(QDate(2009, 3, 10), 4, QStringLiteral("Иванов"), QStringLiteral("ООО Стройка"));
        t.addEstimate(QDate(2009, 3, 10), 7, QStringLiteral("Петров"), QStringLiteral("ООО Стройка"));
        // The last argument ends up in the valuta column of the saved row (checked as 2 at the
        // end).
        TfEditTitle dialog(t.db(), TfEditTitle::New, 0, 2);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Новая смета"));
        QCOMPARE(child<QLabel>(&dialog, "lblHeading")->text(), QStringLiteral("Создать смету"));
        QCOMPARE(child<QPushButton>(&dialog, "btnSave")->text(), QStringLiteral("Создать"));
        QCOMPARE(child<QPushButton>(&dialog, "btnSave")->toolTip(), QStringLiteral("Создать смету (F10)"));
        QCOMPARE(child<DateEdit>(&dialog, "edDate")->date(), QDate::currentDate());
        // With 4 and 7 stored, the proposed number is 8, and the contractor is taken from the
        // stored estimates.
        QCOMPARE(child<QLineEdit>(&dialog, "edNn")->text(), QStringLiteral("8"));
        QCOMPARE(child<QLineEdit>(&dialog, "edContractor")->text(), QStringLiteral("ООО Стройка"));
        QCOMPARE(child<QLineEdit>(&dialog, "edCustomer")->toolTip(),
                 QStringLiteral("Для выбора из списка нажмите Ctrl+Enter"));
        QCOMPARE(child<QLineEdit>(&dialog, "edCustomer")->maxLength(), 255);
        // Tab takes the buttons in the order they stand: save, "Отмена", "Справка".
        child<QPushButton>(&dialog, "btnSave")->setFocus();
        // Focus is read from the application because it moves between the dialog's children.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnCancel"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnHelp"));

        auto *customer = child<QLineEdit>(&dialog, "edCustomer");
        customer->setFocus();
        typeText(customer, QStringLiteral("Сидоров"));
        // F10 saves from any field, here from the customer box.
        QTest::keyClick(customer, Qt::Key_F10);
        QCOMPARE(dialog.result(), 1);
        // Two rows already exist, so the new estimate gets key 3.
        QCOMPARE(dialog.savedKey(), 3);
        const EstimateHeader stored = *EstimateHeaders::load(t.db(), 3);
        QCOMPARE(stored.customer, QStringLiteral("Сидоров"));
        QCOMPARE(stored.nn, std::optional<int>(8));
        QCOMPARE(stored.valuta, std::optional<int>(2));
    }

    void enterMovesOnAndSavesInTheBrigadeBox()
    {
        TestDatabase t;
        TfEditTitle dialog(t.db(), TfEditTitle::New, 0, 1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *date = child<QLineEdit>(&dialog, "edDate");
        date->setFocus();
        // Enter in the date box moves focus to the number instead of saving.
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), child<QWidget>(&dialog, "edNn"));
        auto *brigade = child<QLineEdit>(&dialog, "edBrigade");
        brigade->setFocus();
        // In the brigade box, Enter saves, and exactly one estimate row is written.
        QTest::keyClick(brigade, Qt::Key_Return);
        QCOMPARE(dialog.result(), 1);
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 1);
    }

    void validationKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("clearField");
        QTest::addColumn<QString>("message");
        QTest::newRow("date") << QStringLiteral("edDate") << QStringLiteral("Не указана Дата.");
        QTest::newRow("number") << QStringLiteral("edNn") << QStringLiteral("Не указан Номер.");
    }
    void validationKeepsTheDialogOpen()
    {
        QFETCH(QString, clearField);
        QFETCH(QString, message);
        TestDatabase t;
        ScriptedMessages messages;
        TfEditTitle dialog(t.db(), TfEditTitle::New, 0, 1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Each row empties one required field by its object name.
        auto *field = dialog.findChild<QLineEdit *>(clearField);
        field->clear();
        // F10 is pressed in another box, yet focus must end on the emptied field.
        QTest::keyClick(child<QLineEdit>(&dialog, "edCustomer"), Qt::Key_F10);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, 1);
        QCOMPARE(messages.shown.first().text, message);
        QCOMPARE(messages.shown.first().caption, QStringLiteral("Ошибка"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget(), field);
        // A refused save writes no row.
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 0);
    }

    // "№" is at least 1: a zero cannot be typed, so it is never saved as 1 unasked.
    void numberTakesNoZero()
    {
        TestDatabase t;
        TfEditTitle dialog(t.db(), TfEditTitle::New, 0, 1);
        // The dialog is never shown, so the test checks the input rule on the hidden box alone.
        auto *number = child<QLineEdit>(&dialog, "edNn");
        number->clear();
        typeText(number, QStringLiteral("0"));
        // A leading zero is dropped, but "105" shows that a zero after the first digit is allowed.
        QCOMPARE(number->text(), QString());
        typeText(number, QStringLiteral("105"));
        QCOMPARE(number->text(), QStringLiteral("105"));
    }

    // The header dialog of an estimate another workstation deleted meanwhile writes nothing back.
    void savingAfterDeletionElsewhere()
    {
        TestDatabase t;
        const int id = t.addEstimate(QDate(2009, 3, 10), 3, QStringLiteral("Иванов"));
        ScriptedMessages messages;
        whenShown(QStringLiteral("TfEditTitle"), [&t, id](QWidget *w) {
            // Deletes the row after the dialog has loaded it. The F10 save then reports the
            // deletion, leaves the dialog open, and Escape closes it with result 2.
            t.db().exec(QStringLiteral("delete from BSmeta where Id = ?"), {id});
            QTest::keyClick(w->focusWidget(), Qt::Key_F10);
            QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
        });
        int key = id;
        QCOMPARE(ShowEditTitle(nullptr, t.db(), 1, 500, 400, key, 1), 2);
        QCOMPARE(messages.lastText(), EstimateHeaders::deletedElsewhereMessage());
        // The failed save did not recreate the deleted row.
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 0);
    }

    void cancelWritesNothing()
    {
        TestDatabase t;
        int key = 0;
        whenShown(QStringLiteral("TfEditTitle"), [](QWidget *w) { QTest::keyClick(w->focusWidget(), Qt::Key_Escape); });
        QCOMPARE(ShowEditTitle(nullptr, t.db(), 0, 1, 0, key, 1), 2);
        // Cancelling a new estimate leaves the key at 0.
        QCOMPARE(key, 0);
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 0);
    }

    void editingKeepsTheHiddenFields()
    {
        TestDatabase t;
        const int id = t.addEstimate(QDate(2009, 3, 10), 3, QStringLiteral("Иванов"));
        // Sets columns that the form does not show, so the test can check that saving keeps them.
        t.db().exec(QStringLiteral("update BSmeta set Skidka = ?, NDS = ?, Rashod = ?, Valuta = 4 where Id = ?"),
                    {SqlValue::money(Money::fromInt(10)), SqlValue::money(Money::fromInt(18)),
                     SqlValue::money(Money::fromInt(700)), id});
        int key = id;
        whenShown(QStringLiteral("TfEditTitle"), [](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Редактирование"));
            QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblHeading"))->text(), QStringLiteral("Свойства сметы"));
            auto *save = w->findChild<QPushButton *>(QStringLiteral("btnSave"));
            QCOMPARE(save->text(), QStringLiteral("Записать"));
            QCOMPARE(save->toolTip(), QStringLiteral("Сохранить изменения (F10)"));
            auto *object = w->findChild<QLineEdit *>(QStringLiteral("edObject"));
            object->setFocus();
            typeText(object, QStringLiteral("Дача"));
            // Saving by mouse click covers the button path, not only the F10 key.
            QTest::mouseClick(save, Qt::LeftButton);
        });
        QCOMPARE(ShowEditTitle(nullptr, t.db(), 1, 500, 400, key, 1), 1);
        const EstimateHeader stored = *EstimateHeaders::load(t.db(), id);
        QCOMPARE(stored.objectD, QStringLiteral("Дача"));
        QCOMPARE(stored.customer, QStringLiteral("Иванов"));
        // The values were stored through Money::fromInt and are compared through Money::parse, so
        // the two must agree.
        QCOMPARE(stored.skidka, Money::parse(u"10"));
        QCOMPARE(stored.nds, Money::parse(u"18"));
        QCOMPARE(stored.rashod, Money::parse(u"700"));
        QCOMPARE(stored.valuta, std::optional<int>(4));
    }

    void pickListFillsTheBox()
    {
        TestDatabase t;
        t.addEstimate(QDate(2009, 3, 10), 1, QString(), QStringLiteral("ИП Смирнов"));
        // Gives the only estimate a brigade, so the brigade list has exactly that value to offer.
        t.db().exec(QStringLiteral("update BSmeta set Brigade = ?"), {QStringLiteral("Бригада Петрова")});
        TfEditTitle dialog(t.db(), TfEditTitle::New, 0, 1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *brigade = child<PickLineEdit>(&dialog, "edBrigade");
        brigade->setFocus();
        whenShown(QStringLiteral("TfSearch"), [](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Поиск/ Бригады"));
            QTest::keyClick(w->findChild<QTableView *>(QStringLiteral("grList")), Qt::Key_Return);
        });
        // Ctrl+Enter opens the search list, and Enter in its grid copies the value into the box.
        QTest::keyClick(brigade, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(brigade->text(), QStringLiteral("Бригада Петрова"));
        QVERIFY(dialog.isVisible());  // Ctrl+Enter picks, it does not save

        // An empty list is reported and the box keeps its text.
        ScriptedMessages messages;
        auto *customer = child<PickLineEdit>(&dialog, "edCustomer");
        customer->setText(QStringLiteral("Свой"));
        // The only estimate has an empty customer, so the customer list is empty. Its button
        // reports that and leaves the typed text in place.
        customer->listButton()->trigger();
        QCOMPARE(messages.lastText(), QStringLiteral("Значения отсутствуют."));
        QCOMPARE(customer->text(), QStringLiteral("Свой"));
    }

    // ---- network settings ----

    void networkSettingsSaveWithSeparator()
    {
        TestDatabase t;
        ScriptedMessages messages;
        IniFile ini(ProgramFolders::iniFileIn(t.programDir()));
        QString path = t.databaseDir();
        // Drops the trailing separator. The saved path equals the database folder again, so a save
        // adds the separator back.
        path.chop(1);
        TfNet dialog(ini, NetSettings{QStringLiteral("/old/"), true, 60, ServerSettings{}});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Параметры работы в сети"));
        auto *check = child<QCheckBox>(&dialog, "chRefresh");
        auto *period = child<QSpinBox>(&dialog, "edPeriod");
        QVERIFY(period->isEnabled());
        // Unchecking refresh disables the period box, yet the value set afterwards is still saved.
        check->click();
        QVERIFY(!period->isEnabled());
        period->setValue(30);
        child<QLineEdit>(&dialog, "edPath")->setText(path);
        // F10 saves from any control, here from the check box.
        QTest::keyClick(check, Qt::Key_F10);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(messages.lastText(), QStringLiteral("Изменения в настройках вступят в силу после перезагрузки программы."));
        QCOMPARE(messages.shown.last().x, 1);
        QCOMPARE(ini.read(Settings::PathToDB), t.databaseDir());
        QCOMPARE(ini.read(Settings::Refresh), false);
        QCOMPARE(ini.read(Settings::PeriodRefresh), 30);
    }

    void networkSettingsRefuseAFolderWithoutDatabase()
    {
        QTemporaryDir dir;
        ScriptedMessages messages;
        IniFile ini(ProgramFolders::iniFileIn(dir.path()));
        // The temporary folder holds no database, so saving that path is refused.
        TfNet dialog(ini, NetSettings{dir.path() + u'/', false, 60, ServerSettings{}});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        child<QPushButton>(&dialog, "btnSave")->click();
        QCOMPARE(messages.lastText(), QStringLiteral("Неверный путь к базе данных. Установите правильный."));
        QCOMPARE(messages.shown.last().caption, QStringLiteral("Ошибка"));
        QVERIFY(dialog.isVisible());
        // The refused save wrote no path.
        QVERIFY(!ini.contains(Settings::PathToDB));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        // Closing with Escape after a refusal writes none of the other keys either.
        QVERIFY(!ini.contains(Settings::Refresh));
    }

    void networkSettingsChooseAServer()
    {
        TestDatabase t;
        ScriptedMessages messages;
        const QString iniPath = ProgramFolders::iniFileIn(t.programDir());
        {
            IniFile ini(iniPath);
            TfNet dialog(ini, NetSettings{t.databaseDir(), false, 60, ServerSettings{}});
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QVERIFY(child<QRadioButton>(&dialog, "rbFolder")->isChecked());
            QVERIFY(child<QLineEdit>(&dialog, "edPath")->isEnabled());
            QVERIFY(!child<QLineEdit>(&dialog, "edServer")->isEnabled());
            child<QRadioButton>(&dialog, "rbServer")->click();
            QVERIFY(!child<QLineEdit>(&dialog, "edPath")->isEnabled());
            QVERIFY(child<QLineEdit>(&dialog, "edServer")->isEnabled());

            // In server mode, a save with no server name is refused. Once a name is given, a
            // missing database name is refused next.
            child<QPushButton>(&dialog, "btnSave")->click();
            QCOMPARE(messages.lastText(), QStringLiteral("Укажите имя или адрес сервера базы данных."));
            // The surrounding spaces are stripped on save, as the raw file check shows.
            child<QLineEdit>(&dialog, "edServer")->setText(QStringLiteral(" db.office.local "));
            child<QPushButton>(&dialog, "btnSave")->click();
            QCOMPARE(messages.lastText(), QStringLiteral("Укажите имя базы данных на сервере."));
            QVERIFY(dialog.isVisible());
            // Refused saves write no server key.
            QVERIFY(!ini.contains(Settings::Server));

            child<QSpinBox>(&dialog, "edPort")->setValue(5433);
            child<QLineEdit>(&dialog, "edDatabase")->setText(QStringLiteral("korvena"));
            child<QLineEdit>(&dialog, "edUser")->setText(QStringLiteral("smetchik"));
            QTest::keyClick(&dialog, Qt::Key_F10);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(messages.lastText(), QStringLiteral("Изменения в настройках вступят в силу после перезагрузки программы."));
            // A save in server mode writes no folder path.
            QVERIFY(!ini.contains(Settings::PathToDB));
        }
        QFile file(iniPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const char *line : {"Server=db.office.local", "Port=5433", "Database=korvena", "User=smetchik"})
            QVERIFY2(text.contains(QLatin1String(line)), line);
        // A case-insensitive match on the substring catches a password key in any letter case.
        QVERIFY(!text.contains(u"assword", Qt::CaseInsensitive));  // never stored

        // Opened again it shows the server; going back to the folder keeps the server's fields.
        IniFile ini(iniPath);
        // The stored server settings are passed in, so the dialog opens in server mode.
        TfNet again(ini, NetSettings{t.databaseDir(), false, 60, ServerSettings::read(ini)});
        again.show();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        QVERIFY(child<QRadioButton>(&again, "rbServer")->isChecked());
        QCOMPARE(child<QLineEdit>(&again, "edServer")->text(), QStringLiteral("db.office.local"));
        child<QRadioButton>(&again, "rbFolder")->click();
        QTest::keyClick(&again, Qt::Key_F10);
        QVERIFY(!again.isVisible());
        // Going back to the folder empties the server key and writes the path, but the database
        // name stays stored.
        QCOMPARE(ini.read(Settings::Server), QString());
        QCOMPARE(ini.read(Settings::PathToDB), t.databaseDir());
        QCOMPARE(ServerSettings::read(ini).database, QStringLiteral("korvena"));
    }
};

// Runs every private slot of TestDialogs, feeding each _data slot's rows to its namesake.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
