// Every box that takes an amount, a quantity, a rate or a coefficient reads "," and "." alike,
// and a value that is only looked at is stored back unchanged.
#include "catalog/tfeditcatalog.h"
#include "catalog/tfeditwork.h"
#include "common/moneyedit.h"
#include "format/formats.h"
#include "estimate/estimatecommands.h"
#include "estimate/estimatemodel.h"
#include "estimate/newestimate.h"
#include "estimate/tfeditsmeta.h"
#include "estimate/tfedkoef.h"
#include "journal/estimateheader.h"
#include "journal/journal.h"
#include "settings/appcontext.h"
#include "testsupport.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

Q_DECLARE_METATYPE(Money)

namespace {

// Reads a decimal literal written with a point through Money::parse and takes its optional result
// as present, so expected values can be written as plain text.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Types into a box of the dialog that appears, then saves it: F10, or Enter in a settings host.
void typeWhenShown(const QString &dialog, const char *box, const QString &text, Qt::Key confirm = Qt::Key_F10)
{
    // whenShown only registers the action. The trigger that opens the modal dialog must come after
    // this call, because the trigger does not return until the dialog is closed.
    whenShown(dialog, [box, text, confirm](QWidget *w) {
        auto *edit = child<MoneyEdit>(w, box);
        // Selecting all and pressing Delete empties the box first, so the typed text replaces the
        // current value instead of being added to it. An empty `text` therefore leaves the box
        // empty, which the "emptied" row below relies on.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, text);
        // F10 saves the editor dialogs; the percent boxes in TfTempDialog are confirmed with
        // Return instead, so callers pass Qt::Key_Return for them.
        QTest::keyClick(edit, confirm);
    });
}

// An estimate in an editor window, with one work line to edit.
struct Estimate
{
    // Members are set up in declaration order. The database and the context exist before the
    // estimate is created in it, and smetaId exists before the constructor opens the editor on it.
    TestDatabase t;
    std::unique_ptr<AppContext> context = t.context();
    int smetaId = NewEstimate::create(context->db(), EstimateHeaders::proposeNew(context->db(), QDate(2009, 3, 5), 1), {});
    std::unique_ptr<TfEditSmeta> editor;
    // Key of the one work line. The constructor sets it; it is 0 only before that.
    int work = 0;

    Estimate()
    {
        TfEditSmeta::Options options;
        options.smetaId = smetaId;
        editor = std::make_unique<TfEditSmeta>(*context, options);
        EstimateCommands &c = editor->commands();
        // One section holding one work line with a quantity of 1.2345. Its four decimals let
        // lookingDoesNotRewrite show that the dialog rounds the quantity only for display.
        const int section = c.addSection(1, QStringLiteral("Стены"), LineKind::Works);
        work = c.addWork(section, {QStringLiteral("Кладка"), QStringLiteral("м2"), m("1.2345"), m("100")});
        // The work line is made current so that btnEdit opens the line dialog on it.
        editor->show();
        editor->setCurrentLineId(work);
    }
    // Loaded again from the database on each call, so a test sees what the dialog saved rather
    // than what the editor holds in memory.
    EstimateHeader header() { return *EstimateHeaders::load(context->db(), smetaId); }
    ContentLine stored()
    {
        // A separate EstimateCommands over a fresh model reloads the line from the database. The
        // comparison then checks what was stored, not the editor's own model.
        EstimateModel model;
        EstimateCommands reader(context->db(), smetaId, model);
        reader.reload();
        return *model.item(work);
    }
    // Fires an editor action by its object name. Any modal dialog it opens is driven by a
    // whenShown action registered beforehand.
    void trigger(const char *action) { editor->findChild<QAction *>(QLatin1String(action))->trigger(); }
};

} // namespace

