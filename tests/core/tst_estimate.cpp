/*
 * Tests the estimate editor against hand-worked numbers and against the database itself. Each
 * Session opens a fresh test database with one new estimate and its root line, reloads an
 * EstimateModel through EstimateCommands, and the tests drive that object the way the editor does:
 * adding, editing, deleting, cutting and pasting, moving lines, and changing coefficients and
 * header values. Results are read from three places that must agree: the model, the stored
 * BContent and BKoef rows, and the totals. checkInvariants is the common check behind most tests.
 * Further tests cover refusals: an estimate deleted or replaced by another connection, a store
 * that rejects a statement halfway, amounts Money cannot hold, and a seeded random run of 2500
 * commands.
 */
#include "archive/rescuedb.h"
#include "archive/savedb.h"
#include "estimate/calculation.h"
#include "estimate/coefficients.h"
#include "estimate/estimatecommands.h"
#include "estimate/newestimate.h"
#include "estimate/estimatemodel.h"
#include "journal/estimateheader.h"
#include "journal/journal.h"
#include "storage/keys.h"
#include "storage/storeerror.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Dereferences the parsed optional without a check, so every literal passed here must be text
// Money::parse accepts; the tests use it for all quantities, prices and coefficients.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// An open editing session on a new estimate of the test database.
struct Session
{
    // Each Session has its own test database, so two Sessions in one test start from identical
    // states; commandsAfterTheEstimatesWereReplacedAreRefused relies on this to get the same
    // estimate key twice.
    TestDatabase t;
    EstimateModel model;
    int smetaId;
    // Declared after t and model and so destroyed before them, because the commands object is
    // built on references to both.
    std::unique_ptr<EstimateCommands> commands;

    Session()
    {
        smetaId = t.addEstimate(QDate(2009, 3, 5), 12, QStringLiteral("Заказчик"));
        NewEstimate::insertRoot(t.db(), smetaId);
        commands = std::make_unique<EstimateCommands>(t.db(), smetaId, model);
        commands->reload();
    }

    // Returns whatever addCoefficient returns; the tests read non-zero as accepted and 0 as
    // refused, as in productRoundingToZeroIsRefused.
    int addKoef(int lineId, const char *name, const char *value)
    {
        return commands->addCoefficient(KoefRow{0, smetaId, lineId, QString::fromUtf8(name), m(value)});
    }
    // Dereferences without a check, so it may be called only for ids the model still holds; tests
    // that expect a line to be gone ask model.item first.
    const ContentLine &line(int id) const { return *model.item(id); }
    // What the store has written so far: SQLite counts every changed row; a server's counters lag,
    // so there the content's order as stored stands for it.
    QString changes()
    {
        // On SQLite, total_changes() grows with every row written on the connection, so an
        // unchanged value proves no statement changed anything. The server form compares only
        // parents and orders, which is what the move tests need.
        if (!t.onServer())
            return t.db().scalar(QStringLiteral("select total_changes()")).toString();
        QStringList rows;
        QSqlQuery q = t.db().exec(QStringLiteral("select Id, ParentD, IdOrder from BContent order by Id"));
        while (q.next())
            rows.append(QStringLiteral("%1/%2/%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt()));
        return rows.join(u' ');
    }
};

// The invariants of the totals, and the model agreeing with the stored lines.
void checkInvariants(Session &s)
{
    // The model's lines are taken once and reused for three checks: section totals, the root
    // total, and agreement with the stored rows.
    const QList<ContentLine> lines = s.model.allItems();
    for (const ContentLine &line : lines) {
        // Only sections are checked against their children. A section with no children must hold
        // Money(), and an empty price counts as Money(), so both forms pass.
        if (!LineKind::isSection(line.tip))
            continue;
        Money sum;
        // The children's contributions are summed without their KoefOut. In workedExample the
        // section holds 301 even though its work is shown at 361.20.
        for (int child : s.model.childrenOf(line.id))
            sum += s.line(child).contribution();
        QCOMPARE(line.price.value_or(Money()), sum);
    }
    // The root's total against the sum over the works of Kol × Price × Koef × KoefOut, within the
    // rounding of each step: every contribution is rounded to a ten-thousandth, and KoefOut is the
    // product of the ancestors' coefficients rounded at every level.
    double works = 0;
    // The allowance starts at one ten-thousandth and grows with every line, because each level of
    // rounding can move the stored total.
    double tolerance = 0.0001;
    for (const ContentLine &line : lines) {
        // Lines with a large KoefOut scale their rounding errors up. Values below 1 are treated as
        // 1 so the allowance never shrinks.
        const double scale = std::max(1.0, std::fabs(line.koefOut.toDouble()));
        tolerance += 0.00005 * scale;
        if (line.tip != LineKind::Work)
            continue;
        // Dereferences kol and price, so every work must have both when this check runs.
        const double own = line.kol->toDouble() * line.price->toDouble() * line.koef.toDouble();
        works += own * line.koefOut.toDouble();
        // The depth counts ancestors up to the root, whose parentD is 0. A work under a section
        // under the root has depth 2. For workedExample's work (own 301, KoefOut 1.2) it adds 301
        // × 2 × 0.00005 × 1.2 = 0.03612 to the allowance.
        int depth = 0;
        for (int p = line.parentD; p != 0; p = s.line(p).parentD)
            ++depth;
        tolerance += std::fabs(own) * depth * 0.00005 * scale;
    }
    // The stored total before discount must match the floating recomputation within that
    // allowance, or the message shows all three numbers.
    const double total = s.commands->totalBeforeDiscount().toDouble();
    QVERIFY2(std::fabs(total - works) <= tolerance,
             qPrintable(QStringLiteral("total %1, works %2, tolerance %3").arg(total).arg(works).arg(tolerance)));

    // The lines are read back through the same column list and parser the model uses, so the
    // comparison with == covers every field the model loads.
    QList<ContentLine> stored;
    QSqlQuery q = s.t.db().exec(QStringLiteral("select %1 from BContent where IdSmeta = ?").arg(ContentLine::columns()),
                                {s.smetaId});
    while (q.next())
        stored.append(ContentLine::fromQuery(q));
    QList<ContentLine> shown = lines;
    const auto byId = [](const ContentLine &a, const ContentLine &b) { return a.id < b.id; };
    std::sort(stored.begin(), stored.end(), byId);
    std::sort(shown.begin(), shown.end(), byId);
    // Compares only up to the shorter list, so a differing line's order, KoefOut and price are
    // reported before a difference in count is reported below.
    for (qsizetype i = 0; i < std::min(shown.size(), stored.size()); ++i) {
        const ContentLine &a = shown.at(i);
        const ContentLine &b = stored.at(i);
        QVERIFY2(a == b, qPrintable(QStringLiteral("line %1: shown order %2 koefOut %3 price %4, stored order %5 "
                                                   "koefOut %6 price %7")
                                        .arg(a.id).arg(a.idOrder).arg(a.koefOut.toString())
                                        .arg(a.price.value_or(Money()).toString()).arg(b.idOrder)
                                        .arg(b.koefOut.toString()).arg(b.price.value_or(Money()).toString())));
    }
    QCOMPARE(shown.size(), stored.size());
    QHash<int, QList<KoefRow>> koefByLine;
    QSqlQuery k = s.t.db().exec(
        QStringLiteral("select %1 from BKoef where IdSmeta = ? order by Id").arg(Coefficients::columns()), {s.smetaId});
    while (k.next()) {
        const KoefRow row = Coefficients::fromQuery(k);
        // A coefficient row whose IdRec names no line in the model fails here; deleting and
        // cutting lines must take their coefficients with them.
        QVERIFY2(s.model.item(row.idRec), "a coefficient of a line that is gone");
        koefByLine[row.idRec].append(row);
    }
    // A line with no coefficient rows is compared with the product of an empty list, which has to
    // equal the Koef that such a line holds.
    for (const ContentLine &line : lines)
        QCOMPARE(line.koef, Coefficients::product(koefByLine.value(line.id)));
}

// The estimate's lines as stored, one text to compare.
QString storedContent(Database &db, int smetaId)
{
    // Joins every column of every line of the estimate, in Id order, into one text. Two calls give
    // the same text only when no stored value changed, which is how a refused command is shown to
    // have written nothing.
    QStringList rows;
    QSqlQuery q = db.exec(QStringLiteral("select %1 from BContent where IdSmeta = ? order by Id").arg(ContentLine::columns()),
                          {smetaId});
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values.append(q.value(i).toString());
        rows.append(values.join(u'|'));
    }
    return rows.join(u'\n');
}

// The root and the sections, as the editor's section pane shows them.
class SectionsOnly : public QSortFilterProxyModel
{
protected:
    // Keeps the root and section rows and hides works. The random test feeds this filter to a
    // model tester, so the model's insert, remove and move notices must stay consistent through a
    // filtered view as well.
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        return sourceModel()->index(row, 0, parent).data(EstimateModel::TipRole).toInt() != LineKind::Work;
    }
};

} // namespace

