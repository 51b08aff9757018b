/*
 * Tests the in-estimate line search. SearchInSmeta::load reads one estimate's lines, and
 * TfSearchInSmeta filters them as keys are typed into its grid. ShowSearchInSmeta opens the
 * search, hands back a line Id and stores the window's placement in an IniFile. SearchInSmetaModel
 * formats each line's cells. The Works fixture builds one estimate with a root total and five
 * lines, and each slot creates its own fixture.
 */
#include "common/placement.h"
#include "estimate/searchinsmeta.h"
#include "estimate/tfsearchinsmeta.h"
#include "settings/inifile.h"
#include "settings/programfolders.h"
#include "storage/values.h"
#include "filesizelimit.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>
#include <QTest>

namespace {

void addLine(Database &db, int smeta, int id, const QString &name, int tip = LineKind::Work,
             const QString &kol = QStringLiteral("1"), const QString &price = QStringLiteral("10"),
             const QString &koef = QStringLiteral("1"), const QString &koefOut = QStringLiteral("1"))
{
    // Every value goes through SqlValue. The name is limited to 255 and the unit to 30, amounts
    // are parsed with Money::parse, and IdOrder repeats the Id.
    db.exec(QStringLiteral("insert into BContent (IdSmeta, Id, ParentD, Name, EdIzm, Kol, Price, Tip, Koef, KoefOut, "
                           "IdOrder) values (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {smeta, id, SqlValue::text(name, 255), SqlValue::text(QStringLiteral("м2"), 30),
             SqlValue::money(Money::parse(kol)), SqlValue::money(Money::parse(price)), tip,
             SqlValue::money(Money::parse(koef)), SqlValue::money(Money::parse(koefOut)), id});
}

// An estimate with its root and five lines (Ids 2 to 6).
struct Works
{
    // t must stay declared before smeta, because members are initialised in declaration order and
    // smeta's initialiser calls t.
    TestDatabase t;
    int smeta = t.addEstimate(QDate(2009, 3, 1), 1);

    Works()
    {
        t.setRootTotal(smeta, QStringLiteral("500"));
        addLine(t.db(), smeta, 2, QStringLiteral("Штукатурка стен"));
        addLine(t.db(), smeta, 3, QStringLiteral("штробление"));
        addLine(t.db(), smeta, 4, QStringLiteral("Покраска"));
        addLine(t.db(), smeta, 5, QStringLiteral("Монтаж штор"));
        addLine(t.db(), smeta, 6, QStringLiteral("Грунтовка"), LineKind::Works);
    }

    QList<ContentLine> lines() { return SearchInSmeta::load(t.db(), smeta); }
};

// Reads the Name column of every row the model currently reports, that is, the rows still shown
// after filtering.
QStringList shownNames(const QTableView *list)
{
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        names.append(list->model()->index(row, LineColumns::Name).data().toString());
    return names;
}

QTableView *listOf(QWidget *window)
{
    return window->findChild<QTableView *>(QStringLiteral("grList"));
}

QAction *action(QWidget *window, const char *name)
{
    return window->findChild<QAction *>(QLatin1String(name));
}

// The first three ways choose a line and the last three cancel.
enum WayOut { Enter, DoubleClick, SelectButton, Esc, CancelButton, CloseBox };

} // namespace

class TestSearchInSmeta : public QObject
{
    Q_OBJECT

private slots:
    void loadTakesTheEstimateWithoutItsRootInNameOrder()
    {
        Works w;
        // The other estimate's "Абразив" would sort first, so its absence proves that load keeps
        // to one estimate. The expected order puts "штробление" before "Штукатурка стен", so upper
        // and lower case sort together.
        const int other = w.t.addEstimate(QDate(2009, 3, 2), 2);
        addLine(w.t.db(), other, 2, QStringLiteral("Абразив"));
        QStringList names;
        for (const ContentLine &line : w.lines())
            names.append(line.name);
        QCOMPARE(names, QStringList({QStringLiteral("Грунтовка"), QStringLiteral("Монтаж штор"),
                                     QStringLiteral("Покраска"), QStringLiteral("штробление"),
                                     QStringLiteral("Штукатурка стен")}));
    }