class TestAmountBoxes : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a box, the text typed into it and the value expected back. For example, "1
    // 234,5" with a blank between groups must be stored as 1234.5.
    void separators_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Money>("stored");
        for (const char *box : {"line quantity", "line price", "catalog price"}) {
            QTest::addRow("%s, comma", box) << QString::fromLatin1(box) << QStringLiteral("2,5") << m("2.5");
            QTest::addRow("%s, point", box) << QString::fromLatin1(box) << QStringLiteral("2.5") << m("2.5");
            QTest::addRow("%s, groups", box) << QString::fromLatin1(box) << QStringLiteral("1 234,5") << m("1234.5");
        }
        for (const char *box : {"discount", "VAT"}) {
            QTest::addRow("%s, comma", box) << QString::fromLatin1(box) << QStringLiteral("2,5") << m("2.5");
            QTest::addRow("%s, point", box) << QString::fromLatin1(box) << QStringLiteral("2.5") << m("2.5");
            QTest::addRow("%s, two decimals", box) << QString::fromLatin1(box) << QStringLiteral("12,75") << m("12.75");
        }
        QTest::addRow("coefficient, comma") << QStringLiteral("coefficient") << QStringLiteral("1,15") << m("1.15");
        QTest::addRow("coefficient, point") << QStringLiteral("coefficient") << QStringLiteral("1.15") << m("1.15");
    }
    void separators()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(Money, stored);
        // Every message is recorded; the final check requires that none was shown.
        ScriptedMessages messages;  // a question about a large coefficient is answered "Да"
        // The catalog price is tested through ShowEditCatalog on a database of its own, without an
        // estimate. The price comes back as an integer count of units and is turned into Money for
        // the comparison.
        if (box == u"catalog price") {
            TestDatabase t;
            typeWhenShown(QStringLiteral("TfEditCatalog"), "edPrice", typed);
            qint64 price = 0;
            QString unit;
            QString name = QStringLiteral("Кирпич");
            QCOMPARE(ShowEditCatalog(nullptr, t.db(), 1, 1, 0, price, unit, name), 1);
            QCOMPARE(Money::fromUnits(price), stored);
            return;
        }
        Estimate e;
        if (box == u"line quantity" || box == u"line price") {
            // btnEdit opens TfEditWork on the current line; edKol holds its quantity and edPrice
            // its price.
            typeWhenShown(QStringLiteral("TfEditWork"), box == u"line quantity" ? "edKol" : "edPrice", typed);
            e.trigger("btnEdit");
            const ContentLine line = e.stored();
            QCOMPARE(box == u"line quantity" ? *line.kol : *line.price, stored);
        } else if (box == u"discount" || box == u"VAT") {
            typeWhenShown(QStringLiteral("TfTempDialog"), "edPercent", typed, Qt::Key_Return);
            e.trigger(box == u"discount" ? "bSkidka" : "bNDS");
            // skidka and nds are optional in the header, so the expected value is wrapped to
            // match.
            QCOMPARE(box == u"discount" ? e.header().skidka : e.header().nds, std::optional<Money>(stored));
        } else {
            // A new coefficient needs a name as well as a value; the stored line's koef is then
            // compared.
            whenShown(QStringLiteral("TfEdKoef"), [typed](QWidget *w) {
                typeText(child<QWidget>(w, "edName"), QStringLiteral("Зима"));
                typeText(child<MoneyEdit>(w, "edKoef"), typed);
                QTest::keyClick(w, Qt::Key_F10);
            });
            e.trigger("bAddKoef");
            QCOMPARE(e.stored().koef, stored);
        }
        QVERIFY(messages.shown.isEmpty());
    }

    // A rate with more decimals than the shortest form shows, and a quantity with more than the
    // line dialog shows, come back exactly after the dialog is only looked at and closed.
    void lookingDoesNotRewrite()
    {
        Estimate e;
        // The discount starts with four decimals. The box must show all four, and Return must
        // store the same value back.
        e.editor->commands().setDiscount(m("7.1234"));
        whenShown(QStringLiteral("TfTempDialog"), [](QWidget *host) {
            QCOMPARE(child<MoneyEdit>(host, "edPercent")->text(), QStringLiteral("7.1234"));
            QTest::keyClick(child<MoneyEdit>(host, "edPercent"), Qt::Key_Return);
        });
        e.trigger("bSkidka");
        QCOMPARE(e.header().skidka, std::optional<Money>(m("7.1234")));

        whenShown(QStringLiteral("TfEditWork"), [](QWidget *w) {
            // The quantity 1.2345 is shown with three decimals as 1.235. F10 must still store
            // 1.2345, not the rounded text.
            QCOMPARE(child<MoneyEdit>(w, "edKol")->text(), QStringLiteral("1.235"));  // shown in "#0.###"
            QTest::keyClick(w, Qt::Key_F10);
        });
        e.trigger("btnEdit");
        QCOMPARE(e.stored().kol, std::optional<Money>(m("1.2345")));
    }

    // Enter on a text that is no number yet keeps the rate; only an emptied box clears it.
    void unfinishedTextKeepsTheRate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<Money>>("stored");
        // The first four texts are not yet numbers, so the rate of 15 must survive. In "-5" the
        // digit after the minus is refused, leaving "-". Only an empty box clears the rate to no
        // value.
        QTest::newRow("minus") << QStringLiteral("-") << std::optional<Money>(m("15"));
        QTest::newRow("separator") << QStringLiteral(",") << std::optional<Money>(m("15"));
        QTest::newRow("minus and separator") << QStringLiteral("-,") << std::optional<Money>(m("15"));
        QTest::newRow("minus, then a refused digit") << QStringLiteral("-5") << std::optional<Money>(m("15"));
        QTest::newRow("emptied") << QString() << std::optional<Money>();
    }
    void unfinishedTextKeepsTheRate()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<Money>, stored);
        Estimate e;
        // A starting rate of 15 lets a kept rate be told apart from a cleared one.
        e.editor->commands().setDiscount(m("15"));
        typeWhenShown(QStringLiteral("TfTempDialog"), "edPercent", typed, Qt::Key_Return);
        e.trigger("bSkidka");
        QCOMPARE(e.header().skidka, stored);
    }

    // A pasted amount may carry blanks around it or a narrow space between its groups; it is read
    // as typed. Text that is no amount is still refused whole.
    void pastedAmounts_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<std::optional<Money>>("value");
        // Cases are blanks after the number, a tab, a blank before the sign, and U+202F between
        // groups. They must read as if typed, while text with letters gives no value at all.
        QTest::newRow("blank after") << QStringLiteral("1234,56 ") << std::optional<Money>(m("1234.56"));
        QTest::newRow("tab after") << QStringLiteral("12.5\t") << std::optional<Money>(m("12.5"));
        QTest::newRow("blank before the sign") << QStringLiteral(" -5") << std::optional<Money>(m("-5"));
        QTest::newRow("narrow space in groups") << QStringLiteral("1\u202F234,56") << std::optional<Money>(m("1234.56"));
        QTest::newRow("letters") << QStringLiteral("12 руб.") << std::optional<Money>();
    }
    void pastedAmounts()
    {
        QFETCH(QString, pasted);
        QFETCH(std::optional<Money>, value);
        // A standalone amount box with no dialog around it, filled through the system clipboard.
        MoneyEdit box(Formats::Amount);
        QGuiApplication::clipboard()->setText(pasted);
        box.paste();
        QCOMPARE(box.value(), value);
    }

    // Rates keep to 0 to 100 and show in their shortest form, as the command captions do.
    void ratesKeepTheirRange()
    {
        Estimate e;
        // A rate of 5 must show as "5", with no trailing decimals.
        e.editor->commands().setVat(m("5"));
        whenShown(QStringLiteral("TfTempDialog"), [](QWidget *host) {
            auto *box = child<MoneyEdit>(host, "edPercent");
            QCOMPARE(box->text(), QStringLiteral("5"));
            box->clear();
            // Typing "150" would pass 100, so the final 0 is refused and "15" remains.
            typeText(box, QStringLiteral("150"));  // the last digit is refused
            QCOMPARE(box->text(), QStringLiteral("15"));
            // A minus after digits is refused, since rates stay at 0 or above.
            typeText(box, QStringLiteral("-"));
            QCOMPARE(box->text(), QStringLiteral("15"));
            QTest::keyClick(box, Qt::Key_Return);
        });
        e.trigger("bNDS");
        QCOMPARE(e.header().nds, std::optional<Money>(m("15")));
        // The command caption takes the new rate in the same shortest form as the box.
        QCOMPARE(e.editor->findChild<QAction *>(QStringLiteral("bNDS"))->text(), QStringLiteral(" В том числе НДС: 15%"));
    }
};

// QTEST_MAIN creates the application object these widget tests need and runs each private slot,
// fed by its _data slot where one exists.
QTEST_MAIN(TestAmountBoxes)
#include "tst_amountboxes.moc"
