/*
 * Drives the estimate editor window and the journal window through keys, actions and the dialogs
 * they open, then checks the lines, amounts, captions and stored settings that result. Each test
 * builds an Editor, which creates a test database with one estimate and its root line, then opens
 * the editor on it. Dialogs are modal, so each answer is queued with whenShown before the key or
 * action that opens the dialog, and it runs when that dialog appears. Amounts are checked both in
 * the model and as the text the window shows, and some tests reopen the window or the journal to
 * check what was stored.
 */
#include "common/moneyedit.h"
#include "estimate/estimatecommands.h"
#include "estimate/newestimate.h"
#include "estimate/estimatemodel.h"
#include "estimate/linecolumns.h"
#include "estimate/tfeditsmeta.h"
#include "journal/journalmodel.h"
#include "journal/tfmain.h"
#include "settings/appcontext.h"
#include "settings/inifile.h"
#include "settings/programfolders.h"
#include "settings/settingkeys.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QSplitter>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeView>

namespace {

// Turns a literal into Money by dereferencing the parse result, so it is only for literals that
// parse; the test data uses a dot as the decimal sign.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Looks an action up by object name. A missing name stops the whole run with qFatal, so no test
// goes on to call through a null pointer.
QAction *act(QWidget &w, const char *name)
{
    // findChild searches recursively, so actions owned by child widgets of the window are found as
    // well.
    QAction *action = w.findChild<QAction *>(QLatin1String(name));
    if (!action)
        qFatal("no action %s", name);
    return action;
}

// Fills the section dialog when it appears: a name and what the section holds (1 works, 2 sections).
void answerSectionDialog(const QString &name, int content)
{
    // The callback is registered here and runs later, when a widget of that class is shown.
    // Callers must call this before the key that opens the dialog.
    whenShown(QStringLiteral("TfEditRasdel"), [name, content](QWidget *dialog) {
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("edName"));
        // Typed keys go to the widget that has focus, so the name box gets focus before typing.
        box->setFocus();
        typeText(box, name);
        dialog->findChild<QComboBox *>(QStringLiteral("cbContent"))->setCurrentIndex(content);
        // F10 saves and closes the dialog. The combo index is set directly rather than typed.
        QTest::keyClick(box, Qt::Key_F10);
    });
}

void answerWorkDialog(const QString &name, const QString &unit, const QString &kol, const QString &price)
{
    // Captures by value because the lambda runs after this function has returned.
    whenShown(QStringLiteral("TfEditWork"), [=](QWidget *dialog) {
        const auto fill = [dialog](const char *field, const QString &text) {
            auto *box = dialog->findChild<QLineEdit *>(QLatin1String(field));
            box->setFocus();
            // The boxes can open with values already in them, so each one is cleared before typing
            // to replace its text rather than add to it.
            box->clear();
            typeText(box, text);
        };
        fill("edName", name);
        fill("edEdIzm", unit);
        fill("edKol", kol);
        fill("edPrice", price);
        // F10 is sent to whatever has focus after the last fill, which is the price box.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_F10);
    });
}

void answerKoefDialog(const QString &name, const QString &value)
{
    // Fills the name and the value of the coefficient dialog. The value is typed as written, so a
    // comma such as "1,2" checks that the box accepts it as the decimal sign.
    whenShown(QStringLiteral("TfEdKoef"), [=](QWidget *dialog) {
        auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("edName"));
        nameBox->setFocus();
        typeText(nameBox, name);
        auto *valueBox = dialog->findChild<QLineEdit *>(QStringLiteral("edKoef"));
        valueBox->setFocus();
        typeText(valueBox, value);
        QTest::keyClick(valueBox, Qt::Key_Return);  // Enter in the value saves
    });
}

// A key for a window's commands: the window must be active, also after a modal dialog closed.
void press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // After a modal dialog closes, focus can stay elsewhere. The window's shortcuts only fire
    // while it is active, so the helper waits for activation and only warns if it fails. The key
    // is sent anyway, and the test's own checks then fail.
    target->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(target->window()))
        qWarning("the window did not become active");
    QTest::keyClick(target, key, modifiers);
}

// Test fixture: the database, the application context on it, one estimate and the editor window.
// The fields are destroyed in reverse order, so the window goes first, then the context, and the
// database last.
struct Editor
{
    // Declared first so it is built before everything that uses it and destroyed after all of
    // them.
    TestDatabase t;
    std::unique_ptr<AppContext> context;
    int smetaId;
    std::unique_ptr<TfEditSmeta> window;

    // The default customer is what the title in the worked example shows. An empty string tests a
    // title without a customer.
    explicit Editor(const QString &customer = QStringLiteral("Заказчик"))
    {
        // The estimate is dated 5 March 2009 and numbered 12. The title "#12 от 05.03.09" and the
        // report header "# 12 / 05.03.2009" are built from these values.
        smetaId = t.addEstimate(QDate(2009, 3, 5), 12, customer);
        context = t.context();
        // Creates the root line. Tests then treat id 1 as the root and the parent for new
        // top-level sections.
        NewEstimate::insertRoot(context->db(), smetaId);
        // An empty Options opens the window on the estimate with no line to locate.
        open({});
    }
    // Replacing the unique_ptr destroys any window that is still held, so a test can reopen the
    // editor after close() to check what was stored.
    void open(TfEditSmeta::Options options)
    {
        // The estimate id always comes from the fixture, whatever the caller put in options.
        options.smetaId = smetaId;
        window = std::make_unique<TfEditSmeta>(*context, options);
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the editor did not become active");
    }
    // Dereferences the model item, so the id must still exist. Tests that delete a line check
    // item() directly instead.
    const ContentLine &line(int id) { return *window->commands().model().item(id); }
};

} // namespace