class TestEstimate : public QObject
{
    Q_OBJECT

private slots:
    // A new estimate holds exactly one line, the root: Id 1, parentD 0, order 1, price zero, Koef
    // and KoefOut 1, with no quantity and no unit. With currency 1 its total shows as "0.00 р.".
    void newEstimateHasItsRootLine()
    {
        Session s;
        QCOMPARE(s.t.count(QStringLiteral("BContent")), 1);
        const ContentLine &root = s.line(1);
        QCOMPARE(root.parentD, 0);
        QCOMPARE(root.tip, LineKind::Root);
        QCOMPARE(root.name, QStringLiteral("Смета"));
        QCOMPARE(root.price, std::optional<Money>(Money()));
        QCOMPARE(root.koef, m("1"));
        QCOMPARE(root.koefOut, m("1"));
        QCOMPARE(root.idOrder, 1);
        QVERIFY(!root.kol && root.edIzm.isEmpty());
        QCOMPARE(s.t.count(QStringLiteral("BContent")), 1);
        QCOMPARE(Calculation::totalText(s.commands->totalAfterDiscount(), 1), QStringLiteral("0.00 р."));
    }

    void workedExample_data()
    {
        QTest::addColumn<bool>("coefficientFirst");
        QTest::newRow("coefficient before the line") << true;
        QTest::newRow("coefficient after the line") << false;
    }
    // Both data rows must produce the same numbers, so a coefficient gives the same results
    // whether it is added before or after the line under it.
    void workedExample()
    {
        QFETCH(bool, coefficientFirst);
        Session s;
        // The tester watches every notice the model sends during the commands below and reports
        // any inconsistency as a test failure.
        QAbstractItemModelTester tester(&s.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const int section = s.commands->addSection(1, QStringLiteral("Стены"), LineKind::Works);
        if (coefficientFirst)
            QVERIFY(s.addKoef(section, "Высота", "1.2"));
        const int work = s.commands->addWork(section, {QStringLiteral("Штукатурка"), QStringLiteral("м2"), m("2"), m("150.5")});
        if (!coefficientFirst)
            QVERIFY(s.addKoef(section, "Высота", "1.2"));
        checkInvariants(s);

        // The contribution is 2 × 150.5 × the work's own Koef 1 = 301. The section stores it
        // unscaled, and the root gets 301 × the section's Koef 1.2 = 361.2.
        QCOMPARE(s.line(work).contribution(), m("301"));
        QCOMPARE(s.line(section).price, std::optional<Money>(m("301")));
        QCOMPARE(s.line(1).price, std::optional<Money>(m("361.2")));
        QCOMPARE(s.line(work).koefOut, m("1.2"));
        const auto shown = [&s](int id, int column) { return s.model.indexOf(id, column).data().toString(); };
        // The shown price applies KoefOut (150.5 × 1.2 = 180.60) and so does the sum (301 × 1.2 =
        // 361.20). A work shows no coefficient, and a section shows its coefficient but no price.
        QCOMPARE(shown(work, LineColumns::PriceK), QStringLiteral("180.60"));
        QCOMPARE(shown(work, LineColumns::Summa), QStringLiteral("361.20"));
        QCOMPARE(shown(work, LineColumns::Kol), QStringLiteral("2"));
        QCOMPARE(shown(work, LineColumns::KoefValue), QString());
        QCOMPARE(shown(section, LineColumns::Summa), QStringLiteral("361.20"));
        QCOMPARE(shown(section, LineColumns::KoefValue), QStringLiteral("1.2"));
        QCOMPARE(shown(section, LineColumns::PriceK), QString());

        // A discount of 10 leaves 361.2 × 0.9 = 325.08, and the journal list must read the same
        // stored sum.
        s.commands->setDiscount(m("10"));
        QCOMPARE(s.commands->totalAfterDiscount(), m("325.08"));
        QCOMPARE(Calculation::totalText(s.commands->totalAfterDiscount(), s.commands->header().valuta),
                 QStringLiteral("325.08 р."));
        QCOMPARE(Calculation::discountCaption(s.commands->header().skidka), QStringLiteral("Скидка: 10%"));
        // The journal reads the same total.
        QCOMPARE(Journal::load(s.t.db()).first().sumSmeta, m("325.08"));
    }

    // KoefOut of lines added under sections that carry coefficients, and a line's contribution
    // rounded once.
    void linesUnderCoefficients()
    {
        Session s;
        QVERIFY(s.addKoef(1, "НДС", "1.2"));
        const int group = s.commands->addSection(1, QStringLiteral("Дом"), LineKind::Sections);
        QVERIFY(s.addKoef(group, "Сложность", "1.1"));
        const int walls = s.commands->addSection(group, QStringLiteral("Стены"), LineKind::Works);
        const int work = s.commands->addWork(walls, {QStringLiteral("Кладка"), QStringLiteral("м3"), m("2.5"), m("10.0001")});
        QVERIFY(s.addKoef(work, "Зима", "1.15"));
        // The root's 1.2 passes down to the group. The walls get 1.2 × the group's 1.1 = 1.32. The
        // work inherits 1.32 unchanged, because its own 1.15 goes into its Koef, not its KoefOut.
        QCOMPARE(s.line(group).koefOut, m("1.2"));
        QCOMPARE(s.line(walls).koefOut, m("1.32"));
        QCOMPARE(s.line(work).koefOut, m("1.32"));
        // 2.5 × 10.0001 × 1.15 = 28.7502875: one rounding gives 28.7503 (two would give 28.7502).
        QCOMPARE(s.line(walls).price, std::optional<Money>(m("28.7503")));
        checkInvariants(s);
    }

    // Each row gives the VAT text, a currency code, and the expected captions for the VAT and for
    // a total of 12.5 in that currency.
    void captions_data()
    {
        QTest::addColumn<QString>("nds");
        QTest::addColumn<int>("valuta");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("total");
        QTest::newRow("VAT 20, roubles") << QStringLiteral("20") << 1 << QStringLiteral(" В том числе НДС: 20%")
                                         << QStringLiteral("12.50 р.");
        // An empty VAT text and a VAT of 0 both give the caption with no percentage.
        QTest::newRow("no VAT, hryvnias") << QString() << 2 << QStringLiteral(" В том числе НДС..")
                                          << QStringLiteral("12.50 грн");
        QTest::newRow("VAT 0, tenge") << QStringLiteral("0") << 6 << QStringLiteral(" В том числе НДС..")
                                      << QStringLiteral("12.50 тенге");
        QTest::newRow("no currency") << QStringLiteral("2.5") << 0 << QStringLiteral(" В том числе НДС: 2.5%")
                                     << QStringLiteral("12.50");
    }
    void captions()
    {
        QFETCH(QString, nds);
        QFETCH(int, valuta);
        QFETCH(QString, vat);
        QFETCH(QString, total);
        QCOMPARE(Calculation::vatCaption(Money::parse(nds)), vat);
        QCOMPARE(Calculation::totalText(m("12.5"), valuta), total);
        QCOMPARE(Calculation::discountCaption(std::nullopt), QStringLiteral("Скидка.."));
        QCOMPARE(Calculation::discountCaption(m("2.5")), QStringLiteral("Скидка: 2.5%"));
        QCOMPARE(Calculation::currencyCaption(3), QStringLiteral("Валюта: Доллар США"));
    }

    // Adding with a work as the current line puts the new work beside it, under the same section,
    // not beneath the work.
    void addingFollowsTheCurrentLine()
    {
        Session s;
        const int group = s.commands->addSection(1, QStringLiteral("Дом"), LineKind::Sections);
        const int walls = s.commands->addSection(group, QStringLiteral("Стены"), LineKind::Works);
        const int first = s.commands->addWork(walls, {QStringLiteral("Кладка"), QStringLiteral("м3"), m("3"), m("1000")});
        const int second = s.commands->addWork(first, {QStringLiteral("Раствор"), QStringLiteral("м3"), m("0.5"), m("2500")});
        QCOMPARE(s.line(second).parentD, walls);
        QCOMPARE(s.model.childrenOf(walls), QList<int>({first, second}));  // a new line sorts last
        QCOMPARE(s.line(walls).koefOut, m("1"));
        // The total is 3 × 1000 + 0.5 × 2500 = 3000 + 1250.
        QCOMPARE(s.line(1).price, std::optional<Money>(m("4250")));
        checkInvariants(s);

        s.commands->editWork(first, {QStringLiteral("Кладка кирпича"), QStringLiteral("м3"), m("2"), m("1000")});
        // With the first quantity at 2 the total is 2000 + 1250. After the second price becomes
        // 3000 the section holds 2000 + 0.5 × 3000 = 3500.
        QCOMPARE(s.line(1).price, std::optional<Money>(m("3250")));
        s.commands->setPrice(second, m("3000"));
        QCOMPARE(s.line(walls).price, std::optional<Money>(m("3500")));
        s.commands->editSection(walls, QStringLiteral("Стены и перегородки"));
        QCOMPARE(s.line(walls).name, QStringLiteral("Стены и перегородки"));
        // A quantity of 0 is kept as a value, so the sum shows 0.00 rather than an empty cell.
        s.commands->editWork(second, {QStringLiteral("Раствор"), QStringLiteral("м3"), m("0"), m("3000")});
        QCOMPARE(s.model.indexOf(second, LineColumns::Summa).data().toString(), QStringLiteral("0.00"));
        checkInvariants(s);
    }

    // The discount, VAT and currency of an estimate another workstation deleted are refused with
    // the reason, and the editor keeps showing what it showed.
    void headerChangesOfAnEstimateDeletedElsewhereAreRefused()
    {
        // The estimate is deleted through a second connection, so the open editor still holds its
        // header and lines as they were read.
        Session s;
        Journal::deleteEstimate(*s.t.connect(), *Journal::row(s.t.db(), s.smetaId));
        const EstimateHeader shown = s.commands->header();
        const std::function<void()> commands[] = {
            [&] { s.commands->setDiscount(m("5")); },
            [&] { s.commands->setVat(m("20")); },
            [&] { s.commands->setValuta(2); },
        };
        for (const std::function<void()> &command : commands) {
            try {
                command();
                QFAIL("a change of a deleted estimate was taken");
            } catch (const StoreError &error) {
                QCOMPARE(error.message(), EstimateHeaders::deletedElsewhereMessage());
            }
        }
        // Each refused setter leaves the editor's header as it was before the three attempts.
        QCOMPARE(s.commands->header(), shown);
    }

    // Another workstation restores a backup in which this estimate's key holds another estimate,
    // with a root and a section of the same names. The open editor's commands refuse until it
    // reads the estimate again, and write nothing into the other estimate.
    void commandsAfterTheEstimatesWereReplacedAreRefused()
    {
        Session s;
        const int works = s.commands->addSection(1, QStringLiteral("Работы"), LineKind::Works);
        const int plaster = s.commands->addWork(works, {QStringLiteral("Штукатурка"), QStringLiteral("м2"), m("10"), m("100")});

        // A second fresh Session gets the same estimate key, as the comparison checks; its backup
        // therefore replaces exactly the estimate s is editing.
        Session other;
        QCOMPARE(other.smetaId, s.smetaId);
        const int roof = other.commands->addSection(1, QStringLiteral("Работы"), LineKind::Works);
        other.commands->addWork(roof, {QStringLiteral("Кровля"), QStringLiteral("м2"), m("20"), m("100")});
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("other.rdb"));
        SaveDB(other.t.db(), backup, dir.filePath(QStringLiteral("Temp")));
        // The restore runs on another connection, so s's commands still hold the ids read before
        // the restore, and section 2 is named "Работы" in both estimates.
        RescueDB(*s.t.connect(), backup, dir.filePath(QStringLiteral("Temp")));
        const QString restored = storedContent(s.t.db(), s.smetaId);

        // Four commands of different kinds are tried: adding, renaming, deleting, and a header
        // change. Each must throw with the message asking for a refresh.
        const std::function<void()> commands[] = {
            [&] { s.commands->addWork(works, {QStringLiteral("Грунтовка"), QStringLiteral("м2"), m("10"), m("20")}); },
            [&] { s.commands->editSection(works, QStringLiteral("Работы")); },
            [&] { s.commands->deleteLine(plaster); },
            [&] { s.commands->setDiscount(m("5")); },
        };
        for (const std::function<void()> &command : commands) {
            try {
                command();
                QFAIL("a command wrote with the rows read before the replacement");
            } catch (const StoreError &error) {
                QVERIFY2(error.message().contains(u"Обновите смету (F5)"), qPrintable(error.message()));
            }
        }
        QCOMPARE(storedContent(s.t.db(), s.smetaId), restored);
        // The refused discount was not written to the restored estimate's header either.
        QVERIFY(!Journal::row(s.t.db(), s.smetaId)->header.skidka);

        // Read again, the editor shows the restored estimate and works on it.
        s.commands->reload();
        // After reload, the plaster id is either gone or now names a line of the other estimate.
        QVERIFY(!s.model.item(plaster) || s.line(plaster).name != QStringLiteral("Штукатурка"));
        // Roof's id is valid here because the backup brought the other session's keys with it. The
        // new total is 20 × 100 + 10 × 20 = 2200.
        s.commands->addWork(roof, {QStringLiteral("Грунтовка"), QStringLiteral("м2"), m("10"), m("20")});
        QCOMPARE(s.line(1).price, std::optional<Money>(m("2200")));
        checkInvariants(s);
    }