    void estimateWithOnlyItsRootOpensNothing()
    {
        TestDatabase t;
        const int smeta = t.addEstimate(QDate(2009, 3, 1), 1);
        t.setRootTotal(smeta, QStringLiteral("0"));
        IniFile ini(ProgramFolders::iniFileIn(t.programDir()));
        ScriptedMessages messages;
        int lineId = 7;
        // With only the root present, the call returns 0 without opening the window. It shows one
        // kind 3 message with x 0, and resets lineId from 7 to 0.
        QCOMPARE(ShowSearchInSmeta(nullptr, t.db(), ini, 400, 300, smeta, lineId), 0);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, 3);
        QCOMPARE(messages.shown.first().x, 0);
        QCOMPARE(messages.shown.first().text, QStringLiteral("Значения отсутствуют."));
        QCOMPARE(messages.shown.first().caption, QStringLiteral("Список пуст"));
        QCOMPARE(lineId, 0);
    }

    // F3 selects first-letter matching and F4 selects inside matching. With "шт", only the inside
    // mode also finds "Монтаж штор".
    void typingNarrowsByPrefixOrInside_data()
    {
        QTest::addColumn<int>("modeKey");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("by first letters") << int(Qt::Key_F3)
                                          << QStringList({QStringLiteral("штробление"), QStringLiteral("Штукатурка стен")});
        QTest::newRow("inside the text") << int(Qt::Key_F4)
                                         << QStringList({QStringLiteral("Монтаж штор"), QStringLiteral("штробление"),
                                                         QStringLiteral("Штукатурка стен")});
    }
    void typingNarrowsByPrefixOrInside()
    {
        QFETCH(int, modeKey);
        QFETCH(QStringList, shown);
        Works w;
        TfSearchInSmeta dialog(w.lines());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTableView *list = listOf(&dialog);
        // The tester checks the model's consistency on every change filtering makes, and reports
        // any fault through QtTest.
        QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Поиск в смете"));
        QVERIFY(dialog.prefixMode());

        QTest::keyClick(list, Qt::Key(modeKey));
        QCOMPARE(dialog.prefixMode(), modeKey == Qt::Key_F3);
        typeText(list, QStringLiteral("Ш"));
        typeText(list, QStringLiteral("т"));
        // Typing "Ш" then "т" gives the search text "шт", lowercased, and the same text is
        // mirrored into edSearch.
        QCOMPARE(dialog.searchText(), QStringLiteral("шт"));
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edSearch"))->text(), QStringLiteral("шт"));
        QCOMPARE(shownNames(list), shown);
    }

    void refusedCharacterKeepsTextAndCursor()
    {
        Works w;
        TfSearchInSmeta dialog(w.lines());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTableView *list = listOf(&dialog);
        QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The cursor row filtered out: the first shown row becomes current.
        list->setCurrentIndex(list->model()->index(2, 0));
        QCOMPARE(dialog.currentLineId(), 4);
        typeText(list, QStringLiteral("ш"));
        QCOMPARE(dialog.currentLineId(), 3);

        // Row 1 is "Штукатурка стен", Id 2.
        list->setCurrentIndex(list->model()->index(1, 0));
        QCOMPARE(dialog.currentLineId(), 2);
        typeText(list, QStringLiteral("я"));  // nothing starts with "шя"
        // The refused letter is not appended, and the shown rows and the current row are left as
        // they were.
        QCOMPARE(dialog.searchText(), QStringLiteral("ш"));
        QCOMPARE(dialog.shownCount(), 2);
        QCOMPARE(dialog.currentLineId(), 2);
        // "шт" still matches both remaining lines, so the current line stays Id 2.
        typeText(list, QStringLiteral("т"));
        QCOMPARE(dialog.shownCount(), 2);
        QCOMPARE(dialog.currentLineId(), 2);
    }

    void editCommandsAndChoosingFollowTheText()
    {
        Works w;
        TfSearchInSmeta dialog(w.lines());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTableView *list = listOf(&dialog);
        QAction *clear = action(&dialog, "btnDelSearch");
        QAction *backspace = action(&dialog, "btnBkSp");
        QAction *select = action(&dialog, "btnSelect");
        auto *selectButton = dialog.findChild<QPushButton *>(QStringLiteral("btnSelectButton"));
        // With no search text, the clear and backspace actions are disabled.
        QVERIFY(!clear->isEnabled() && !backspace->isEnabled());

        // "п" matches only "Покраска".
        typeText(list, QStringLiteral("п"));
        QCOMPARE(dialog.shownCount(), 1);
        QVERIFY(clear->isEnabled() && backspace->isEnabled());
        QTest::keyClick(list, Qt::Key_Backspace);
        QCOMPARE(dialog.searchText(), QString());
        QVERIFY(!clear->isEnabled() && !backspace->isEnabled());
        QCOMPARE(dialog.shownCount(), 5);

        // Switching to first letters with "штор" leaves nothing: nothing can be chosen.
        QTest::keyClick(list, Qt::Key_F4);
        // In inside mode "штор" matches only "Монтаж штор". F3 keeps the text but filters again by
        // first letters, which leaves nothing.
        typeText(list, QStringLiteral("штор"));
        QCOMPARE(dialog.shownCount(), 1);
        QTest::keyClick(list, Qt::Key_F3);
        QCOMPARE(dialog.searchText(), QStringLiteral("штор"));
        QCOMPARE(dialog.shownCount(), 0);
        // With no rows, the current Id is 0, choosing is disabled, and Enter leaves the window
        // open.
        QCOMPARE(dialog.currentLineId(), 0);
        QVERIFY(!select->isEnabled() && !selectButton->isEnabled());
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(dialog.isVisible());

        // Delete empties the whole search text, while Backspace removed one letter.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(dialog.searchText(), QString());
        QCOMPARE(dialog.shownCount(), 5);
        QVERIFY(select->isEnabled() && selectButton->isEnabled());
        QVERIFY(!clear->isEnabled());
    }

    void f1ShowsTheWindowsHelpPage()
    {
        Works w;
        TfSearchInSmeta dialog(w.lines());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(listOf(&dialog), Qt::Key_F1);
        QWidget *help = nullptr;
        // The help window is found among the top-level windows by object name and visibility. It
        // is closed before the page text is checked, so a failing check does not leave it open.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QStringLiteral("HelpWindow") && window->isVisible())
                help = window;
        }
        QVERIFY(help);
        const QString page = help->findChild<QTextBrowser *>(QStringLiteral("helpBrowser"))->toPlainText();
        help->close();
        QVERIFY(page.startsWith(QStringLiteral("Поиск в смете")));
    }

    void everyWayOutHandsBackTheLine_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << int(Enter) << 1;
        QTest::newRow("double click") << int(DoubleClick) << 1;
        QTest::newRow("Выбрать") << int(SelectButton) << 1;
        QTest::newRow("Esc") << int(Esc) << 2;
        QTest::newRow("Отмена") << int(CancelButton) << 2;
        QTest::newRow("close box") << int(CloseBox) << 2;
    }
    void everyWayOutHandsBackTheLine()
    {
        QFETCH(int, way);
        QFETCH(int, result);
        Works w;
        IniFile ini(ProgramFolders::iniFileIn(w.t.programDir()));
        whenShown(QStringLiteral("TfSearchInSmeta"), [way](QWidget *window) {
            QTableView *list = listOf(window);
            // "шту" in the default first-letter mode leaves only "Штукатурка стен", Id 2.
            typeText(list, QStringLiteral("шту"));
            switch (way) {
            case Enter:
                QTest::keyClick(list, Qt::Key_Return);
                break;
            case DoubleClick: {
                // The cell is in row 0, column 1. A single click comes before the double click.
                const QPoint cell = list->visualRect(list->model()->index(0, 1)).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
                break;
            }
            case SelectButton:
                window->findChild<QPushButton *>(QStringLiteral("btnSelectButton"))->click();
                break;
            case Esc:
                QTest::keyClick(list, Qt::Key_Escape);
                break;
            case CancelButton:
                window->findChild<QPushButton *>(QStringLiteral("btnCloseButton"))->click();
                break;
            case CloseBox:
                window->close();
                break;
            }
            if (window->isVisible())  // the way out did nothing: end with a result no way gives
                static_cast<QDialog *>(window)->done(99);
        });
        int lineId = 0;
        QCOMPARE(ShowSearchInSmeta(nullptr, w.t.db(), ini, 400, 300, w.smeta, lineId), result);
        // Even the cancelling ways set lineId to 2. Only the result, 1 or 2, tells choosing from
        // cancelling.
        QCOMPARE(lineId, 2);
    }

    // A settings file that cannot take the window's place is said, and the line is still found.
    void lineFoundWhenTheSettingsCannotBeWritten()
    {
        Works w;
        IniFile ini(ProgramFolders::iniFileIn(w.t.programDir()));
        ScriptedMessages messages;
        whenShown(QStringLiteral("TfSearchInSmeta"), [](QWidget *window) {
            QTableView *list = listOf(window);
            typeText(list, QStringLiteral("шту"));
            QTest::keyClick(list, Qt::Key_Return);
        });
        int lineId = 0;
        {
            // The limit holds only inside this block and is lifted before the later checks.
            const FileSizeLimit fullDisk(16);
            QCOMPARE(ShowSearchInSmeta(nullptr, w.t.db(), ini, 400, 300, w.smeta, lineId), 1);
        }
        QCOMPARE(lineId, 2);
        QCOMPARE(messages.shown.size(), 1);
        // The one message must mention the settings file; its text is printed if it does not.
        QVERIFY2(messages.lastText().contains(QStringLiteral("файл настроек")), qPrintable(messages.lastText()));
    }

    void sizeIsKeptBetweenOpenings()
    {
        Works w;
        IniFile ini(ProgramFolders::iniFileIn(w.t.programDir()));
        int lineId = 0;
        whenShown(QStringLiteral("TfSearchInSmeta"), [](QWidget *window) {
            // The size is changed and the window then cancelled, and the placement is still
            // written to the ini file.
            window->resize(520, 330);
            QTest::keyClick(listOf(window), Qt::Key_Escape);
        });
        QCOMPARE(ShowSearchInSmeta(nullptr, w.t.db(), ini, 400, 300, w.smeta, lineId), 2);
        QVERIFY(!ini.readBytes("SearchInSmeta", "Placement").isEmpty());

        QSize size;
        QPoint centre;
        whenShown(QStringLiteral("TfSearchInSmeta"), [&size, &centre](QWidget *window) {
            size = window->size();
            centre = Placement::centreOf(window);
            QTest::keyClick(listOf(window), Qt::Key_Escape);
        });
        // The second opening is centred on the new point (440, 330) while keeping the stored 520 ×
        // 330 size.
        QCOMPARE(ShowSearchInSmeta(nullptr, w.t.db(), ini, 440, 330, w.smeta, lineId), 2);
        QCOMPARE(size, QSize(520, 330));
        // Centred on the new point (give or take the window frame), not at the stored position.
        QVERIFY2((centre - QPoint(440, 330)).manhattanLength() <= 8, "the stored position overrode the centring");
    }

    // Worked examples. Outer coefficient: 150.5 × 1.2 = 180.60, and × 2 = 361.20; a coefficient of
    // 1 shows as an empty cell. Own coefficient: 100 × 1.15 = 115.00, and × 0.125 = 14.375, shown
    // as 14.38. A section line shows only its total, 1000 × 1.1 = 1100.00.
    void shownAmounts_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("kol");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("koef");
        QTest::addColumn<QString>("koefOut");
        QTest::addColumn<QStringList>("shown");  // Кол-во, Стоимость, Коэф, Итого
        QTest::newRow("outer coefficient") << int(LineKind::Work) << QStringLiteral("2") << QStringLiteral("150.5")
                                           << QStringLiteral("1") << QStringLiteral("1.2")
                                           << QStringList({QStringLiteral("2"), QStringLiteral("180.60"), QString(),
                                                           QStringLiteral("361.20")});
        QTest::newRow("own coefficient") << int(LineKind::Work) << QStringLiteral("0.125") << QStringLiteral("100")
                                         << QStringLiteral("1.15") << QStringLiteral("1")
                                         << QStringList({QStringLiteral("0.125"), QStringLiteral("115.00"),
                                                         QStringLiteral("1.15"), QStringLiteral("14.38")});
        QTest::newRow("section") << int(LineKind::Works) << QString() << QStringLiteral("1000") << QStringLiteral("1")
                                 << QStringLiteral("1.1")
                                 << QStringList({QString(), QString(), QString(), QStringLiteral("1100.00")});
    }
    void shownAmounts()
    {
        QFETCH(int, tip);
        QFETCH(QString, kol);
        QFETCH(QString, price);
        QFETCH(QString, koef);
        QFETCH(QString, koefOut);
        QFETCH(QStringList, shown);
        TestDatabase t;
        const int smeta = t.addEstimate(QDate(2009, 3, 1), 1);
        addLine(t.db(), smeta, 2, QStringLiteral("Штукатурка"), tip, kol, price, koef, koefOut);
        // The model is built straight from load's result, without the dialog.
        SearchInSmetaModel model(SearchInSmeta::load(t.db(), smeta));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QStringList headers;
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            headers.append(model.headerData(column, Qt::Horizontal).toString());
        // The columns from Kol to Summa are contiguous, as the header list shows: Кол-во,
        // Стоимость, Коэф, Итого.
        for (int column = LineColumns::Kol; column <= LineColumns::Summa; ++column)
            cells.append(model.index(0, column).data().toString());
        QCOMPARE(headers, QStringList({QStringLiteral("Название"), QStringLiteral("Ед.изм"), QStringLiteral("Кол-во"),
                                       QStringLiteral("Стоимость"), QStringLiteral("Коэф"), QStringLiteral("Итого")}));
        QCOMPARE(model.index(0, LineColumns::EdIzm).data().toString(), QStringLiteral("м2"));
        QCOMPARE(cells, shown);
        // The total cell is right-aligned.
        QVERIFY(model.index(0, LineColumns::Summa).data(Qt::TextAlignmentRole).value<Qt::Alignment>()
                & Qt::AlignRight);
    }
};

QTEST_MAIN(TestSearchInSmeta)
#include "tst_searchinsmeta.moc"