// Each private slot is one test case. Slots ending in _data supply rows for the slot of the same
// name.
class TestTfEditSmeta : public QObject
{
    Q_OBJECT

private slots:
    // Works through one estimate end to end. A section with coefficient 1.2 holds a work of 2 ×
    // 150.5. The price with the coefficient is 150.5 × 1.2 = 180.60, the sum is 2 × 180.60 =
    // 361.20, and a 10% discount gives 361.20 × 0.9 = 325.08.
    void workedExampleThroughTheWindow()
    {
        Editor e;
        TfEditSmeta &w = *e.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Заказчик / #12 от 05.03.09"));
        QCOMPARE(w.totalText(), QStringLiteral("0.00 р."));
        // A new estimate opens with the cursor on the root line, id 1.
        QCOMPARE(w.currentLineId(), 1);

        // Content index 1 makes a section that holds works, which the LineKind::Works check below
        // confirms.
        answerSectionDialog(QStringLiteral("Стены"), 1);
        // Insert on the root opens the section dialog, and the cursor then moves to the new
        // section.
        press(w.contentPane(), Qt::Key_Insert);
        const int section = w.currentLineId();
        QCOMPARE(e.line(section).tip, LineKind::Works);

        answerKoefDialog(QStringLiteral("Высота"), QStringLiteral("1,2"));
        // Alt+K adds a coefficient to the current line without opening the list window. Only the
        // line's koef field is checked.
        press(w.contentPane(), Qt::Key_K, Qt::AltModifier);
        QCOMPARE(e.line(section).koef, m("1.2"));

        answerWorkDialog(QStringLiteral("Штукатурка"), QStringLiteral("м2"), QStringLiteral("2"), QStringLiteral("150,5"));
        // Insert on a works section opens the work dialog, and the new work becomes the current
        // line under the section.
        press(w.contentPane(), Qt::Key_Insert);
        const int work = w.currentLineId();
        QCOMPARE(e.line(work).parentD, section);
        // Reads the columns through the view's own model, which is what the user sees, at the row
        // of the current index.
        const QAbstractItemModel *model = w.contentPane()->model();
        const QModelIndex index = w.contentPane()->currentIndex();
        QCOMPARE(model->index(index.row(), LineColumns::PriceK, index.parent()).data().toString(),
                 QStringLiteral("180.60"));
        QCOMPARE(model->index(index.row(), LineColumns::Summa, index.parent()).data().toString(),
                 QStringLiteral("361.20"));
        QCOMPARE(w.totalText(), QStringLiteral("361.20 р."));

        // The discount editor is shown inside a host dialog titled "Скидка". Its percent box is
        // cleared, then typed into.
        whenShown(QStringLiteral("TfTempDialog"), [](QWidget *host) {
            QCOMPARE(host->windowTitle(), QStringLiteral("Скидка"));
            auto *box = child<MoneyEdit>(host, "edPercent");
            box->clear();
            typeText(box, QStringLiteral("10"));
            QTest::keyClick(box, Qt::Key_Return);  // Enter closes the host
        });
        // The action is triggered directly rather than by key, so press() and window activation
        // are not needed.
        act(w, "bSkidka")->trigger();
        QCOMPARE(w.totalText(), QStringLiteral("325.08 р."));
        // The action's text shows the percent that was just applied.
        QCOMPARE(act(w, "bSkidka")->text(), QStringLiteral("Скидка: 10%"));

        // The journal shows the same total once the editor closes.
        w.close();
        // A new journal on the same context reads the stored total, which shows that the editor
        // wrote it.
        TfMain journal(*e.context);
        journal.show();
        QCOMPARE(journal.list()->model()->index(0, JournalModel::ColSumSmeta).data().toString(),
                 QStringLiteral("325.08"));
    }