    // "Взять цену из каталога" changes the price alone, of the line as stored: a name another
    // workstation gave it stays, and an empty quantity stays empty.
    void takingAPriceChangesOnlyThePrice()
    {
        Session s;
        const int walls = s.commands->addSection(1, QStringLiteral("Стены"), LineKind::Works);
        const int work = s.commands->addWork(walls, {QStringLiteral("Кладка"), QStringLiteral("м3"), m("2"), m("100")});
        // Changes the stored row directly, behind the model's back, the way another workstation's
        // write would appear.
        s.t.db().exec(QStringLiteral("update BContent set EdIzm = ?, Kol = NULL where IdSmeta = ? and Id = ?"),
                      {QStringLiteral("т"), s.smetaId, work});
        // The window shows the old values until it is refreshed.
        QCOMPARE(s.line(work).edIzm, QStringLiteral("м3"));
        s.commands->setPrice(work, m("150"));
        QCOMPARE(s.line(work).edIzm, QStringLiteral("т"));
        QVERIFY(!s.line(work).kol);
        QCOMPARE(s.line(work).price, std::optional<Money>(m("150")));
        QSqlQuery stored = s.t.db().exec(QStringLiteral("select EdIzm, Kol from BContent where IdSmeta = ? and Id = ?"),
                                         {s.smetaId, work});
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(), QStringLiteral("т"));
        QVERIFY(stored.value(1).isNull());
        // Without a quantity the stored line contributes nothing before and after: no total moves.
        QCOMPARE(s.line(1).price, std::optional<Money>(m("200")));
    }

    // The root holds 10 × 300 = 3000 plus the group's 20 × 450 × 1.15 × 1.1 = 11385, the inner
    // section's 1.1 being applied where the group sums its contribution.
    void deletingASectionWithTwoLevels()
    {
        Session s;
        const int kept = s.commands->addSection(1, QStringLiteral("Кровля"), LineKind::Works);
        s.commands->addWork(kept, {QStringLiteral("Шифер"), QStringLiteral("лист"), m("10"), m("300")});
        const int group = s.commands->addSection(1, QStringLiteral("Дом"), LineKind::Sections);
        const int inner = s.commands->addSection(group, QStringLiteral("Полы"), LineKind::Works);
        const int work = s.commands->addWork(inner, {QStringLiteral("Стяжка"), QStringLiteral("м2"), m("20"), m("450")});
        QVERIFY(s.addKoef(inner, "Сложность", "1.1"));
        QVERIFY(s.addKoef(work, "Зима", "1.15"));
        QCOMPARE(s.line(1).price, std::optional<Money>(m("3000") + m("11385")));

        // The last child: the line shown above it, the deepest last line of the section before.
        QCOMPARE(s.commands->deleteLine(group), s.model.childrenOf(kept).last());
        QVERIFY(!s.model.item(group) && !s.model.item(inner) && !s.model.item(work));
        // Both coefficients belonged to deleted lines, so none remain. The root, the roof section
        // and its work are the 3 lines left.
        QCOMPARE(s.t.count(QStringLiteral("BKoef")), 0);
        QCOMPARE(s.t.count(QStringLiteral("BContent")), 3);
        QCOMPARE(s.line(1).price, std::optional<Money>(m("3000")));
        checkInvariants(s);
    }

    void neighbourAfterDelete()
    {
        Session s;
        const int section = s.commands->addSection(1, QStringLiteral("Стены"), LineKind::Works);
        const int a = s.commands->addWork(section, {QStringLiteral("А"), QString(), m("1"), m("1")});
        const int b = s.commands->addWork(section, {QStringLiteral("Б"), QString(), m("1"), m("2")});
        const int c = s.commands->addWork(section, {QStringLiteral("В"), QString(), m("1"), m("3")});
        QCOMPARE(s.commands->deleteLine(b), c);  // not the last: the line below
        QCOMPARE(s.commands->deleteLine(c), a);  // the last: the line above
        QCOMPARE(s.commands->deleteLine(a), section);
        QCOMPARE(s.line(section).price, std::optional<Money>(Money()));  // the only line gone: back to 0
        QCOMPARE(s.line(1).price, std::optional<Money>(Money()));
        // A section that is not the last and has lines: its first line goes too, so the root.
        const int first = s.commands->addSection(1, QStringLiteral("Первый"), LineKind::Works);
        s.commands->addWork(first, {QStringLiteral("Г"), QString(), m("1"), m("4")});
        s.commands->addSection(1, QStringLiteral("Второй"), LineKind::Works);
        QCOMPARE(s.commands->deleteLine(first), 1);
        checkInvariants(s);
    }

    // The moved work's own Koef is 1.15 × 1.1 = 1.265. It must travel with the line through the
    // cut and the pastes, while KoefOut comes from the new parent.
    void cutAndPasteKeepCoefficientsWithFreshKeys()
    {
        Session s;
        const int from = s.commands->addSection(1, QStringLiteral("Откуда"), LineKind::Works);
        const int to = s.commands->addSection(1, QStringLiteral("Куда"), LineKind::Works);
        QVERIFY(s.addKoef(to, "Этаж", "1.1"));
        const int moved = s.commands->addWork(from, {QStringLiteral("Окраска"), QStringLiteral("м2"), m("10"), m("100")});
        const int anchor = s.commands->addWork(to, {QStringLiteral("Грунт"), QStringLiteral("м2"), m("1"), m("50")});
        const int after = s.commands->addWork(to, {QStringLiteral("Шпаклевка"), QStringLiteral("м2"), m("1"), m("70")});
        QVERIFY(s.addKoef(moved, "Высота", "1.15"));
        QVERIFY(s.addKoef(moved, "Зима", "1.1"));
        QCOMPARE(s.line(moved).koef, m("1.265"));

        // Cutting the only line of a section returns the section as the line to select next.
        QCOMPARE(s.commands->cut(moved), from);
        QVERIFY(!s.model.item(moved));
        // Only the target section's coefficient is left after the cut; the clipboard keeps the two
        // cut rows, and they come back with each paste.
        QCOMPARE(s.t.count(QStringLiteral("BKoef")), 1);
        const int first = s.commands->paste(anchor);
        QCOMPARE(s.line(first).parentD, to);
        QCOMPARE(s.model.childrenOf(to), QList<int>({anchor, first, after}));  // right after the current line
        QCOMPARE(s.line(first).koef, m("1.265"));
        QCOMPARE(s.line(first).koefOut, m("1.1"));
        // A second paste of the same clipboard goes right after the anchor again, ahead of the
        // first paste, with new line and coefficient keys.
        const int second = s.commands->paste(anchor);
        QVERIFY(second != first);
        QCOMPARE(s.model.childrenOf(to), QList<int>({anchor, second, first, after}));
        const QList<KoefRow> firstRows = s.commands->coefficients(first);
        const QList<KoefRow> secondRows = s.commands->coefficients(second);
        QCOMPARE(firstRows.size(), 2);
        QCOMPARE(secondRows.size(), 2);
        QSet<int> keys;
        for (const KoefRow &row : firstRows + secondRows)
            keys.insert(row.id);
        keys.insert(s.commands->coefficients(to).first().id);
        // Five keys: the section's one and two for each pasted line.
        QCOMPARE(keys.size(), 5);  // every coefficient key of the estimate distinct
        QCOMPARE(secondRows.first().name, QStringLiteral("Высота"));
        checkInvariants(s);

        // Pasting one clipboard many times takes the next keys each time: they never run away.
        // Seven were given before: the section's, the two cut, and two pastes' two each.
        for (int i = 0; i < 40; ++i)
            s.commands->paste(anchor);
        QCOMPARE(s.t.db().scalar(QStringLiteral("select max(Id) from BKoef")).toInt(), 7 + 2 * 40);
        // There are 85 distinct keys while the highest is 87, because the two keys of the cut rows
        // are not given out again.
        QCOMPARE(s.t.db().scalar(QStringLiteral("select count(distinct Id) from BKoef")).toInt(), 5 + 2 * 40);
        checkInvariants(s);
    }

    // A move that has nowhere to go must return false and write nothing: the first section up, the
    // last section down, the only work of a section up.
    void movesAtTheEndsIssueNoStatement()
    {
        Session s;
        const int a = s.commands->addSection(1, QStringLiteral("А"), LineKind::Works);
        const int b = s.commands->addSection(1, QStringLiteral("Б"), LineKind::Works);
        const int work = s.commands->addWork(b, {QStringLiteral("Работа"), QString(), m("1"), m("5")});
        const QString before = s.changes();
        QVERIFY(!s.commands->moveUp(a));
        QVERIFY(!s.commands->moveDown(b));
        QVERIFY(!s.commands->moveUp(work));
        QCOMPARE(s.changes(), before);
        // Moving a section carries its work along, so only the root's order of children changes.
        QVERIFY(s.commands->moveUp(b));  // the section carries its line along
        QCOMPARE(s.model.childrenOf(1), QList<int>({b, a}));
        QCOMPARE(s.model.childrenOf(b), QList<int>({work}));
        QVERIFY(s.commands->moveDown(b));
        QCOMPARE(s.model.childrenOf(1), QList<int>({a, b}));
        checkInvariants(s);
    }

    void coefficients()
    {
        Session s;
        const int section = s.commands->addSection(1, QStringLiteral("Стены"), LineKind::Works);
        const int work = s.commands->addWork(section, {QStringLiteral("Кладка"), QString(), m("3"), m("100")});
        QVERIFY(s.addKoef(section, "Высота", "1.15"));
        QVERIFY(s.addKoef(section, "Зима", "1.1"));
        QCOMPARE(s.line(section).koef, m("1.265"));
        QCOMPARE(s.line(work).koefOut, m("1.265"));
        // The section's Koef is 1.15 × 1.1 = 1.265, and the root holds 3 × 100 × 1.265 = 379.5.
        QCOMPARE(s.line(1).price, std::optional<Money>(m("379.5")));

        // Removing one, then the last: Koef back to 1 and everything below rescaled.
        QVERIFY(s.commands->removeCoefficient(s.commands->coefficients(section).first()));
        // The first row returned was the 1.15, so 1.1 remains.
        QCOMPARE(s.line(section).koef, m("1.1"));
        QVERIFY(s.commands->removeCoefficient(s.commands->coefficients(section).first()));
        QCOMPARE(s.line(section).koef, m("1"));
        QCOMPARE(s.line(work).koefOut, m("1"));
        QCOMPARE(s.line(1).price, std::optional<Money>(m("300")));

        // A coefficient on a work leaves every KoefOut alone.
        QVERIFY(s.addKoef(work, "Наценка", "-0.5"));
        QCOMPARE(s.line(work).koefOut, m("1"));
        // The work's own Koef becomes -0.5, so its contribution is 3 × 100 × -0.5 = -150. Negative
        // coefficients are accepted.
        QCOMPARE(s.line(section).price, std::optional<Money>(m("-150")));
        checkInvariants(s);

        // A coefficient on the root rescales every line of the estimate.
        QVERIFY(s.addKoef(1, "НДС", "1.2"));
        QCOMPARE(s.line(section).koefOut, m("1.2"));
        QCOMPARE(s.line(work).koefOut, m("1.2"));
        // The root's 1.2 scales the whole estimate: -150 × 1.2 = -180.
        QCOMPARE(s.commands->totalBeforeDiscount(), m("-180"));
        checkInvariants(s);
    }

    void productRoundingToZeroIsRefused()
    {
        Session s;
        const int work = s.commands->addWork(s.commands->addSection(1, QStringLiteral("С"), LineKind::Works),
                                             {QStringLiteral("Работа"), QString(), m("1"), m("10")});
        const int small = s.addKoef(work, "Малый", "0.0001");
        QVERIFY(small);
        QCOMPARE(s.addKoef(work, "Половина", "0.5"), 0);  // 0.00005 rounds to 0: nothing stays written
        QCOMPARE(s.commands->coefficients(work).size(), 1);
        QCOMPARE(s.line(work).koef, m("0.0001"));
        QVERIFY(s.addKoef(work, "Три", "3"));
        QVERIFY(s.addKoef(work, "Половина", "0.5"));  // 0.0003 × 0.5 = 0.00015 → 0.0002
        // Without the 3 the product would be 0 again: that removal is refused too.
        QVERIFY(!s.commands->removeCoefficient(s.commands->coefficients(work).at(1)));
        QCOMPARE(s.line(work).koef, m("0.0002"));
        checkInvariants(s);
    }

    // A command the store rejects halfway leaves the database and the model as they were.
    void failedCommandsChangeNothing()
    {
        Session s;
        const int section = s.commands->addSection(1, QStringLiteral("Стены"), LineKind::Works);
        const int work = s.commands->addWork(section, {QStringLiteral("Кладка"), QString(), m("2"), m("100")});
        // The copy is made before the refusal, so paste has a clipboard to use, and the failed cut
        // can be shown not to have replaced it.
        s.commands->copy(work);
        const auto snapshot = [&s] {
            QList<ContentLine> lines = s.model.allItems();
            std::sort(lines.begin(), lines.end(), [](const ContentLine &a, const ContentLine &b) { return a.id < b.id; });
            return lines;
        };
        const QList<ContentLine> before = snapshot();
        // Until allowAgain, the test database is set to refuse price updates in BContent. Each
        // command below is expected to throw StoreError and leave the model, the three lines and
        // the empty BKoef as they were.
        s.t.refuse(QStringLiteral("BContent"), QStringLiteral("update of Price"));
        QVERIFY_THROWS_EXCEPTION(StoreError, s.commands->addWork(section, {QStringLiteral("Новая"), QString(), m("1"), m("1")}));
        QVERIFY_THROWS_EXCEPTION(StoreError, s.commands->paste(work));
        QVERIFY_THROWS_EXCEPTION(StoreError, s.commands->deleteLine(work));
        QVERIFY_THROWS_EXCEPTION(StoreError, s.addKoef(section, "К", "1.5"));
        QVERIFY_THROWS_EXCEPTION(StoreError, s.commands->cut(work));
        QCOMPARE(snapshot(), before);
        QCOMPARE(s.t.count(QStringLiteral("BContent")), 3);
        QCOMPARE(s.t.count(QStringLiteral("BKoef")), 0);
        s.t.allowAgain();
        // The failed cut left the clipboard as it was: the copied line.
        QCOMPARE(s.commands->clipboard().lineId, work);
        // An amount too large for Money ends the command the same way.
        QVERIFY_THROWS_EXCEPTION(MoneyError,
                                 s.commands->addWork(section, {QStringLiteral("Огромная"), QString(), m("10000000"),
                                                               m("100000000000")}));
        // The largest values the boxes take: their product is beyond even 128 bits in units, and
        // must not wrap around to a small contribution.
        const Money largest = m("99999999999.9999");
        QVERIFY_THROWS_EXCEPTION(MoneyError,
                                 s.commands->addWork(section, {QStringLiteral("Огромная"), QString(), largest, largest}));
        QVERIFY_THROWS_EXCEPTION(MoneyError, s.commands->editWork(work, {QStringLiteral("Кладка"), QString(), largest, largest}));
        // Neither the overflowing add nor the overflowing edit changed any line.
        QCOMPARE(snapshot(), before);
        checkInvariants(s);
    }

    void movingAmongEqualOrders()
    {
        Session s;
        const int section = s.commands->addSection(1, QStringLiteral("С"), LineKind::Works);
        const int a = s.commands->addWork(section, {QStringLiteral("А"), QString(), m("1"), m("1")});
        const int b = s.commands->addWork(section, {QStringLiteral("Б"), QString(), m("1"), m("1")});
        s.commands->copy(b);
        // The paste takes the order after А and pushes Б's order on by 2, which makes Б's order
        // match the next key and so the order of the new line Д.
        s.commands->paste(a);  // takes the order after А and pushes Б on by 2
        const int e = s.commands->addWork(section, {QStringLiteral("Д"), QString(), m("1"), m("1")});
        QCOMPARE(s.line(e).idOrder, s.line(b).idOrder);  // a new line's order is its key: equal to Б's now
        QCOMPARE(s.model.childrenOf(section).last(), e);
        // Moving up passes exactly one neighbour, Б, even though the two share an order; moving
        // down then puts Д back last.
        QVERIFY(s.commands->moveUp(e));
        QCOMPARE(s.model.childrenOf(section).at(2), e);
        QCOMPARE(s.model.childrenOf(section).last(), b);
        QVERIFY(s.commands->moveDown(e));
        QCOMPARE(s.model.childrenOf(section).last(), e);
        checkInvariants(s);
    }

    // Three siblings sharing an order (two pastes, then adds): a move still passes exactly one
    // neighbour, and no other line changes place.
    void movingAmongThreeEqualOrders_data()
    {
        // Places in the section before the move: А, the second paste, the first paste, Б, Д, Е;
        // Б, Д and Е share an order.
        QTest::addColumn<int>("mover");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("the first of three down") << 3 << false << QList<int>{0, 1, 2, 4, 3, 5};
        QTest::newRow("the second of three up") << 4 << true << QList<int>{0, 1, 2, 4, 3, 5};
        QTest::newRow("the last of three up") << 5 << true << QList<int>{0, 1, 2, 3, 5, 4};
        QTest::newRow("a line down into three") << 2 << false << QList<int>{0, 1, 3, 2, 4, 5};
    }

    // The pastes and adds below leave Б, Д and Е with one shared order. The data rows give each
    // line's place after the move as indexes into the list from before it.
    void movingAmongThreeEqualOrders()
    {
        QFETCH(int, mover);
        QFETCH(bool, up);
        QFETCH(QList<int>, after);
        Session s;
        const int section = s.commands->addSection(1, QStringLiteral("С"), LineKind::Works);
        const int a = s.commands->addWork(section, {QStringLiteral("А"), QString(), m("1"), m("1")});
        const int b = s.commands->addWork(section, {QStringLiteral("Б"), QString(), m("1"), m("1")});
        s.commands->copy(b);
        const int firstPaste = s.commands->paste(a);
        const int d = s.commands->addWork(section, {QStringLiteral("Д"), QString(), m("1"), m("1")});
        const int secondPaste = s.commands->paste(a);
        const int e = s.commands->addWork(section, {QStringLiteral("Е"), QString(), m("1"), m("1")});
        const QList<int> before{a, secondPaste, firstPaste, b, d, e};
        QCOMPARE(s.model.childrenOf(section), before);
        QCOMPARE(s.line(b).idOrder, s.line(d).idOrder);
        QCOMPARE(s.line(b).idOrder, s.line(e).idOrder);
        QVERIFY(up ? s.commands->moveUp(before[mover]) : s.commands->moveDown(before[mover]));
        QList<int> moved;
        for (int place : after)
            moved.append(before[place]);
        QCOMPARE(s.model.childrenOf(section), moved);
        // What is stored says the same, read back as a fresh window would.
        EstimateModel reread;
        // A second model, loaded from the database, must show the same order, so the move was
        // stored and not only shown.
        EstimateCommands(s.t.db(), s.smetaId, reread).reload();
        QCOMPARE(reread.childrenOf(section), moved);
        checkInvariants(s);
    }

    // The copy must reproduce lines and coefficients with the same Ids, parents, values and
    // orders. The moveUp before it gives the orders values that differ from the default ones.
    void copyingAnEstimateKeepsKeysAndOrder()
    {
        Session s;
        const int section = s.commands->addSection(1, QStringLiteral("С"), LineKind::Works);
        const int a = s.commands->addWork(section, {QStringLiteral("А"), QString(), m("1"), m("10")});
        s.commands->addWork(section, {QStringLiteral("Б"), QString(), m("2"), m("20")});
        s.commands->moveUp(s.model.childrenOf(section).last());
        QVERIFY(s.addKoef(a, "К", "1.5"));
        const int copy = s.t.addEstimate(QDate(2009, 3, 6), 13);
        EstimateCommands::copyContent(s.t.db(), s.smetaId, copy);
        const auto rows = [&s](const QString &sql, int id) {
            QStringList out;
            QSqlQuery q = s.t.db().exec(sql, {id});
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < q.record().count(); ++i)
                    fields.append(q.value(i).toString());
                out.append(fields.join(u'|'));
            }
            return out;
        };
        const QString content = QStringLiteral("select Id, ParentD, Name, Kol, Price, Tip, Koef, KoefOut, IdOrder from "
                                               "BContent where IdSmeta = ? order by Id");
        const QString koef = QStringLiteral("select Id, IdRec, Name, Koef from BKoef where IdSmeta = ? order by Id");
        QCOMPARE(rows(content, copy), rows(content, s.smetaId));
        QCOMPARE(rows(koef, copy), rows(koef, s.smetaId));
        // The root, the section and its two works make 4 lines.
        QCOMPARE(rows(content, copy).size(), 4);
    }

    // A few thousand random commands, with the invariants checked after each one.
    void randomCommandsKeepTheTotals()
    {
        Session s;
        // Durability on SQLite is turned off only to speed up the thousands of commits; no crash
        // happens here.
        if (!s.t.onServer())
            s.t.db().exec(QStringLiteral("PRAGMA synchronous = OFF"));
        // The tree's notices are checked as they come, also through a view of the sections only.
        QAbstractItemModelTester tester(&s.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The sections-only view gets its own tester, so hiding works must not break the notices
        // it passes on.
        SectionsOnly sections;
        sections.setSourceModel(&s.model);
        QAbstractItemModelTester sectionTester(&sections, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // A fixed seed makes every run issue the same commands, so the step named in a failure can
        // be replayed.
        QRandomGenerator random(20091105);
        const auto pick = [&random](const QList<int> &ids) { return ids.at(random.bounded(static_cast<int>(ids.size()))); };
        // Amounts run from -2·scale to 40·scale units: bare units one time in three, otherwise a
        // hundred times as many, so both fine and coarse values appear, and negatives too.
        const auto amount = [&random](int scale) {
            return Money::fromUnits(random.bounded(-2 * scale, 40 * scale) * (random.bounded(3) == 0 ? 1 : 100));
        };
        const auto coefficient = [&random] {
            // Includes -1 so that some totals change sign, and 1.0375 so that products need
            // rounding.
            static const char *values[] = {"1.15", "1.1", "0.9", "1.2", "2.5", "0.85", "1.0375", "-1"};
            return m(values[random.bounded(8)]);
        };
        for (int step = 0; step < 2500; ++step) {
            QList<int> ids;
            for (const ContentLine &line : s.model.allItems())
                ids.append(line.id);
            // Sorting the ids makes the line picked depend only on the seed, not on the order in
            // which allItems returns the lines.
            std::sort(ids.begin(), ids.end());
            const int id = pick(ids);
            const ContentLine current = s.line(id);
            // A command that does not fit the picked line's kind is skipped, so some steps change
            // nothing.
            switch (random.bounded(9)) {
            case 0:
                if (current.tip == LineKind::Root || current.tip == LineKind::Sections)
                    s.commands->addSection(id, QStringLiteral("Раздел"), random.bounded(2) ? LineKind::Works : LineKind::Sections);
                break;
            case 1:
            case 2:
                if (current.tip == LineKind::Works || current.tip == LineKind::Work)
                    s.commands->addWork(id, {QStringLiteral("Работа"), QStringLiteral("шт"), amount(10), amount(100)});
                break;
            case 3:
                if (current.tip == LineKind::Work)
                    s.commands->editWork(id, {current.name, current.edIzm, amount(10), amount(100)});
                break;
            case 4:
                // Deleting only one time in four lets the tree grow, which the final count of more
                // than 20 lines requires.
                if (current.tip != LineKind::Root && random.bounded(4) == 0)
                    s.commands->deleteLine(id);
                break;
            case 5:
                if (current.tip == LineKind::Work) {
                    if (random.bounded(2))
                        s.commands->copy(id);
                    else
                        s.commands->cut(id);
                }
                break;
            case 6:
                if (current.tip == LineKind::Work && !s.commands->clipboard().isEmpty())
                    s.commands->paste(id);
                break;
            case 7:
                if (current.tip != LineKind::Root)
                    random.bounded(2) ? s.commands->moveUp(id) : s.commands->moveDown(id);
                break;
            case 8: {
                // When a line has coefficients, one time in three one of them is removed;
                // otherwise a coefficient is added. A refused removal or addition just leaves the
                // line as it was.
                const QList<KoefRow> rows = s.commands->coefficients(id);
                if (!rows.isEmpty() && random.bounded(3) == 0)
                    s.commands->removeCoefficient(rows.at(random.bounded(static_cast<int>(rows.size()))));
                else
                    s.commands->addCoefficient(KoefRow{0, s.smetaId, id, QStringLiteral("К"), coefficient()});
                break;
            }
            }
            checkInvariants(s);
            // A failed QVERIFY or QCOMPARE inside checkInvariants returns only from that function.
            // This check stops the loop there and names the step that broke an invariant.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("after step %1").arg(step)));
        }
        QVERIFY(s.model.itemCount() > 20);
    }
};

QTEST_GUILESS_MAIN(TestEstimate)
#include "tst_estimate.moc"
