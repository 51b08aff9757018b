/*
 * Checks saving an estimate's content as a template, copying a template into a new estimate, and
 * renaming, deleting and listing templates. Most tests build the Estimate fixture, then compare
 * rows read back by linesOf and koefOf between BContent/BKoef and BPresets/KPresets. A second
 * connection from TestDatabase::connect stands for another workstation: tests change templates
 * through it and check that stale commands from the main connection throw StoreError and leave the
 * data as it was. The last test drives PresetListModel alone, without a database.
 */
#include "estimate/coefficients.h"
#include "estimate/contentline.h"
#include "estimate/estimatecommands.h"
#include "estimate/newestimate.h"
#include "estimate/estimatemodel.h"
#include "estimate/presets.h"
#include "journal/journal.h"
#include "storage/storeerror.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QSqlQuery>
#include <QTest>

namespace {

// Dereferences the parse result unchecked, so it is only fed literals that are valid amounts.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// A section "Стены" with two works, a coefficient on the section and one on the second work:
// three lines besides the root, two coefficients.
struct Estimate
{
    TestDatabase t;
    EstimateModel model;
    int smetaId;
    std::unique_ptr<EstimateCommands> commands;
    // Keys returned by the add commands. Tests reuse them as parents and targets, and copied
    // estimates keep the same keys.
    int section = 0;
    int plaster = 0;
    int paint = 0;

    Estimate()
    {
        smetaId = t.addEstimate(QDate(2009, 3, 5), 12, QStringLiteral("Заказчик"));
        // The root must exist before EstimateCommands reloads, because the section is added under
        // parent 1.
        NewEstimate::insertRoot(t.db(), smetaId);
        commands = std::make_unique<EstimateCommands>(t.db(), smetaId, model);
        commands->reload();
        section = commands->addSection(1, QStringLiteral("Стены"), LineKind::Works);
        plaster = commands->addWork(section, {QStringLiteral("Штукатурка"), QStringLiteral("м2"), m("2"), m("150.5")});
        paint = commands->addWork(section, {QStringLiteral("Окраска"), QStringLiteral("м2"), m("3"), m("10")});
        commands->addCoefficient({0, smetaId, section, QStringLiteral("Высота"), m("1.2")});
        commands->addCoefficient({0, smetaId, paint, QStringLiteral("Сложность"), m("1.5")});
    }

    int count(const QString &table, int idSmeta)
    {
        // Table names come from the tests themselves.
        return t.db().scalar(QStringLiteral("select count(*) from %1 where IdSmeta = ?").arg(table), {idSmeta}).toInt();
    }
};

// Lines and coefficients kept under one IdSmeta, by key, with IdSmeta left out so that an
// estimate and a template compare.
QList<ContentLine> linesOf(Database &db, const QString &table, int idSmeta)
{
    QList<ContentLine> lines;
    QSqlQuery q = db.exec(
        QStringLiteral("select %1 from %2 where IdSmeta = ? order by Id").arg(ContentLine::columns(), table), {idSmeta});
    while (q.next()) {
        ContentLine line = ContentLine::fromQuery(q);
        line.idSmeta = 0;
        lines.append(line);
    }
    return lines;
}

QList<KoefRow> koefOf(Database &db, const QString &table, int idSmeta)
{
    QList<KoefRow> rows;
    QSqlQuery q = db.exec(
        QStringLiteral("select %1 from %2 where IdSmeta = ? order by Id").arg(Coefficients::columns(), table), {idSmeta});
    while (q.next()) {
        KoefRow row = Coefficients::fromQuery(q);
        row.idSmeta = 0;
        rows.append(row);
    }
    return rows;
}

// Table names passed into count, linesOf and koefOf, where they are spliced into the SQL text.
const QString BContent = QStringLiteral("BContent");
const QString BKoef = QStringLiteral("BKoef");
const QString BPresets = QStringLiteral("BPresets");
const QString KPresets = QStringLiteral("KPresets");

void addPresetRow(TestDatabase &t, int id, const QString &name)
{
    t.db().exec(QStringLiteral("insert into Presets (Id, Name) values (?, ?)"), {id, name});
}

} // namespace