    // Checks which actions are enabled for the root, a section and a work, then how the section
    // pane changes which pane the commands act on.
    void enablingFollowsTheCurrentLine()
    {
        Editor e;
        TfEditSmeta &w = *e.window;
        EstimateCommands &c = w.commands();
        // Builds root, then group, then section, then work. The group holds sections; the section
        // holds works.
        const int group = c.addSection(1, QStringLiteral("Дом"), LineKind::Sections);
        const int section = c.addSection(group, QStringLiteral("Стены"), LineKind::Works);
        const int work = c.addWork(section, {QStringLiteral("Кладка"), QString(), m("1"), m("10")});
        const auto enabled = [&w](const char *name) { return act(w, name)->isEnabled(); };

        w.setCurrentLineId(1);
        // On the root only Insert is enabled: it cannot be edited, deleted, copied or moved.
        QVERIFY(enabled("btnInsert") && !enabled("btnEdit") && !enabled("btnDelete"));
        QVERIFY(!enabled("bCopy") && !enabled("bCut") && !enabled("bPaste") && !enabled("btnMoveUp"));
        // A section can be edited, deleted and moved, but not copied; paste is still off because
        // nothing has been copied.
        w.setCurrentLineId(section);
        QVERIFY(enabled("btnEdit") && enabled("btnDelete") && enabled("btnMoveDown"));
        QVERIFY(!enabled("bCopy") && !enabled("bPaste"));
        w.setCurrentLineId(work);
        QVERIFY(enabled("bCopy") && enabled("bCut") && !enabled("bPaste"));
        // Ctrl+D on the work copies it, after which Paste is enabled.
        press(w.contentPane(), Qt::Key_D, Qt::ControlModifier);
        QVERIFY(enabled("bPaste"));
        QVERIFY(enabled("bCopyPriceFrom"));

        // The section pane: closed at first; Tab only goes there while it is open.
        QVERIFY(!w.sectionPaneOpen());
        QVERIFY(!enabled("btnTab"));
        w.setSectionPaneOpen(true);
        QVERIFY(enabled("btnTab"));
        // Opening the pane sets its current entry to the section that holds the current work line.
        QCOMPARE(w.currentSectionId(), section);
        press(w.contentPane(), Qt::Key_Tab);
        QVERIFY(w.sectionPane()->hasFocus());
        QCOMPARE(act(w, "btnTab")->text(), QStringLiteral("Перейти в содержание сметы"));
        // Selecting the root in the section pane disables Edit there, as in the content pane.
        w.sectionPane()->setCurrentIndex(w.sectionPane()->model()->index(0, 0));  // the root
        QVERIFY(!enabled("btnEdit") && enabled("btnInsert"));
        QVERIFY(enabled("bPaste"));  // the content pane's commands stay as they were
        // Tab back leaves the content pane's cursor where it was.
        press(w.sectionPane(), Qt::Key_Tab);
        QVERIFY(w.contentPane()->hasFocus());
        // The cursor stays on the work, even though the section pane was moved to the root.
        QCOMPARE(w.currentLineId(), work);
        // Enter in the section pane: the same line in the content pane.
        press(w.contentPane(), Qt::Key_Tab);
        w.sectionPane()->setCurrentIndex(w.sectionPane()->model()->index(0, 0));
        // Enter in the section pane puts the content pane on the chosen line (the root, id 1) and
        // gives it focus. The Tab action's text goes back to naming the section tree.
        press(w.sectionPane(), Qt::Key_Return);
        QVERIFY(w.contentPane()->hasFocus());
        QCOMPARE(w.currentLineId(), 1);
        QCOMPARE(act(w, "btnTab")->text(), QStringLiteral("Перейти в Древо разделов"));
        // Closing the pane while it has the focus hands the commands back to the content pane.
        press(w.contentPane(), Qt::Key_Tab);
        // Closing the pane while it has focus hands the commands back to the content pane; the
        // check below shows the Tab text is reset and Tab is disabled again.
        w.setSectionPaneOpen(false);
        QVERIFY(!enabled("btnTab"));
        QCOMPARE(act(w, "btnTab")->text(), QStringLiteral("Перейти в Древо разделов"));
    }

