// Two workstations on one database file: this test is one, a child process it starts is the
// other. A window that has not re-read since the other one changed the data must not undo,
// spoil or misplace that change.
#include "catalog/catalogcommands.h"
#include "catalog/catalogmodel.h"
#include "estimate/estimatecommands.h"
#include "estimate/estimatemodel.h"
#include "estimate/newestimate.h"
#include "journal/estimateheader.h"
#include "journal/journal.h"
#include "storage/databasefile.h"
#include "storage/storeerror.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <functional>

namespace {

Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// ---- the other workstation ---------------------------------------------------------------------

int otherWorkstation(const QStringList &args)
{
    auto db = TestDatabase::connectTo(args.at(2));
    const QString &what = args.at(1);
    if (what == u"--add-below") {
        // A subsection and a work in it, under a section of an estimate.
        EstimateModel model;
        EstimateCommands commands(*db, args.at(3).toInt(), model);
        commands.reload();
        const int section = commands.addSection(args.at(4).toInt(), QStringLiteral("Откосы"), LineKind::Works);
        commands.addWork(section, {QStringLiteral("Штукатурка откосов"), QStringLiteral("м"), m("10"), m("150")});
    } else if (what == u"--delete-catalog") {
        CatalogModel model;
        CatalogCommands commands(*db, model);
        commands.reload();
        commands.remove(args.at(3).toInt());
    } else if (what == u"--replace-catalog") {
        // Deletes a row, then adds a row of the given kind under the given section.
        CatalogModel model;
        CatalogCommands commands(*db, model);
        commands.reload();
        commands.remove(args.at(3).toInt());
        const int parent = args.at(5).toInt();
        if (args.at(4).toInt() == LineKind::Work)
            commands.addItem(parent, {QStringLiteral("Чужая работа"), QStringLiteral("шт"), m("7")});
        else
            commands.addSection(parent, QStringLiteral("Чужой раздел"), LineKind::Works);
    } else if (what == u"--create-estimate") {
        const EstimateHeader proposed = EstimateHeaders::proposeNew(*db, QDate(2009, 3, 11), 1);
        NewEstimate::create(*db, proposed, {}, proposed.nn);
    } else {
        return 2;
    }
    return 0;
}

// Every row of the catalog as stored, in the order of keys.
QList<CatalogRow> catalogRows(Database &db)
{
    QList<CatalogRow> rows;
    QSqlQuery query = db.exec(QStringLiteral("select %1 from Catalog order by Id").arg(CatalogRow::columns()));
    while (query.next())
        rows.append(CatalogRow::fromQuery(query));
    return rows;
}

// Every line and coefficient of an estimate as stored: key, name, kind, quantity, price and
// coefficient of the lines, then key, line and value of the coefficients.
QList<QStringList> contentRows(Database &db, int smeta)
{
    QList<QStringList> rows;
    for (const QString &sql : {QStringLiteral("select Id, Name, Tip, Kol, Price, Koef, KoefOut from BContent "
                                              "where IdSmeta = ? order by Id"),
                               QStringLiteral("select Id, IdRec, Name, Koef from BKoef where IdSmeta = ? order by Id")}) {
        QSqlQuery query = db.exec(sql, {smeta});
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i).toString());
            rows.append(row);
        }
    }
    return rows;
}

// Runs one command on the other workstation and waits for it.
bool onOtherWorkstation(const QStringList &args)
{
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), args);
    return other.waitForFinished(60000) && other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0;
}

} // namespace

