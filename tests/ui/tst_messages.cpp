/*
 * Drives the program's message dialog, the placement rules for windows, the temporary settings
 * host, the progress window and the about box through keys, clicks and their visible properties.
 * TfMessage takes a Message of kind, position, text and caption, and the tests check, for each
 * kind, which buttons show, which one is the default and what result each key gives; they also
 * check that text is never read as markup. Placement keeps the main window as shared state; each
 * test that sets it with setMainWindow resets it to null before it ends. ShowMess opens a real
 * dialog unless a ScriptedMessages object is alive, in which case that object records the message
 * and answers it. TfTempDialog::EnterCloses and TfSplash's current window are shared too, and each
 * test leaves them off or closed.
 */
#include "common/messages.h"
#include "common/placement.h"
#include "common/tfabout.h"
#include "common/tfmessage.h"
#include "common/tfsplash.h"
#include "common/tftempdialog.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("result");
        // Kind 2 opens with Отмена as the default: Enter at once returns 2, and Left moves to Да.
        QTest::newRow("kind 2 Enter at once: Отмена") << 2 << QList<int>{Qt::Key_Return} << 2;
        QTest::newRow("kind 2 Left then Enter: Да") << 2 << QList<int>{Qt::Key_Left, Qt::Key_Return} << 1;
        QTest::newRow("kind 2 Left Right Enter: Отмена")
            << 2 << QList<int>{Qt::Key_Left, Qt::Key_Right, Qt::Key_Return} << 2;
        // F10 answers Да and Escape answers 2, whichever button has the focus.
        QTest::newRow("kind 2 F10: Да") << 2 << QList<int>{Qt::Key_F10} << 1;
        QTest::newRow("kind 2 Esc") << 2 << QList<int>{Qt::Key_Escape} << 2;
        // Kind 4 is the same question with Да as the default, so Enter at once returns 1.
        QTest::newRow("kind 4 Enter at once: Да") << 4 << QList<int>{Qt::Key_Return} << 1;
        QTest::newRow("kind 4 Right then Enter") << 4 << QList<int>{Qt::Key_Right, Qt::Key_Enter} << 2;
        QTest::newRow("kind 6 Enter") << 6 << QList<int>{Qt::Key_Return} << 1;
        // Kind 1 has a single button: Enter closes with 2, and the arrows have nothing to move to.
        QTest::newRow("kind 1 Enter closes") << 1 << QList<int>{Qt::Key_Return} << 2;
        QTest::newRow("kind 3 Esc") << 3 << QList<int>{Qt::Key_Escape} << 2;
        QTest::newRow("kind 7 F10") << 7 << QList<int>{Qt::Key_F10} << 1;
        QTest::newRow("kind 1 arrows change nothing") << 1 << QList<int>{Qt::Key_Left, Qt::Key_Return} << 2;
    }
    void keys()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, keys);
        QFETCH(int, result);
        // Position 1,0 centres the dialog on the screen, as the placement test shows.
        TfMessage dialog(Message{kind, 1, 0, QStringLiteral("Текст"), QStringLiteral("Заголовок")});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (int key : keys) {
            // The keys act before the buttons see them, whichever has the focus.
            QWidget *target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
            QTest::keyClick(target, static_cast<Qt::Key>(key));
        }
        QVERIFY(!dialog.isVisible());
        // 1 is Да; 2 is Отмена, Escape or the single button.
        QCOMPARE(dialog.result(), result);
    }

    void look_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("yesShown");
        QTest::addColumn<QString>("otherCaption");
        QTest::addColumn<bool>("yesDefault");
        QTest::addColumn<bool>("largeText");
        // Kinds 1, 3 and 7 show ОК only, while kinds 2, 4 and 6 add Да. The default button is
        // bold, and kinds 6 and 7 also make the text bold.
        QTest::newRow("1") << 1 << false << QStringLiteral("ОК") << false << false;
        QTest::newRow("2") << 2 << true << QStringLiteral("Отмена") << false << false;
        QTest::newRow("3") << 3 << false << QStringLiteral("ОК") << false << false;
        QTest::newRow("4") << 4 << true << QStringLiteral("Отмена") << true << false;
        QTest::newRow("6") << 6 << true << QStringLiteral("Отмена") << true << true;
        QTest::newRow("7") << 7 << false << QStringLiteral("ОК") << false << true;
    }
    void look()
    {
        QFETCH(int, kind);
        QFETCH(bool, yesShown);
        QFETCH(QString, otherCaption);
        QFETCH(bool, yesDefault);
        QFETCH(bool, largeText);
        TfMessage dialog(Message{kind, 1, 0, QStringLiteral("Вы действительно хотите удалить смету?"),
                                 QStringLiteral("Удаление")});
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Сообщение"));
        // The size is fixed, whatever the text.
        QCOMPARE(dialog.size(), QSize(360, 174));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblCaption"))->text(), QStringLiteral("Удаление"));
        auto *yes = dialog.findChild<QPushButton *>(QStringLiteral("btnYes"));
        auto *other = dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"));
        QCOMPARE(yes->isVisible(), yesShown);
        QCOMPARE(other->text(), otherCaption);
        // When Да is hidden, the other button moves left from 107 to 24.
        QCOMPARE(other->x(), yesShown ? 107 : 24);
        QCOMPARE(yes->font().bold(), yesShown && yesDefault);
        QCOMPARE(other->font().bold(), yesShown && !yesDefault);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblText"))->font().bold(), largeText);
    }

    // Messages quote text from outside (a file's first line, a name): it is shown as it stands,
    // never read as markup that loads files (here a tall picture) or hides a name in brackets.
    void textIsNeverMarkup()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("tall.png"));
        // The picture is 600 pixels tall: if the label loaded it, the dialog could not keep its
        // 360 by 174.
        QImage image(8, 600, QImage::Format_RGB32);
        image.fill(Qt::black);
        QVERIFY(image.save(picture));
        TfMessage dialog(Message{3, 1, 0, QStringLiteral("Это данные от <img src=\"%1\">.").arg(picture),
                                 QStringLiteral("<b>Ошибка</b>")});
        QCOMPARE(dialog.size(), QSize(360, 174));
        for (const char *name : {"lblText", "lblCaption"}) {
            const QLabel *label = dialog.findChild<QLabel *>(QLatin1String(name));
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        // The caption keeps its angle brackets as characters.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblCaption"))->text(), QStringLiteral("<b>Ошибка</b>"));
    }

    void placement()
    {
        QWidget main;
        main.setGeometry(100, 100, 600, 400);
        main.show();
        Placement::setMainWindow(&main);
        // Any point other than 0,0 and 1,0 becomes the dialog's centre.
        TfMessage centred(Message{1, 500, 400, QString(), QString()});
        centred.show();
        QCOMPARE(Placement::centreOf(&centred), QPoint(500, 400));
        // 0,0 centres the dialog on the main window.
        TfMessage onMain(Message{1, 0, 0, QString(), QString()});
        onMain.show();
        QCOMPARE(Placement::centreOf(&onMain), Placement::centreOf(&main));
        TfMessage onScreen(Message{1, 1, 0, QString(), QString()});
        onScreen.show();
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // 1,0 centres it on the screen's available area, within 2 pixels for rounding.
        QVERIFY((Placement::centreOf(&onScreen) - screenCentre).manhattanLength() <= 2);
        // Reset, since the main window is shared with every later test.
        Placement::setMainWindow(nullptr);
    }

    // A window larger than the screen shows its title bar and top left; one placed near an edge
    // is moved in; a first size is no larger than the screen.
    void windowsStayOnTheScreen()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget large;
        large.resize(area.size() + QSize(300, 200));
        // A window larger than the area, centred by 1,0, is pinned to the area's top left, so its
        // title bar stays reachable.
        Placement::place(&large, 1, 0);
        QCOMPARE(large.pos(), area.topLeft());
        QWidget nearEdge;
        nearEdge.resize(200, 100);
        // Centred 10 pixels from the bottom right corner, the window would stick out, so it is
        // moved wholly inside.
        Placement::place(&nearEdge, area.right() - 10, area.bottom() - 10);
        QVERIFY(area.contains(QRect(nearEdge.pos(), nearEdge.size())));
        QWidget first;
        // A first size larger than the screen is cut below the area's width and height, while a
        // size that fits is kept as asked.
        Placement::resizeWithinScreen(&first, area.size() + QSize(500, 500));
        QVERIFY(first.width() < area.width() && first.height() < area.height());
        Placement::resizeWithinScreen(&first, QSize(300, 200));
        QCOMPARE(first.size(), QSize(300, 200));
    }

    // Just after a dialog of a second window closes, no window is active until the window manager
    // gives the focus back: a message then belongs to that second window, not to the main one.
    void ownerWhileNoWindowIsActive()
    {
        QWidget main;
        new QLineEdit(&main);
        Placement::setMainWindow(&main);
        main.show();
        QWidget catalog;
        new QLineEdit(&catalog);
        catalog.show();
        QApplication::setActiveWindow(&catalog);
        // While a window is active, a message belongs to it.
        QCOMPARE(Placement::activeOwner(), &catalog);
        {
            QDialog dialog(&catalog);
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            // A dialog of the catalog, once active, owns the message itself.
            QCOMPARE(Placement::activeOwner(), &dialog);
        }
        QApplication::setActiveWindow(nullptr);
        // With no active window, the owner stays the window that was active before the dialog, not
        // the main one.
        QCOMPARE(Placement::activeOwner(), &catalog);
        catalog.hide();
        // Once the catalog is hidden, the main window owns the message.
        QCOMPARE(Placement::activeOwner(), &main);
        Placement::setMainWindow(nullptr);
    }

    void realDialogThroughShowMess()
    {
        // No ScriptedMessages exists here, so the real dialog opens; Left then Return picks Да.
        whenShown(QStringLiteral("TfMessage"), [](QWidget *w) { QTest::keyClick(w->focusWidget(), Qt::Key_Left);
                                                                 QTest::keyClick(w->focusWidget(), Qt::Key_Return); });
        QCOMPARE(ShowMess(2, 1, 0, QStringLiteral("Удалить?"), QStringLiteral("Удаление")), 1);
    }

    void scriptedSinkRecordsAndAnswers()
    {
        ScriptedMessages messages;
        // The one scripted answer goes to the first message; the second message, with no answer
        // left, returns 1.
        messages.answers = {2};
        QCOMPARE(ShowMess(2, 0, 0, QStringLiteral("Удалить?"), QStringLiteral("Удаление")), 2);
        QCOMPARE(ShowMess(1, 0, 0, QStringLiteral("Готово"), QStringLiteral("Сообщение")), 1);
        QCOMPARE(messages.shown.size(), 2);
        QCOMPARE(messages.shown.first().kind, 2);
        QCOMPARE(messages.shown.first().caption, QStringLiteral("Удаление"));
    }

    void settingsHostKeys()
    {
        QWidget owner;
        auto *panel = new QWidget(&owner);
        // The panel is 300 by 120, hidden and owned by another widget before the host takes it.
        panel->resize(300, 120);
        panel->hide();
        auto *layout = new QVBoxLayout(panel);
        auto *first = new QLineEdit(panel);
        auto *second = new QCheckBox(QStringLiteral("Второй"), panel);
        layout->addWidget(first);
        layout->addWidget(second);

        TfTempDialog host;
        // The host takes the title and is sized to the panel plus the 40 passed: 120 + 40 = 160
        // high, 300 wide.
        host.showWith(panel, QStringLiteral("Настройка"), QPoint(400, 300), 40);
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QCOMPARE(host.windowTitle(), QStringLiteral("Настройка"));
        QCOMPARE(host.size(), QSize(300, 160));
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);  // EnterCloses off: the focus moves on
        QVERIFY(host.isVisible());
        QCOMPARE(host.focusWidget(), second);
        QTest::keyClick(second, Qt::Key_Escape);
        // Escape closes the host whether or not Enter closes it.
        QVERIFY(!host.isVisible());
        // The panel is back with its owner, hidden, with its size.
        QCOMPARE(panel->parentWidget(), &owner);
        QVERIFY(panel->isHidden());
        QCOMPARE(panel->size(), QSize(300, 120));

        // EnterCloses is a shared static flag; it is cleared at the end so that later tests see it
        // off.
        TfTempDialog::EnterCloses = true;
        host.showWith(panel, QStringLiteral("Скидка"), QPoint(400, 300));
        QVERIFY(QTest::qWaitForWindowActive(&host));
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        QVERIFY(!host.isVisible());
        TfTempDialog::EnterCloses = false;
    }

    void progressWindow()
    {
        // open shows the window at once and makes it the current one.
        TfSplash *splash = TfSplash::open(QStringLiteral("Импорт"), QStringLiteral("Загрузка данных"));
        QVERIFY(splash->isVisible());
        QCOMPARE(splash->windowTitle(), QStringLiteral("Сообщение"));
        TfSplash::progress(QStringLiteral("Загружено 5 из 10"));
        QCOMPARE(splash->progressLine(), QStringLiteral("Загружено 5 из 10"));
        QCOMPARE(TfSplash::open(QStringLiteral("Импорт"), QStringLiteral("Ещё")), splash);  // reused while open
        TfSplash::closeCurrent();
        // After closeCurrent there is no current window, so the next open builds a new one with
        // its own heading.
        QVERIFY(!TfSplash::current());
        TfSplash *again = TfSplash::open(QStringLiteral("Снова"), QString());
        QCOMPARE(again->heading(), QStringLiteral("Снова"));
        // An empty second argument leaves the progress line empty.
        QCOMPARE(again->progressLine(), QString());
        TfSplash::closeCurrent();
    }

    void aboutWindow()
    {
        TfAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Корвена 2009"));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblBuild"))->text(), QStringLiteral("build 2"));
        about.show();
        // The close button hides the window.
        QTest::mouseClick(about.findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
        QVERIFY(!about.isVisible());
    }
};

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