    // Ctrl+Up in the section pane moves section b above a under the root. Both panes stay on b
    // afterwards.
    void movesInTheSectionPane()
    {
        Editor e;
        TfEditSmeta &w = *e.window;
        // Sections are appended in order, so the root's children start as a, then b.
        const int a = w.commands().addSection(1, QStringLiteral("А"), LineKind::Works);
        const int b = w.commands().addSection(1, QStringLiteral("Б"), LineKind::Works);
        w.setSectionPaneOpen(true);
        w.setCurrentLineId(b);
        press(w.contentPane(), Qt::Key_Tab);
        QCOMPARE(w.currentSectionId(), b);
        press(w.sectionPane(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(w.commands().model().childrenOf(1), QList<int>({b, a}));
        QCOMPARE(w.currentLineId(), b);
        QCOMPARE(w.currentSectionId(), b);
    }

    // Ctrl+Delete asks with the line's name. The first press gets the scripted answer 2 and the
    // section survives. The second press removes it and puts the cursor back on the root.
    void deleteAsksWithTheName()
    {
        Editor e;
        TfEditSmeta &w = *e.window;
        const int section = w.commands().addSection(1, QStringLiteral("Стены"), LineKind::Works);
        w.setCurrentLineId(section);
        ScriptedMessages messages;
        messages.answers = {2};
        press(w.contentPane(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(messages.lastText(), QStringLiteral("Удалить \"Стены\"?"));
        QCOMPARE(messages.shown.last().caption, QStringLiteral("Удаление"));
        QCOMPARE(messages.shown.last().kind, 2);
        QVERIFY(w.commands().model().item(section));
        press(w.contentPane(), Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(!w.commands().model().item(section));
        QCOMPARE(w.currentLineId(), 1);
    }

    // Ctrl+Up moves b above a, and Ctrl+Down moves it back. The cursor follows the moved line.
    void movesFromTheKeyboard()
    {
        Editor e;
        TfEditSmeta &w = *e.window;
        const int a = w.commands().addSection(1, QStringLiteral("А"), LineKind::Works);
        const int b = w.commands().addSection(1, QStringLiteral("Б"), LineKind::Works);
        w.setCurrentLineId(b);
        press(w.contentPane(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(w.commands().model().childrenOf(1), QList<int>({b, a}));
        QCOMPARE(w.currentLineId(), b);
        press(w.contentPane(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(w.commands().model().childrenOf(1), QList<int>({a, b}));
    }

    // Shift+Left on a work collapses its section and moves the cursor there. On a group it
    // collapses the group and everything below it. Shift+Right expands only one level, so the
    // section stays collapsed.
    void collapseAndExpandBranches()
    {
        Editor e;
        TfEditSmeta &w = *e.window;
        const int group = w.commands().addSection(1, QStringLiteral("Дом"), LineKind::Sections);
        const int section = w.commands().addSection(group, QStringLiteral("Стены"), LineKind::Works);
        const int work = w.commands().addWork(section, {QStringLiteral("Кладка"), QString(), m("1"), m("10")});
        // Starts with every branch open so each collapse can be seen.
        w.contentPane()->expandAll();
        const auto expanded = [&w](int id) {
            // Maps a line id to its index in the tree model to ask the view whether that branch is
            // expanded. The cast assumes the commands work on an EstimateModel.
            return w.contentPane()->isExpanded(static_cast<const EstimateModel &>(w.commands().model()).indexOf(id));
        };
        w.setCurrentLineId(work);
        press(w.contentPane(), Qt::Key_Left, Qt::ShiftModifier);  // a work: its section collapses
        QVERIFY(!expanded(section));
        QVERIFY(expanded(group));
        QCOMPARE(w.currentLineId(), section);
        w.setCurrentLineId(group);
        press(w.contentPane(), Qt::Key_Left, Qt::ShiftModifier);  // the node and everything below it
        QVERIFY(!expanded(group) && !expanded(section));
        press(w.contentPane(), Qt::Key_Right, Qt::ShiftModifier);  // one level only
        QVERIFY(expanded(group) && !expanded(section));
    }

    // Ctrl+K opens the coefficient list of the current section. Insert there adds coefficient
    // 1.15, so 2 × 100 × 1.15 = 230.00. Deleting the only coefficient sets the line back to 1 and
    // the total back to 200.00.
    void coefficientListWindow()
    {
        Editor e;
        TfEditSmeta &w = *e.window;
        const int section = w.commands().addSection(1, QStringLiteral("Стены"), LineKind::Works);
        w.commands().addWork(section, {QStringLiteral("Кладка"), QString(), m("2"), m("100")});
        w.setCurrentLineId(section);
        answerKoefDialog(QStringLiteral("Зима"), QStringLiteral("1.15"));
        whenShown(QStringLiteral("TfKoef"), [&w](QWidget *list) {
            QCOMPARE(list->windowTitle(), QStringLiteral("Коэффициенты / Стены"));
            // The tester checks the list model's contract while rows are added. It reports
            // failures as QtTest failures for as long as the lambda runs.
            QAbstractItemModelTester tester(list->findChild<QTableView *>(QStringLiteral("grList"))->model(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
            QTest::keyClick(list->findChild<QTableView *>(QStringLiteral("grList")), Qt::Key_Insert);
            auto *view = list->findChild<QTableView *>(QStringLiteral("grList"));
            QCOMPARE(view->model()->rowCount(), 1);
            QCOMPARE(view->model()->index(0, 1).data().toString(), QStringLiteral("1.15"));
            // The total bar follows the tree while the list is still open.
            QCOMPARE(w.totalText(), QStringLiteral("230.00 р."));
            QTest::keyClick(view, Qt::Key_Escape);
        });
        press(w.contentPane(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(e.line(section).koef, m("1.15"));
        QCOMPARE(w.totalText(), QStringLiteral("230.00 р."));

        // Deleting the last coefficient puts the line's coefficient back to 1.
        ScriptedMessages messages;
        whenShown(QStringLiteral("TfKoef"), [](QWidget *list) {
            auto *view = list->findChild<QTableView *>(QStringLiteral("grList"));
            QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(view->model()->rowCount(), 0);
            // With no rows left, Delete in the list is disabled.
            QVERIFY(!list->findChild<QAction *>(QStringLiteral("btnDelete"))->isEnabled());
            QTest::keyClick(view, Qt::Key_Escape);
        });
        press(w.contentPane(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(messages.lastText(), QStringLiteral("Удалить коэффициент?"));
        QCOMPARE(e.line(section).koef, m("1"));
        QCOMPARE(w.totalText(), QStringLiteral("200.00 р."));
    }

    // Each row gives what is typed as name and value, the scripted answer (0 means none is
    // queued), the expected message, and whether a coefficient is saved. Empty fields and the
    // values 1 and 0 are refused. A value of 2 asks first, with answer 1 saving and 2 declining.
    // 1.99 and a negative value are saved without asking.
    void coefficientChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("saved");
        QTest::newRow("no name") << QString() << QStringLiteral("1.1") << 0
                                 << QStringLiteral("Не введено Название коэффициента.") << false;
        QTest::newRow("no value") << QStringLiteral("К") << QString() << 0 << QStringLiteral("Не введено Значение.")
                                  << false;
        QTest::newRow("one") << QStringLiteral("К") << QStringLiteral("1") << 0
                             << QStringLiteral("Значение не должно быть равно 1 или 0.") << false;
        QTest::newRow("zero") << QStringLiteral("К") << QStringLiteral("0,000") << 0
                              << QStringLiteral("Значение не должно быть равно 1 или 0.") << false;
        const QString tooLarge = QStringLiteral("Введенный коэффициент слишком большой. Стоимость будет увеличена в 2 "
                                                "раза. Ввести коэффициент?");
        QTest::newRow("two asks, declined") << QStringLiteral("К") << QStringLiteral("2") << 2 << tooLarge << false;
        QTest::newRow("two asks, accepted") << QStringLiteral("К") << QStringLiteral("2") << 1 << tooLarge << true;
        QTest::newRow("1.99 silently") << QStringLiteral("К") << QStringLiteral("1,99") << 0 << QString() << true;
        QTest::newRow("negative") << QStringLiteral("К") << QStringLiteral("-0.5") << 0 << QString() << true;
    }
    void coefficientChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(bool, saved);
        Editor e;
        TfEditSmeta &w = *e.window;
        const int section = w.commands().addSection(1, QStringLiteral("Стены"), LineKind::Works);
        w.setCurrentLineId(section);
        ScriptedMessages messages;
        // Answers are queued only for the rows that expect a question.
        if (answer)
            messages.answers = {answer};
        whenShown(QStringLiteral("TfEdKoef"), [=](QWidget *dialog) {
            auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("edName"));
            typeText(nameBox, name);
            auto *valueBox = dialog->findChild<QLineEdit *>(QStringLiteral("edKoef"));
            typeText(valueBox, value);
            QTest::keyClick(valueBox, Qt::Key_F10);
            // When saving is refused the dialog stays open, so Escape closes it and coefficients()
            // can return to the test.
            if (dialog->isVisible())
                QTest::keyClick(valueBox, Qt::Key_Escape);
        });
        // Opens the coefficient dialog for the current line directly. The meaning of the argument
        // 2 is not shown here.
        w.coefficients(2);
        QCOMPARE(messages.lastText(), message);
        // Whether a coefficient is saved is read from the commands for the section, not from the
        // dialog.
        QCOMPARE(!w.commands().coefficients(section).isEmpty(), saved);
        if (answer)
            QCOMPARE(messages.shown.last().caption, QStringLiteral("Коэффициент = 2"));
    }

    // The four printouts: the whole estimate and the current section, from either pane.
    void printouts()
    {
        // The estimate has walls with brick 2 × 150.5 at coefficient 1.1 = 331.10, and floors with
        // a screed of 10 × 45 = 450. The full estimate totals 781.10.
        Editor e;
        TfEditSmeta &w = *e.window;
        EstimateCommands &c = w.commands();
        const int walls = c.addSection(1, QStringLiteral("Стены"), LineKind::Works);
        const int brick = c.addWork(walls, {QStringLiteral("Кладка"), QStringLiteral("м3"), m("2"), m("150.5")});
        const int floors = c.addSection(1, QStringLiteral("Полы"), LineKind::Works);
        c.addWork(floors, {QStringLiteral("Стяжка"), QStringLiteral("м2"), m("10"), m("45")});
        c.addCoefficient(KoefRow{0, e.smetaId, brick, QStringLiteral("Зима"), m("1.1")});
        QString text;
        // Registers a reader that puts the report text into text when the report window appears.
        // It is set again before each print.
        readReportWhenShown(text);
        act(w, "bPrintSmeta")->trigger();
        QVERIFY(text.contains(u"Смета  # 12 / 05.03.2009"));
        QVERIFY(text.contains(u"Кладка") && text.contains(u"Стяжка") && text.contains(u"781.10"));

        readReportWhenShown(text);
        act(w, "bPrintRaschet")->trigger();
        // The calculation printout lists the coefficient by name after a multiplication sign.
        QVERIFY(text.startsWith(u"Расчет стоимости") && text.contains(u"× Зима"));

        // From a work line of the content pane: its section.
        w.setCurrentLineId(brick);
        // The section printouts take their section from the pane that has focus, so focus is set
        // on the content pane here.
        w.contentPane()->setFocus();
        readReportWhenShown(text);
        act(w, "bSmetaRasdel")->trigger();
        QVERIFY(text.contains(u"Кладка") && !text.contains(u"Стяжка"));

        // From the section pane: its section, which then is the content pane's current line.
        w.setSectionPaneOpen(true);
        press(w.contentPane(), Qt::Key_Tab);
        QVERIFY(w.sectionPane()->hasFocus());
        // Row 1 under the section pane's root is the second section, floors.
        w.sectionPane()->setCurrentIndex(w.sectionPane()->model()->index(1, 0, w.sectionPane()->model()->index(0, 0)));
        readReportWhenShown(text);
        act(w, "bRaschetRasdel")->trigger();
        QVERIFY(text.contains(u"Стяжка") && !text.contains(u"Кладка"));
        // Printing from the section pane makes that section the content pane's current line and
        // gives the content pane focus.
        QCOMPARE(w.currentLineId(), floors);
        QCOMPARE(w.focusWidget(), w.contentPane());
    }

    // A coefficient that fails for another reason than rounding shows that reason alone.
    void failedCoefficientShowsOnlyItsReason()
    {
        // The section row is deleted straight from the database, so the editor's model still shows
        // a line that no longer exists in the table.
        Editor e;
        TfEditSmeta &w = *e.window;
        const int section = w.commands().addSection(1, QStringLiteral("Стены"), LineKind::Works);
        w.setCurrentLineId(section);
        // Another workstation deletes the section while the dialog is open.
        e.t.db().exec(QStringLiteral("delete from BContent where IdSmeta = ? and Id = ?"), {e.smetaId, section});
        ScriptedMessages messages;
        whenShown(QStringLiteral("TfEdKoef"), [](QWidget *dialog) {
            typeText(child<QLineEdit>(dialog, "edName"), QStringLiteral("Высота"));
            auto *valueBox = child<QLineEdit>(dialog, "edKoef");
            typeText(valueBox, QStringLiteral("1,2"));
            QTest::keyClick(valueBox, Qt::Key_F10);
            if (dialog->isVisible())
                QTest::keyClick(valueBox, Qt::Key_Escape);
        });
        w.coefficients(2);
        // Only one message is shown, and it points to F5. No row reaches the coefficient table.
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY2(messages.lastText().contains(u"F5"), qPrintable(messages.lastText()));
        QCOMPARE(e.t.db().scalar(QStringLiteral("select count(*) from BKoef")).toInt(), 0);
    }

    // A header without a currency: the command reads "Валюта: " and leaving its dialog writes nothing.
    void headerWithoutCurrency_data()
    {
        // A null int and 0 are both headers without a currency. The test checks that leaving the
        // dialog keeps each as it was.
        QTest::addColumn<QVariant>("valuta");
        QTest::newRow("empty") << QVariant(QMetaType::fromType<int>());
        QTest::newRow("zero") << QVariant(0);
    }
    void headerWithoutCurrency()
    {
        QFETCH(QVariant, valuta);
        Editor e;
        // The header is changed in the database, then the editor is reopened so it reads the
        // changed header.
        e.t.db().exec(QStringLiteral("update BSmeta set Valuta = ? where Id = ?"), {valuta, e.smetaId});
        e.open({});
        TfEditSmeta &w = *e.window;
        QCOMPARE(act(w, "bValuta")->text(), QStringLiteral("Валюта: "));
        // With no currency, the total has no suffix after the amount.
        QCOMPARE(w.totalText(), QStringLiteral("0.00"));
        whenShown(QStringLiteral("TfTempDialog"), [](QWidget *host) {
            // No currency is selected in the dialog, and Escape closes it without writing.
            QCOMPARE(child<QComboBox>(host, "cbValuta")->currentIndex(), -1);
            QTest::keyClick(child<QComboBox>(host, "cbValuta"), Qt::Key_Escape);
        });
        act(w, "bValuta")->trigger();
        const QVariant stored = e.t.db().scalar(QStringLiteral("select Valuta from BSmeta where Id = ?"), {e.smetaId});
        // The stored value keeps its nullness: null stays null and 0 stays 0.
        QCOMPARE(stored.isNull(), valuta.isNull());
        QCOMPARE(stored.toInt(), 0);
        QCOMPARE(act(w, "bValuta")->text(), QStringLiteral("Валюта: "));
    }

    // The section pane opens at the width it had when the window was last closed.
    void sectionPaneWidthIsRestored()
    {
        Editor e;
        {
            IniFile ini(ProgramFolders::iniFileIn(e.t.programDir()));
            ini.write(Settings::EditRasdelWidth, 260);
            ini.write(Settings::OpenSplitter, true);
        }
        e.open({});
        auto *splitter = child<QSplitter>(e.window.get(), "splRasdel");
        // The splitter's first section is the section pane, opened at the stored width of 260.
        QCOMPARE(splitter->sizes().value(0), 260);
        e.window->close();
        IniFile ini(ProgramFolders::iniFileIn(e.t.programDir()));
        // Closing the window writes the width back unchanged.
        QCOMPARE(ini.read(Settings::EditRasdelWidth), 260);
        // Closed at the start, the pane keeps the stored width for when it is opened.
        ini.write(Settings::OpenSplitter, false);
        e.open({});
        e.window->setSectionPaneOpen(true);
        QCOMPARE(child<QSplitter>(e.window.get(), "splRasdel")->sizes().value(0), 260);
    }

    // With the section pane closed the amounts column reaches the window's edge. That width is the
    // window's, not the column's: stored, it would push the amounts out of sight once the pane is
    // open.
    void amountsStayInViewWhenTheSectionPaneOpens()
    {
        Editor e;
        // With the pane closed, the amounts column is stretched to the window's edge, past 300
        // pixels. QTRY_VERIFY waits for the layout to settle.
        e.window->resize(1100, 600);
        QTRY_VERIFY(child<QTreeView>(e.window.get(), "grList")->header()->sectionSize(LineColumns::Summa) > 300);
        // Closing stores column widths, which the reopened window reads.
        e.window->close();
        e.open({});
        e.window->resize(1100, 600);
        e.window->setSectionPaneOpen(true);
        const QTreeView *list = child<QTreeView>(e.window.get(), "grList");
        const QHeaderView *header = list->header();
        // The amounts column's right edge must fit in the view's visible area once the pane takes
        // part of the width.
        QTRY_VERIFY(header->sectionViewportPosition(LineColumns::Summa) + header->sectionSize(LineColumns::Summa)
                    <= list->viewport()->width());
    }

    // The values have more decimal places than the boxes show. The price 12.3456 is shown as
    // 12.35, and the coefficient 1.1575 as 1.158. Saving without changing a box keeps the full
    // stored values.
    void untouchedValuesKeepTheirPlaces()
    {
        Editor e;
        TfEditSmeta &w = *e.window;
        EstimateCommands &c = w.commands();
        const int section = c.addSection(1, QStringLiteral("Стены"), LineKind::Works);
        const int work = c.addWork(section, {QStringLiteral("Кладка"), QString(), m("2.5005"), m("12.3456")});
        QVERIFY(c.addCoefficient(KoefRow{0, e.smetaId, work, QStringLiteral("Точный"), m("1.1575")}));
        w.setCurrentLineId(work);
        // The boxes show the values in their formats; saving without a change keeps them whole.
        whenShown(QStringLiteral("TfEditWork"), [](QWidget *dialog) {
            QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edPrice"))->text(), QStringLiteral("12.35"));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_F10);
        });
        // F9 opens the work dialog for the current line; the dialog is answered with F10 at once.
        press(w.contentPane(), Qt::Key_F9);
        QCOMPARE(e.line(work).price, std::optional<Money>(m("12.3456")));
        QCOMPARE(e.line(work).kol, std::optional<Money>(m("2.5005")));
        whenShown(QStringLiteral("TfEdKoef"), [](QWidget *dialog) {
            QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edKoef"))->text(), QStringLiteral("1.158"));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_F10);
        });
        // In the list, F9 edits the current coefficient, which opens the dialog answered above,
        // and Escape then closes the list.
        whenShown(QStringLiteral("TfKoef"), [](QWidget *list) {
            auto *view = list->findChild<QTableView *>(QStringLiteral("grList"));
            QTest::keyClick(view, Qt::Key_F9);
            QTest::keyClick(view, Qt::Key_Escape);
        });
        press(w.contentPane(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(c.coefficients(work).first().koef, m("1.1575"));
        QCOMPARE(e.line(work).koef, m("1.1575"));
    }

    // Choosing index 3 of the six currencies changes the total's suffix and the action's text. The
    // value 4 is stored in the estimate, in the run settings and in the ini file as the default
    // for new estimates.
    void currencyChangesSuffixAndDefault()
    {
        Editor e;
        TfEditSmeta &w = *e.window;
        whenShown(QStringLiteral("TfTempDialog"), [](QWidget *host) {
            QCOMPARE(host->windowTitle(), QStringLiteral("Валюта"));
            auto *list = host->findChild<QComboBox *>(QStringLiteral("cbValuta"));
            QCOMPARE(list->count(), 6);
            list->setCurrentIndex(3);
            QTest::keyClick(list, Qt::Key_Return);
        });
        act(w, "bValuta")->trigger();
        QCOMPARE(w.totalText(), QStringLiteral("0.00 евро"));
        QCOMPARE(act(w, "bValuta")->text(), QStringLiteral("Валюта: Евро"));
        QCOMPARE(e.context->run().valutaDefault, 4);
        IniFile ini(ProgramFolders::iniFileIn(e.t.programDir()));
        QCOMPARE(ini.read(Settings::ValutaDefault), 4);
        QCOMPARE(e.t.db().scalar(QStringLiteral("select Valuta from BSmeta")).toInt(), 4);
    }

    void captionWithoutCustomerAndLocatedLine()
    {
        // An empty customer makes the title begin with the separator.
        Editor e{QString()};
        const int section = e.window->commands().addSection(1, QStringLiteral("Стены"), LineKind::Works);
        e.window->close();
        TfEditSmeta::Options options;
        // locateLineId makes the reopened window start on that line instead of the root.
        options.locateLineId = section;
        e.open(options);
        QVERIFY(e.window->windowTitle().startsWith(u" / #"));
        QCOMPARE(e.window->currentLineId(), section);
    }

    // The pane's open state is written on close and read again when the window opens.
    void sectionPaneStateIsStored()
    {
        Editor e;
        QVERIFY(!e.window->sectionPaneOpen());
        e.window->setSectionPaneOpen(true);
        e.window->close();
        IniFile ini(ProgramFolders::iniFileIn(e.t.programDir()));
        QCOMPARE(ini.read(Settings::OpenSplitter), true);
        e.open({});
        QVERIFY(e.window->sectionPaneOpen());
    }

    // Alt+F10 saves the content as a template. One Presets row is added, with three BPresets rows
    // for the root, the section and the work. Creating an estimate from it in the journal gives
    // the same 2 × 100 = 200.00.
    void templatesFromTheEditorToTheJournal()
    {
        Editor e;
        TfEditSmeta &w = *e.window;
        const int section = w.commands().addSection(1, QStringLiteral("Стены"), LineKind::Works);
        w.commands().addWork(section, {QStringLiteral("Кладка"), QString(), m("2"), m("100")});
        whenShown(QStringLiteral("TfEditName"), [](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Новый шаблон"));
            auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("edText"));
            typeText(box, QStringLiteral("Ремонт \"под ключ\""));
            QTest::keyClick(box, Qt::Key_F10);
        });
        press(w.contentPane(), Qt::Key_F10, Qt::AltModifier);
        QCOMPARE(e.t.count(QStringLiteral("Presets")), 1);
        QCOMPARE(e.t.count(QStringLiteral("BPresets")), 3);
        w.close();

        TfMain journal(*e.context);
        journal.show();
        // The journal's keys only work while it is active.
        QVERIFY(QTest::qWaitForWindowActive(&journal));
        // The three dialogs open one after another from the same key, so all three answers are
        // queued first.
        whenShown(QStringLiteral("TfPresets"), [](QWidget *chooser) { QTest::keyClick(chooser->focusWidget(), Qt::Key_Return); });
        whenShown(QStringLiteral("TfEditTitle"), [](QWidget *dialog) { QTest::keyClick(dialog->focusWidget(), Qt::Key_F10); });
        whenShown(QStringLiteral("TfEditSmeta"), [](QWidget *editor) {
            QCOMPARE(static_cast<TfEditSmeta *>(editor)->totalText(), QStringLiteral("200.00 р."));
            QTest::keyClick(editor, Qt::Key_Escape);
        });
        // Ctrl+Insert creates an estimate from a template. The new one is id 2 and becomes the
        // journal's current row.
        press(journal.list(), Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(journal.currentId(), 2);
        const int row = journal.list()->currentIndex().row();
        QCOMPARE(journal.list()->model()->index(row, JournalModel::ColSumSmeta).data().toString(), QStringLiteral("200.00"));
    }

    void journalOpensCopiesAndCreates()
    {
        TestDatabase t;
        const int source = t.addEstimate(QDate(2009, 3, 5), 1, QStringLiteral("Иванов"));
        auto context = t.context();
        {
            EstimateModel model;
            NewEstimate::insertRoot(context->db(), source);
            EstimateCommands commands(context->db(), source, model);
            commands.reload();
            const int section = commands.addSection(1, QStringLiteral("Стены"), LineKind::Works);
            commands.addWork(section, {QStringLiteral("Кладка"), QString(), m("2"), m("100")});
        }
        TfMain journal(*context);
        journal.show();
        QVERIFY(QTest::qWaitForWindowActive(&journal));

        // Copy: a new header, then the editor on a copy of the content.
        whenShown(QStringLiteral("TfEditTitle"), [](QWidget *dialog) { QTest::keyClick(dialog->focusWidget(), Qt::Key_F10); });
        whenShown(QStringLiteral("TfEditSmeta"), [](QWidget *editor) {
            QCOMPARE(static_cast<TfEditSmeta *>(editor)->totalText(), QStringLiteral("200.00 р."));
            QTest::keyClick(editor, Qt::Key_Escape);
        });
        // Ctrl+D copies the current estimate. The three content lines are copied under id 2, and
        // the header takes the proposed values, so the customer is empty.
        press(journal.list(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 2);
        QCOMPARE(journal.currentId(), 2);
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from BContent where IdSmeta = 2")).toInt(), 3);
        const int row = journal.list()->currentIndex().row();
        QCOMPARE(journal.list()->model()->index(row, JournalModel::ColSumSmeta).data().toString(), QStringLiteral("200.00"));
        // The copy's header starts from the proposals, not from the copied estimate.
        QCOMPARE(journal.list()->model()->index(row, JournalModel::ColCustomer).data().toString(), QString());

        // Cancelling the header of a copy writes nothing and opens no editor.
        journal.setCurrentId(source);
        // Escape on the copy's header dialog. The counts stay at two estimates and 6 content
        // lines, three each.
        whenShown(QStringLiteral("TfEditTitle"), [](QWidget *dialog) { QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape); });
        press(journal.list(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 2);
        QCOMPARE(t.count(QStringLiteral("BContent")), 6);

        // Create: the editor opens on the new estimate's root line.
        whenShown(QStringLiteral("TfEditTitle"), [](QWidget *dialog) { QTest::keyClick(dialog->focusWidget(), Qt::Key_F10); });
        whenShown(QStringLiteral("TfEditSmeta"), [](QWidget *editor) {
            auto *w = static_cast<TfEditSmeta *>(editor);
            QCOMPARE(w->commands().model().itemCount(), 1);
            QTest::keyClick(editor, Qt::Key_Escape);
        });
        // Insert makes estimate 3 with only its root line, and the editor opens on it.
        press(journal.list(), Qt::Key_Insert);
        QCOMPARE(journal.currentId(), 3);
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from BContent where IdSmeta = 3")).toInt(), 1);

        // Open: back to the same row after the editor closes.
        journal.setCurrentId(source);
        whenShown(QStringLiteral("TfEditSmeta"), [](QWidget *editor) { QTest::keyClick(editor, Qt::Key_Escape); });
        // F9 opens the editor on the current estimate. When the editor closes, the journal is back
        // on the same row.
        press(journal.list(), Qt::Key_F9);
        QCOMPARE(journal.currentId(), source);
    }
};

// Creates the application, runs every private slot of the test class and returns the result as the
// exit code.
QTEST_MAIN(TestTfEditSmeta)
#include "tst_tfeditsmeta.moc"