class TestWorkstations : public QObject
{
    Q_OBJECT

private slots:
    // A coefficient set on a section reaches lines the other workstation added below it since this
    // window last read the estimate: their KoefOut and the totals agree after a refresh.
    void coefficientReachesLinesAddedElsewhere()
    {
        TestDatabase t;
        const int smeta = NewEstimate::create(t.db(), EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 10), 1), {});
        EstimateModel model;
        EstimateCommands commands(t.db(), smeta, model);
        commands.reload();
        const int walls = commands.addSection(1, QStringLiteral("Стены"), LineKind::Sections);

        QVERIFY(onOtherWorkstation({QStringLiteral("--add-below"), t.address(),
                                    QString::number(smeta), QString::number(walls)}));
        commands.addCoefficient(KoefRow{0, smeta, walls, QStringLiteral("Высота"), m("1.2")});

        EstimateModel fresh;
        EstimateCommands refreshed(t.db(), smeta, fresh);
        refreshed.reload();
        for (const ContentLine &line : fresh.allItems()) {
            if (line.parentD == 0)
                continue;
            const ContentLine &parent = *fresh.item(line.parentD);
            QCOMPARE(line.koefOut, parent.koef * parent.koefOut);
        }
        // 10 × 150 in the other's section, × 1.2 on "Стены": the estimate total.
        QCOMPARE(refreshed.totalBeforeDiscount(), m("1800"));
        const QList<int> below = fresh.subtreeOf(walls);
        QCOMPARE(below.size(), 3);
        QCOMPARE(fresh.item(below.last())->koefOut, m("1.2"));
    }

    // Adding to, or moving into, a catalog section the other workstation deleted is refused and
    // writes nothing.
    void catalogSectionDeletedElsewhere()
    {
        TestDatabase t;
        CatalogModel model;
        CatalogCommands commands(t.db(), model);
        commands.reload();
        const int section = commands.addSection(2, QStringLiteral("Окна"), LineKind::Works);
        const int other = commands.addSection(2, QStringLiteral("Двери"), LineKind::Works);
        const int item = commands.addItem(other, {QStringLiteral("Установка двери"), QStringLiteral("шт"), m("1500")});
        const int rows = t.count(QStringLiteral("Catalog"));

        QVERIFY(onOtherWorkstation({QStringLiteral("--delete-catalog"), t.address(),
                                    QString::number(section)}));
        QVERIFY(model.item(section));  // this window has not re-read
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 commands.addItem(section, {QStringLiteral("Окно"), QStringLiteral("шт"), m("100")}));
        QVERIFY_THROWS_EXCEPTION(StoreError, commands.addSection(section, QStringLiteral("Подоконники"), LineKind::Works));
        QVERIFY_THROWS_EXCEPTION(StoreError, commands.move(item, section, false));
        QCOMPARE(t.count(QStringLiteral("Catalog")), rows - 1);
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from Catalog c where ParentD <> 0 and not exists "
                                              "(select 1 from Catalog p where p.Id = c.ParentD)")).toInt(), 0);
        QCOMPARE(t.db().scalar(QStringLiteral("select ParentD from Catalog where Id = ?"), {item}).toInt(), other);
    }

    // The other workstation moved a section under the one this window drags onto it: the drag
    // would make the section a row below itself, and moves nothing.
    void catalogDragBelowItselfAfterAMoveElsewhere()
    {
        TestDatabase t;
        CatalogModel model;
        CatalogCommands commands(t.db(), model);
        commands.reload();
        const int house = commands.addSection(2, QStringLiteral("Дом"), LineKind::Sections);
        const int roof = commands.addSection(2, QStringLiteral("Крыша"), LineKind::Sections);
        t.connect()->exec(QStringLiteral("update Catalog set ParentD = ? where Id = ?"), {house, roof});
        QCOMPARE(commands.move(house, roof, true), CatalogCommands::MoveResult::Nothing);
        QCOMPARE(t.db().scalar(QStringLiteral("select ParentD from Catalog where Id = ?"), {house}).toInt(), 2);
        QVERIFY(!t.db().inTransaction());
    }

    // The other workstation deleted the row this window shows and added a row (which never takes
    // the deleted row's key), or renamed the row: no command of this window touches the other
    // workstation's rows, and each says to refresh.
    void catalogRowChangedElsewhere_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("elsewhere");
        for (const char *command : {"delete", "edit", "copy", "drag", "rename", "add below"})
            for (const char *elsewhere : {"deleted, a section added", "deleted, a work added", "renamed"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(command), QLatin1String(elsewhere))))
                    << QString::fromLatin1(command) << QString::fromLatin1(elsewhere);
    }
    void catalogRowChangedElsewhere()
    {
        QFETCH(QString, command);
        QFETCH(QString, elsewhere);
        TestDatabase t;
        CatalogModel model;
        CatalogCommands commands(t.db(), model);
        commands.reload();
        const int doors = commands.addSection(2, QStringLiteral("Двери"), LineKind::Works);
        const int windows = commands.addSection(2, QStringLiteral("Окна"), LineKind::Works);
        const bool onSection = command == u"rename" || command == u"add below";
        // The row this window acts on has the largest key.
        const int shown = onSection ? commands.addSection(2, QStringLiteral("Откосы"), LineKind::Works)
                                    : commands.addItem(windows, {QStringLiteral("Окно пластиковое"),
                                                                 QStringLiteral("шт"), m("9000")});
        if (elsewhere == u"renamed") {
            t.connect()->exec(QStringLiteral("update Catalog set Name = ? where Id = ?"), {QStringLiteral("Чужое"), shown});
        } else {
            const int newKind = elsewhere == u"deleted, a work added" ? LineKind::Work : LineKind::Works;
            QVERIFY(onOtherWorkstation({QStringLiteral("--replace-catalog"), t.address(), QString::number(shown),
                                        QString::number(newKind), QString::number(newKind == LineKind::Work ? doors : 2)}));
            QCOMPARE(t.db().scalar(QStringLiteral("select max(Id) from Catalog")).toInt(), shown + 1);
        }
        const QList<CatalogRow> before = catalogRows(t.db());

        const std::function<void()> run = [&]() -> std::function<void()> {
            if (command == u"delete")
                return [&] { commands.remove(shown); };
            if (command == u"edit")
                return [&] { commands.editItem(shown, {QStringLiteral("Окно"), QStringLiteral("шт"), m("1")}); };
            if (command == u"copy")
                return [&] { commands.copyItem(shown); };
            if (command == u"drag")
                return [&] { commands.move(shown, doors, false); };
            if (command == u"rename")
                return [&] { commands.renameSection(shown, QStringLiteral("Откосы оконные")); };
            return [&] { commands.addItem(shown, {QStringLiteral("Откос"), QStringLiteral("м"), m("1")}); };
        }();
        try {
            run();
            QFAIL("the command acted on what the other workstation changed");
        } catch (const StoreError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("F5")), qPrintable(error.message()));
        }
        QCOMPARE(catalogRows(t.db()), before);
        QVERIFY(!t.db().inTransaction());
    }

    // The other workstation deleted the work this window shows and added a line (a section, or a
    // work of another name), which never takes the deleted line's key, or renamed the work; or it
    // deleted or renamed a coefficient this window shows, perhaps adding another: this window's
    // command touches nothing and says to refresh.
    void estimateLineGoneElsewhere_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("elsewhere");
        for (const char *command : {"edit", "price", "delete"})
            for (const char *elsewhere : {"deleted, a section added", "deleted, a work added", "renamed"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(command), QLatin1String(elsewhere))))
                    << QString::fromLatin1(command) << QString::fromLatin1(elsewhere);
        for (const char *command : {"edit coefficient", "remove coefficient"})
            for (const char *elsewhere : {"deleted", "deleted, another added", "renamed"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(command), QLatin1String(elsewhere))))
                    << QString::fromLatin1(command) << QString::fromLatin1(elsewhere);
    }
    void estimateLineGoneElsewhere()
    {
        QFETCH(QString, command);
        QFETCH(QString, elsewhere);
        TestDatabase t;
        const int smeta = NewEstimate::create(t.db(), EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 10), 1), {});
        EstimateModel model;
        EstimateCommands commands(t.db(), smeta, model);
        commands.reload();
        const int walls = commands.addSection(1, QStringLiteral("Стены"), LineKind::Works);
        const int plaster = commands.addWork(walls, {QStringLiteral("Штукатурка"), QStringLiteral("м2"), m("10"), m("150")});
        const KoefRow height{commands.addCoefficient(KoefRow{0, smeta, plaster, QStringLiteral("Высота"), m("1.2")}),
                             smeta, plaster, QStringLiteral("Высота"), m("1.2")};

        std::unique_ptr<Database> otherDb = t.connect();
        EstimateModel otherModel;
        EstimateCommands other(*otherDb, smeta, otherModel);
        other.reload();
        if (elsewhere == u"renamed") {
            const QString update = command.endsWith(u"coefficient")
                                       ? QStringLiteral("update BKoef set Name = ? where IdSmeta = ? and Id = ?")
                                       : QStringLiteral("update BContent set Name = ? where IdSmeta = ? and Id = ?");
            otherDb->exec(update, {QStringLiteral("Чужое"), smeta, command.endsWith(u"coefficient") ? height.id : plaster});
        } else if (command.endsWith(u"coefficient")) {
            QVERIFY(other.removeCoefficient(height));
            if (elsewhere == u"deleted, another added")
                QCOMPARE(other.addCoefficient(KoefRow{0, smeta, plaster, QStringLiteral("Зима"), m("1.1")}), height.id + 1);
        } else {
            other.deleteLine(plaster);
            const int added = elsewhere == u"deleted, a work added"
                                  ? other.addWork(walls, {QStringLiteral("Грунтовка"), QStringLiteral("м2"), m("1"), m("5")})
                                  : other.addSection(1, QStringLiteral("Пол"), LineKind::Works);
            QCOMPARE(added, plaster + 1);
        }
        const QList<QStringList> before = contentRows(t.db(), smeta);
        const QList<KoefRow> coefficientsBefore = Coefficients::ofEstimate(t.db(), smeta);

        const WorkValues edited{QStringLiteral("Штукатурка"), QStringLiteral("м2"), m("20"), m("150")};
        try {
            if (command == u"edit")
                commands.editWork(plaster, edited);
            else if (command == u"price")
                commands.setPrice(plaster, m("200"));
            else if (command == u"delete")
                commands.deleteLine(plaster);
            else if (command == u"edit coefficient")
                commands.editCoefficient(height, KoefRow{height.id, smeta, plaster, QStringLiteral("Высота"), m("1.5")});
            else
                commands.removeCoefficient(height);
            QFAIL("the command acted on what the other workstation removed");
        } catch (const StoreError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("F5")), qPrintable(error.message()));
        }
        QCOMPARE(contentRows(t.db(), smeta), before);
        QCOMPARE(Coefficients::ofEstimate(t.db(), smeta), coefficientsBefore);
        QVERIFY(!t.db().inTransaction());
    }

    // Refreshing an estimate the other workstation deleted says so and keeps what the window shows.
    void refreshOfAnEstimateDeletedElsewhere()
    {
        TestDatabase t;
        const int smeta = NewEstimate::create(t.db(), EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 10), 1), {});
        EstimateModel model;
        EstimateCommands commands(t.db(), smeta, model);
        commands.reload();
        commands.addSection(1, QStringLiteral("Стены"), LineKind::Works);
        Journal::deleteEstimate(*t.connect(), *Journal::row(t.db(), smeta));
        QVERIFY_THROWS_EXCEPTION(StoreError, commands.reload());
        QCOMPARE(model.allItems().size(), 2);
    }

    // The journal's "Удалить" deletes only the estimate the list shows, as the list shows it.
    void deletingAnEstimateTheJournalNoLongerShows_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("gone");
        QTest::newRow("deleted") << QStringLiteral("delete") << true;
        // The new one has the same number, date and texts, but never the deleted one's key.
        QTest::newRow("deleted, a new estimate made") << QStringLiteral("replace") << true;
        QTest::newRow("customer changed") << QStringLiteral("customer") << false;
        QTest::newRow("payment added") << QStringLiteral("payment") << false;
    }
    void deletingAnEstimateTheJournalNoLongerShows()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, gone);
        TestDatabase t;
        const int smeta = NewEstimate::create(t.db(), EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 10), 1), {});
        t.setRootTotal(smeta, QStringLiteral("1000"));
        const QList<JournalRow> shown = Journal::load(t.db());
        QCOMPARE(shown.size(), 1);

        std::unique_ptr<Database> other = t.connect();
        if (elsewhere == u"customer") {
            EstimateHeader changed = *EstimateHeaders::load(*other, smeta);
            changed.customer = QStringLiteral("Петров");
            EstimateHeaders::update(*other, changed);
        } else if (elsewhere == u"payment") {
            t.addPayment(smeta, QDate(2009, 3, 11), QStringLiteral("100"));
        } else {
            Journal::deleteEstimate(*other, shown.first());
        }
        if (elsewhere == u"replace") {
            const EstimateHeader proposed = EstimateHeaders::proposeNew(*other, QDate(2009, 3, 10), 1);
            QCOMPARE(NewEstimate::create(*other, proposed, {}), smeta + 1);
        }
        const int estimates = t.count(QStringLiteral("BSmeta"));

        try {
            Journal::deleteEstimate(t.db(), shown.first());
            QFAIL("deleted an estimate the journal does not show");
        } catch (const StoreError &error) {
            QCOMPARE(error.message(),
                     gone ? EstimateHeaders::deletedElsewhereMessage() : Journal::changedElsewhereMessage());
        }
        QCOMPARE(t.count(QStringLiteral("BSmeta")), estimates);
        QCOMPARE(t.count(QStringLiteral("BContent")), estimates);  // the root line of each
        QVERIFY(!t.db().inTransaction());
    }

    // One workstation writes at a time on the server too: while another workstation's write is
    // open, a command waits for it (here until its shortened wait ends) rather than reading a total
    // the other may be changing and writing back its own sum over the other's.
    void writersTakeTurns()
    {
        TestDatabase t;
        if (!t.onServer())
            QSKIP("a database file lets one writer in at a time by itself (BEGIN IMMEDIATE)");
        const int smeta = NewEstimate::create(t.db(), EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 10), 1), {});
        EstimateModel model;
        EstimateCommands commands(t.db(), smeta, model);
        commands.reload();
        const int walls = commands.addSection(1, QStringLiteral("Стены"), LineKind::Works);
        t.db().exec(QStringLiteral("SET lock_timeout = 300"));
        std::unique_ptr<Database> other = t.connect();
        {
            // Holds no row of this estimate: only the turn to write.
            Transaction writing(*other);
            try {
                commands.addWork(walls, {QStringLiteral("Штукатурка"), QStringLiteral("м2"), m("10"), m("150")});
                QFAIL("a command wrote while another workstation's write was open");
            } catch (const StoreError &error) {
                QCOMPARE(error.kind(), StoreError::Kind::Busy);
            }
            writing.commit();
        }
        commands.addWork(walls, {QStringLiteral("Штукатурка"), QStringLiteral("м2"), m("10"), m("150")});
        QCOMPARE(commands.totalBeforeDiscount(), m("1500"));
        QVERIFY(!t.db().inTransaction());
    }

    // The reads of one snapshot agree with each other while another workstation writes: on the
    // server the write goes through and is not seen until the snapshot ends; on a database file
    // its commit waits for the reads and gives up after its wait. The journal read inside it (its
    // refresh while a backup copies the tables) reads in it and leaves it open.
    void readsOfOneSnapshotAgree()
    {
        TestDatabase t;
        const int smeta = t.addEstimate(QDate(2009, 3, 10), 1, QStringLiteral("Иванов"));
        const auto customer = [&] {
            return t.db().scalar(QStringLiteral("select Customer from BSmeta where Id = ?"), {smeta}).toString();
        };
        std::unique_ptr<Database> other = t.connect();
        if (!t.onServer())
            other->exec(QStringLiteral("PRAGMA busy_timeout = 200"));
        const auto renameElsewhere = [&] {
            Transaction writing(*other);
            other->exec(QStringLiteral("update BSmeta set Customer = ? where Id = ?"), {QStringLiteral("Петров"), smeta});
            writing.commit();
        };
        {
            const ReadSnapshot snapshot(t.db());
            QCOMPARE(customer(), QStringLiteral("Иванов"));
            QCOMPARE(Journal::load(t.db()).first().header.customer, QStringLiteral("Иванов"));
            try {
                renameElsewhere();
                QVERIFY(t.onServer());
            } catch (const StoreError &error) {
                QVERIFY(!t.onServer());
                QCOMPARE(error.kind(), StoreError::Kind::Busy);
            }
            QCOMPARE(customer(), QStringLiteral("Иванов"));
        }
        QVERIFY(!t.db().inTransaction());
        renameElsewhere();
        QCOMPARE(customer(), QStringLiteral("Петров"));
    }

    // Both workstations proposed the same number; the one that saves second takes the next.
    void bothTakeTheProposedNumber()
    {
        TestDatabase t;
        const EstimateHeader proposed = EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 11), 1);
        QVERIFY(onOtherWorkstation({QStringLiteral("--create-estimate"), t.address()}));
        const int mine = NewEstimate::create(t.db(), proposed, {}, proposed.nn);
        QCOMPARE(t.db().scalar(QStringLiteral("select count(distinct Nn) from BSmeta")).toInt(), 2);
        QCOMPARE(EstimateHeaders::load(t.db(), mine)->nn, std::optional<int>(2));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 3 && args.at(1).startsWith(u"--"))
        return otherWorkstation(args);
    TestWorkstations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_workstations.moc"