class TestPresets : public QObject
{
    Q_OBJECT

private slots:
    void saveKeepsTheWholeContentUnderTheNewId()
    {
        Estimate e;
        // Template 5 already exists, so the new template is expected to get 6, one past the
        // largest key.
        addPresetRow(e.t, 5, QStringLiteral("Прежний"));
        const QList<ContentLine> lines = linesOf(e.t.db(), BContent, e.smetaId);
        const QList<KoefRow> koef = koefOf(e.t.db(), BKoef, e.smetaId);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(koef.size(), 2);

        const QString name = QStringLiteral("Кухня \"под ключ\"");
        // The name holds double quotes, so the stored Name is compared back exactly.
        const std::optional<int> id = Presets::saveFromEstimate(e.t.db(), e.smetaId, name);
        QCOMPARE(id, std::optional<int>(6));
        QCOMPARE(e.t.count(QStringLiteral("Presets")), 2);
        QCOMPARE(e.t.db().scalar(QStringLiteral("select Name from Presets where Id = 6")).toString(), name);
        // Every row under the template's Id, keys, parents, order and totals as in the estimate.
        QCOMPARE(e.t.count(BPresets), 4);
        QCOMPARE(e.t.count(KPresets), 2);
        QCOMPARE(linesOf(e.t.db(), BPresets, 6), lines);
        QCOMPARE(koefOf(e.t.db(), KPresets, 6), koef);
        // The estimate is left as it was.
        QCOMPARE(linesOf(e.t.db(), BContent, e.smetaId), lines);
        QCOMPARE(koefOf(e.t.db(), BKoef, e.smetaId), koef);
    }

    // The name dialog found the name free; another workstation took it before the write. The save
    // and the rename refuse, and only one template has the name. A rename to its own name stays
    // possible.
    void nameTakenMeanwhileIsRefused_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::newRow("saved as a new template") << false;
        QTest::newRow("renamed") << true;
    }
    void nameTakenMeanwhileIsRefused()
    {
        QFETCH(bool, rename);
        Estimate e;
        addPresetRow(e.t, 1, QStringLiteral("Дом"));
        const QString name = QStringLiteral("Ванная");
        QVERIFY(!Presets::nameTaken(e.t.db(), name));
        // Saved through a separate connection, so the main connection's write meets a name taken
        // after the check on the previous line returned false.
        Presets::saveFromEstimate(*e.t.connect(), e.smetaId, name);

        try {
            if (rename)
                Presets::rename(e.t.db(), {1, QStringLiteral("Дом")}, name);
            else
                Presets::saveFromEstimate(e.t.db(), e.smetaId, name);
            QFAIL("a second template took the name");
        } catch (const StoreError &error) {
            // The refusal has to name the clashing template name so the user can see which one it
            // is.
            QVERIFY2(error.message().contains(name), qPrintable(error.message()));
        }
        QCOMPARE(e.t.db().scalar(QStringLiteral("select count(*) from Presets where Name = ?"), {name}).toInt(), 1);
        QCOMPARE(e.t.count(QStringLiteral("Presets")), 2);
        // A name kept as it was is never refused, not even beside an older template of the same
        // name (one made before names were checked in the write).
        addPresetRow(e.t, 9, QStringLiteral("Дом"));
        Presets::rename(e.t.db(), {1, QStringLiteral("Дом")}, QStringLiteral("Дом"));
    }

    void estimateWithoutContentIsRefused_data()
    {
        QTest::addColumn<bool>("withRoot");
        QTest::newRow("only the root") << true;
        QTest::newRow("no line at all") << false;
    }
    void estimateWithoutContentIsRefused()
    {
        QFETCH(bool, withRoot);
        TestDatabase t;
        const int smetaId = t.addEstimate(QDate(2009, 3, 5), 1);
        if (withRoot)
            NewEstimate::insertRoot(t.db(), smetaId);
        // Neither a bare root nor an empty estimate counts as content, so the save returns nullopt
        // and writes nothing to any of the three tables.
        QVERIFY(!Presets::hasContent(t.db(), smetaId));
        QCOMPARE(Presets::saveFromEstimate(t.db(), smetaId, QStringLiteral("Пустой")), std::nullopt);
        for (const QString &table : {QStringLiteral("Presets"), BPresets, KPresets})
            QCOMPARE(t.count(table), 0);
    }

    void estimateFromTemplateIsTheSavedOne()
    {
        Estimate e;
        const QList<ContentLine> lines = linesOf(e.t.db(), BContent, e.smetaId);
        const QList<KoefRow> koef = koefOf(e.t.db(), BKoef, e.smetaId);
        // Taken before saving, so later edits of the source estimate cannot shift what the copy is
        // compared with.
        const Money total = e.commands->totalBeforeDiscount();
        const int presetId = *Presets::saveFromEstimate(e.t.db(), e.smetaId, QStringLiteral("Стены"));
        // Later changes of the estimate do not reach the template.
        e.commands->editWork(e.plaster, {QStringLiteral("Штукатурка"), QStringLiteral("м2"), m("7"), m("99")});
        e.commands->deleteLine(e.paint);

        const int created = e.t.addEstimate(QDate(2009, 4, 1), 13);
        // Copies into an estimate that has a header but no lines, so the copied rows, root
        // included, are all the new estimate has.
        Presets::copyInto(e.t.db(), presetId, created);
        QCOMPARE(linesOf(e.t.db(), BContent, created), lines);
        QCOMPARE(koefOf(e.t.db(), BKoef, created), koef);
        EstimateModel model;
        EstimateCommands opened(e.t.db(), created, model);
        opened.reload();
        // The total computed from the copied rows must equal the source estimate's total at save
        // time, not after the edits.
        QCOMPARE(opened.totalBeforeDiscount(), total);
        QCOMPARE(model.item(1)->price, lines.first().price);

        // The new estimate is edited on its own: the template keeps its rows.
        opened.addWork(e.section, {QStringLiteral("Грунтовка"), QStringLiteral("м2"), m("1"), m("5")});
        QCOMPARE(linesOf(e.t.db(), BPresets, presetId), lines);
        QCOMPARE(e.count(BPresets, presetId), 4);
    }

    // A new estimate's lines copied from a template or an estimate keep their keys, and those keys
    // count as given: deleting the last line does not lend its key to the next line added.
    void copiedLinesKeepTheirKeysTaken_data()
    {
        QTest::addColumn<bool>("fromTemplate");
        QTest::newRow("from a template") << true;
        QTest::newRow("a copy of an estimate") << false;
    }
    void copiedLinesKeepTheirKeysTaken()
    {
        QFETCH(bool, fromTemplate);
        Estimate e;
        NewEstimateSource source;
        // A template source carries both key and name, while an estimate source is only the key;
        // create reads the one that is set.
        if (fromTemplate)
            source.preset = {*Presets::saveFromEstimate(e.t.db(), e.smetaId, QStringLiteral("Стены")), QStringLiteral("Стены")};
        else
            source.smetaId = e.smetaId;
        const int created = NewEstimate::create(e.t.db(), EstimateHeaders::proposeNew(e.t.db(), QDate(2009, 4, 1), 1), source);
        EstimateModel model;
        EstimateCommands opened(e.t.db(), created, model);
        opened.reload();
        // Deletes the highest-keyed line. If paint had key k, the next work must get k+1, not
        // reuse k.
        opened.deleteLine(e.paint);
        QCOMPARE(opened.addWork(e.section, {QStringLiteral("Грунтовка"), QStringLiteral("м2"), m("1"), m("5")}), e.paint + 1);
        // Two coefficient rows were copied, so the next coefficient key expected is 3, one past
        // them.
        QCOMPARE(opened.addCoefficient({0, created, e.plaster, QStringLiteral("Зима"), m("1.1")}), 3);
    }

    void deleteRemovesOnlyThatTemplate()
    {
        Estimate e;
        const int first = *Presets::saveFromEstimate(e.t.db(), e.smetaId, QStringLiteral("Первый"));
        const int second = *Presets::saveFromEstimate(e.t.db(), e.smetaId, QStringLiteral("Второй"));
        const int created = e.t.addEstimate(QDate(2009, 4, 1), 13);
        // The estimate made from the first template must keep its rows after that template is
        // removed.
        Presets::copyInto(e.t.db(), first, created);

        // remove takes both key and name, so the row is matched on the pair the list showed.
        Presets::remove(e.t.db(), {first, QStringLiteral("Первый")});
        QCOMPARE(Presets::list(e.t.db()), (QList<Preset>{{second, QStringLiteral("Второй")}}));
        QCOMPARE(e.count(BPresets, first), 0);
        QCOMPARE(e.count(KPresets, first), 0);
        QCOMPARE(e.count(BPresets, second), 4);
        QCOMPARE(e.count(KPresets, second), 2);
        for (int estimate : {e.smetaId, created}) {
            QCOMPARE(e.count(BContent, estimate), 4);
            QCOMPARE(e.count(BKoef, estimate), 2);
        }
    }

    void failedSaveLeavesNoTemplate()
    {
        Estimate e;
        // A coefficient row left behind under the key the new template gets.
        e.t.db().exec(QStringLiteral("insert into KPresets (Id, IdSmeta, IdRec, Name, Koef) values (1, 1, 2, ?, ?)"),
                      {QStringLiteral("Чужой"), SqlValue::money(Money::fromInt(2))});
        QVERIFY_THROWS_EXCEPTION(StoreError, Presets::saveFromEstimate(e.t.db(), e.smetaId, QStringLiteral("Стены")));
        // Nothing of the failed save remains: no header row, no lines, and only the planted
        // coefficient row.
        QCOMPARE(e.t.count(QStringLiteral("Presets")), 0);
        QCOMPARE(e.t.count(BPresets), 0);
        QCOMPARE(e.t.count(KPresets), 1);
    }

    void failedCopyLeavesTheEstimateEmpty()
    {
        Estimate e;
        const int presetId = *Presets::saveFromEstimate(e.t.db(), e.smetaId, QStringLiteral("Стены"));
        const int created = e.t.addEstimate(QDate(2009, 4, 1), 13);
        // Reuses the template's first coefficient key in the new estimate, so copying its
        // coefficients clashes.
        const int koefId = koefOf(e.t.db(), KPresets, presetId).first().id;
        e.t.db().exec(QStringLiteral("insert into BKoef (Id, IdSmeta, IdRec, Name, Koef) values (?, ?, 2, ?, ?)"),
                      {koefId, created, QStringLiteral("Чужой"), SqlValue::money(Money::fromInt(2))});
        QVERIFY_THROWS_EXCEPTION(StoreError, Presets::copyInto(e.t.db(), presetId, created));
        // Lines are not kept either, although the clash is in the coefficients, so the copy fails
        // as a whole.
        QCOMPARE(e.count(BContent, created), 0);
        QCOMPARE(e.count(BKoef, created), 1);
    }

    // The template or the estimate to copy was deleted elsewhere while the header dialog was open,
    // or the template renamed (it may no longer be what the user chose): no estimate is made (it
    // would not have even its root line) and the user is told.
    void newEstimateFromAGoneSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("template deleted") << QStringLiteral("template");
        QTest::newRow("template renamed") << QStringLiteral("renamed");
        QTest::newRow("estimate deleted") << QStringLiteral("estimate");
    }
    void newEstimateFromAGoneSource()
    {
        QFETCH(QString, source);
        Estimate e;
        // The template is saved through the main connection; each case then takes it away in a
        // different way before create runs.
        const Preset walls{*Presets::saveFromEstimate(e.t.db(), e.smetaId, QStringLiteral("Стены")), QStringLiteral("Стены")};
        NewEstimateSource from;
        if (source == u"renamed") {
            from.preset = walls;
            // The source still holds the old name, so after the rename it no longer matches the
            // template row.
            Presets::rename(e.t.db(), walls, QStringLiteral("Пол"));
        } else if (source == u"template") {
            from.preset = walls;
            Presets::remove(e.t.db(), walls);
        } else {
            from.smetaId = e.smetaId;
            Journal::deleteEstimate(e.t.db(), *Journal::row(e.t.db(), e.smetaId));
        }
        // Counted after the source is gone, so the comparisons below see only what the failing
        // create would add.
        const int estimates = e.t.count(QStringLiteral("BSmeta"));
        const int lines = e.t.count(BContent);
        try {
            NewEstimate::create(e.t.db(), EstimateHeaders::proposeNew(e.t.db(), QDate(2009, 4, 1), 1), from);
            QFAIL("an estimate was made from a source that is gone");
        } catch (const StoreError &error) {
            // The message must say the source was changed on another computer, the same wording
            // the stale template commands use below.
            QVERIFY2(error.message().contains(QStringLiteral("на другом компьютере")),
                     qPrintable(error.message()));
        }
        QCOMPARE(e.t.count(QStringLiteral("BSmeta")), estimates);
        QCOMPARE(e.t.count(BContent), lines);
    }

    // A list of templates read before another workstation deleted the template it shows and saved
    // a new one (never under the deleted one's key), or renamed it: renaming or deleting the
    // template the list shows touches none of the other workstation's templates.
    void commandsOnATemplateGoneElsewhere_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("elsewhere");
        for (const char *command : {"rename", "remove"})
            for (const char *elsewhere : {"deleted, another saved", "renamed"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(command), QLatin1String(elsewhere))))
                    << QString::fromLatin1(command) << QString::fromLatin1(elsewhere);
    }
    void commandsOnATemplateGoneElsewhere()
    {
        QFETCH(QString, command);
        QFETCH(QString, elsewhere);
        Estimate e;
        const Preset shown{*Presets::saveFromEstimate(e.t.db(), e.smetaId, QStringLiteral("Стены")), QStringLiteral("Стены")};
        // A second connection on the same database, standing for the other workstation.
        std::unique_ptr<Database> other = e.t.connect();
        if (elsewhere == u"renamed") {
            Presets::rename(*other, shown, QStringLiteral("Пол"));
        } else {
            Presets::remove(*other, shown);
            // The new template must get one past the deleted key, never the deleted key, or the
            // stale command could hit it.
            QCOMPARE(*Presets::saveFromEstimate(*other, e.smetaId, QStringLiteral("Пол")), shown.id + 1);
        }
        const QList<Preset> before = Presets::list(e.t.db());
        // Empty in the deleted case, and the template's own lines in the renamed case. Either way
        // they must be unchanged after the refused command.
        const QList<ContentLine> lines = linesOf(e.t.db(), BPresets, shown.id);

        try {
            if (command == u"rename")
                Presets::rename(e.t.db(), shown, QStringLiteral("Стены и потолок"));
            else
                Presets::remove(e.t.db(), shown);
            QFAIL("the command acted on a template the list does not show");
        } catch (const StoreError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("на другом компьютере")), qPrintable(error.message()));
        }
        QCOMPARE(Presets::list(e.t.db()), before);
        QCOMPARE(linesOf(e.t.db(), BPresets, shown.id), lines);
        // The refusal must not leave a transaction open on the main connection.
        QVERIFY(!e.t.db().inTransaction());
    }

    void listIsInRussianOrderAndRenameTakesQuotes()
    {
        TestDatabase t;
        addPresetRow(t, 1, QStringLiteral("Дом"));
        addPresetRow(t, 2, QStringLiteral("ёлка"));
        addPresetRow(t, 3, QStringLiteral("Баня"));
        addPresetRow(t, 4, QStringLiteral("абрикос"));
        const auto names = [&t] {
            QStringList result;
            for (const Preset &p : Presets::list(t.db()))
                result.append(p.name);
            return result;
        };
        // Sorting ignores case and puts "ёлка" after "Дом", so "абрикос" leads despite its
        // lower-case letter.
        QCOMPARE(names(), (QStringList{QStringLiteral("абрикос"), QStringLiteral("Баня"), QStringLiteral("Дом"),
                                       QStringLiteral("ёлка")}));

        const QString quoted = QStringLiteral("Дача \"Лес\"");
        // The rename must store the double quotes as they are and keep the key, so the template
        // moves in the sorted list but is still 4.
        Presets::rename(t.db(), {4, QStringLiteral("абрикос")}, quoted);
        QCOMPARE(names(), (QStringList{QStringLiteral("Баня"), quoted, QStringLiteral("Дом"), QStringLiteral("ёлка")}));
        QCOMPARE(Presets::list(t.db()).at(1).id, 4);
    }

    void nameTaken_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        // Only an exact match is taken: a different case, doubled quotes, dropped quotes or a lone
        // quote all count as free.
        QTest::newRow("the same") << QStringLiteral("Дача \"Лес\"") << true;
        QTest::newRow("other letter case") << QStringLiteral("дача \"лес\"") << false;
        QTest::newRow("quotes doubled") << QStringLiteral("Дача \"\"Лес\"\"") << false;
        QTest::newRow("without the quotes") << QStringLiteral("Дача Лес") << false;
        QTest::newRow("a quote alone") << QStringLiteral("\"") << false;
    }
    void nameTaken()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        TestDatabase t;
        addPresetRow(t, 1, QStringLiteral("Дача \"Лес\""));
        QCOMPARE(Presets::nameTaken(t.db(), name), taken);
    }

    void listModelShowsNamesAndLosesRemovedRows()
    {
        PresetListModel model;
        // The tester checks the model's signals and indexes after every change and reports
        // failures through QtTest.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Название"));
        // Rows are shown in the order given, not sorted by key: key 7 comes first.
        model.setRows({{7, QStringLiteral("Баня")}, {3, QStringLiteral("Дом")}, {9, QStringLiteral("Кухня")}});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Дом"));
        QCOMPARE(model.rowOf(9), 2);
        // A key with no row gives -1.
        QCOMPARE(model.rowOf(4), -1);

        // Removing key 3 shifts "Кухня" up to row 1.
        model.removePreset(3);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Кухня"));
        model.removePreset(3);  // no longer there: nothing changes
        QCOMPARE(model.rowCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPresets)
#include "tst_presets.moc"
