// A workstation that dies in the middle of its work (power cut, killed process) leaves a database
// that opens normally, passes SQLite's integrity check, keeps the estimate's totals right and
// holds every command that was committed before the death.
//
// The test runs itself as a child ("--work") that edits three estimates at random, writing one
// line to a log before each command ("intent") and one after its commit ("done"), and kills it
// with SIGKILL at random moments.
#include "estimate/coefficients.h"
#include "estimate/estimatecommands.h"
#include "estimate/estimatemodel.h"
#include "estimate/newestimate.h"
#include "journal/estimateheader.h"
#include "storage/databasefile.h"
#include "storage/storeerror.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

constexpr int Estimates = 3;
constexpr int Kills = 50;

// ---- the child ---------------------------------------------------------------------------------

class Worker
{
public:
    Worker(const QString &address, const QString &log, quint32 seed)
        : m_db(TestDatabase::connectTo(address)), m_log(log), m_random(seed), m_prefix(QString::number(seed))
    {
        if (!m_log.open(QIODevice::Append | QIODevice::Unbuffered))
            qFatal("cannot write the log");
        for (int e = 1; e <= Estimates; ++e) {
            m_models.push_back(std::make_unique<EstimateModel>());
            m_commands.push_back(std::make_unique<EstimateCommands>(*m_db, e, *m_models.back()));
            m_commands.back()->reload();
        }
    }

    [[noreturn]] void run()
    {
        write(QStringLiteral("ready"));
        for (int n = 0;; ++n) {
            const int e = m_random.bounded(Estimates);
            try {
                step(*m_commands[e], *m_models[e], n);
            } catch (const StoreError &error) {
                qFatal("command failed: %s", qPrintable(error.fullText()));
            }
        }
    }

private:
    void write(const QString &line) { m_log.write((line + u'\n').toUtf8()); }

    QList<int> ofKind(const EstimateModel &model, int tip) const
    {
        QList<int> ids;
        for (const ContentLine &line : model.allItems()) {
            if (line.tip == tip)
                ids.append(line.id);
        }
        return ids;
    }

    int pick(const QList<int> &ids) { return ids.at(m_random.bounded(int(ids.size()))); }
    Money amount(int low, int high) { return Money::fromUnits(qint64(m_random.bounded(low, high)) * 100); }

    // One random command, logged before it starts and after its commit.
    void step(EstimateCommands &c, const EstimateModel &model, int n)
    {
        const QList<int> groups = ofKind(model, LineKind::Works);
        const QList<int> works = ofKind(model, LineKind::Work);
        const int choice = m_random.bounded(100);
        const QString id = QStringLiteral("%1 %2").arg(m_prefix).arg(n);
        if (groups.isEmpty() || choice < 10) {
            const QList<int> parents = ofKind(model, LineKind::Sections) << 1;
            const int parent = pick(parents);
            const int tip = m_random.bounded(2) ? LineKind::Works : LineKind::Sections;
            write(QStringLiteral("intent %1 section").arg(id));
            c.addSection(parent, QStringLiteral("Раздел %1").arg(id), tip);
        } else if (works.isEmpty() || choice < 45) {
            const QString name = QStringLiteral("Работа %1").arg(id);
            write(QStringLiteral("intent %1 add %2").arg(id, name));
            c.addWork(pick(groups), {name, QStringLiteral("м2"), amount(1, 5000), amount(100, 90000)});
        } else if (choice < 65) {
            const ContentLine line = *model.item(pick(works));
            const WorkValues values{line.name, line.edIzm, amount(1, 5000), amount(100, 90000)};
            write(QStringLiteral("intent %1 edit %2|%3|%4").arg(id, line.name, values.kol.toString(), values.price.toString()));
            c.editWork(line.id, values);
        } else if (choice < 75) {
            const ContentLine line = *model.item(pick(works));
            write(QStringLiteral("intent %1 delete %2").arg(id, line.name));
            c.deleteLine(line.id);
        } else if (choice < 78) {
            // A whole section goes, with every work below it.
            const int section = pick(groups);
            QStringList names;
            for (int below : model.subtreeOf(section)) {
                if (model.item(below)->tip == LineKind::Work)
                    names.append(model.item(below)->name);
            }
            write(QStringLiteral("intent %1 delete %2").arg(id, names.join(u'|')));
            c.deleteLine(section);
        } else if (choice < 92) {
            const QList<int> lines = m_random.bounded(2) ? groups : (works.isEmpty() ? groups : works);
            write(QStringLiteral("intent %1 coefficient").arg(id));
            c.addCoefficient(KoefRow{0, c.smetaId(), pick(lines), QStringLiteral("Зима"),
                                      Money::fromUnits(m_random.bounded(5000, 20000))});
        } else {
            write(QStringLiteral("intent %1 move").arg(id));
            c.moveUp(pick(works.isEmpty() ? groups : works));
        }
        write(QStringLiteral("done %1").arg(id));
    }

    std::unique_ptr<Database> m_db;
    QFile m_log;
    QRandomGenerator m_random;
    QString m_prefix;
    std::vector<std::unique_ptr<EstimateModel>> m_models;
    std::vector<std::unique_ptr<EstimateCommands>> m_commands;
};

// ---- what the log says must be there -----------------------------------------------------------

struct Expected
{
    QSet<QString> present;                     // added, and no command since touched them
    QSet<QString> absent;                      // deleted by a committed command
    QHash<QString, QPair<Money, Money>> values; // Kol and Price of the last committed edit
};

// Walks the log: a work's fate is known when the last command that touched it was committed.
Expected expectedFrom(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no log");
    struct Intent
    {
        QString kind;
        QStringList names;
        QStringList edit;
    };
    QHash<QString, Intent> open;  // intents not yet done, by command
    QHash<QString, QString> lastTouch;  // work name → the last command that touched it
    QHash<QString, bool> lastDone;      // that command was committed
    QHash<QString, Intent> lastIntent;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line == u"ready")
            continue;
        const QStringList words = line.split(u' ');
        const QString command = words.at(1) + u' ' + words.at(2);
        if (words.at(0) == u"done") {
            const Intent intent = open.take(command);
            for (const QString &name : intent.names) {
                if (lastTouch.value(name) == command)
                    lastDone[name] = true;
            }
            continue;
        }
        Intent intent{words.at(3), {}, {}};
        const QString rest = words.mid(4).join(u' ');
        if (intent.kind == u"add" || intent.kind == u"delete")
            intent.names = rest.isEmpty() ? QStringList() : rest.split(u'|');
        else if (intent.kind == u"edit") {
            intent.edit = rest.split(u'|');
            intent.names = {intent.edit.first()};
        }
        for (const QString &name : intent.names) {
            lastTouch[name] = command;
            lastDone[name] = false;
            lastIntent[name] = intent;
        }
        open.insert(command, intent);
    }
    Expected expected;
    for (auto it = lastTouch.cbegin(); it != lastTouch.cend(); ++it) {
        if (!lastDone.value(it.key()))
            continue;  // its last command may or may not have been committed
        const Intent &intent = lastIntent[it.key()];
        if (intent.kind == u"delete") {
            expected.absent.insert(it.key());
        } else {
            expected.present.insert(it.key());
            if (intent.kind == u"edit")
                expected.values.insert(it.key(), {*Money::parse(intent.edit.at(1)), *Money::parse(intent.edit.at(2))});
        }
    }
    return expected;
}

} // namespace

class TestCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedWorkstationsLoseNothingCommitted()
    {
        TestDatabase t;
        for (int e = 1; e <= Estimates; ++e) {
            EstimateHeader header = EstimateHeaders::proposeNew(t.db(), QDate(2009, 3, 10), 1);
            QCOMPARE(NewEstimate::create(t.db(), header, {}), e);
        }
        const QString file = DatabaseFile::pathIn(t.databaseDir());  // on SQLite
        const QString log = t.programDir() + QStringLiteral("/commands.log");
        QRandomGenerator random(20091203);
        int hotJournals = 0;
        for (int kill = 0; kill < Kills; ++kill) {
            // Each child names its works after its own seed, different for every child.
            const QString seed = QString::number(kill * 1000 + random.bounded(1000));
            const qint64 logged = QFile(log).size();
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--work"), t.address(), log, seed});
            QVERIFY(child.waitForStarted());
            // Killed some time after it began to work, at a moment of its own.
            QTRY_VERIFY_WITH_TIMEOUT(QFile(log).size() > logged || child.state() != QProcess::Running, 30000);
            QTest::qWait(random.bounded(20, 400));
            QCOMPARE(child.state(), QProcess::Running);  // no command of the child failed
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            if (t.onServer())
                continue;  // the server rolls back the dead connection's transaction itself
            hotJournals += QFile::exists(file + QStringLiteral("-journal")) ? 1 : 0;

            DatabaseFile::Opened opened = DatabaseFile::open(t.databaseDir());
            QVERIFY2(opened.status == DatabaseFile::Opened::Status::Ready, qPrintable(opened.problem));
            QCOMPARE(opened.db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        }
        qInfo("%d kills, %d of them left a hot journal", Kills, hotJournals);
        checkEstimates(t.db());
        checkLog(t.db(), log);
    }

private:
    // The editor's invariants in every estimate, as the database holds it.
    void checkEstimates(Database &db)
    {
        for (int e = 1; e <= Estimates; ++e) {
            EstimateModel model;
            EstimateCommands reader(db, e, model);
            reader.reload();
            const QList<ContentLine> lines = model.allItems();
            QVERIFY(model.item(1));
            QHash<int, Money> sums;
            for (const ContentLine &line : lines) {
                if (line.id == 1)
                    continue;
                const ContentLine *parent = model.item(line.parentD);
                QVERIFY2(parent, "a line without its parent");
                QCOMPARE(line.koefOut, parent->koef * parent->koefOut);
                sums[line.parentD] += line.contribution();
            }
            for (const ContentLine &line : lines) {
                if (LineKind::isSection(line.tip))
                    QCOMPARE(line.price.value_or(Money()), sums.value(line.id));
            }
            // Every coefficient belongs to a line, and every line's Koef is the product of its own.
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from BKoef k where IdSmeta = ? and not exists "
                                              "(select 1 from BContent c where c.IdSmeta = k.IdSmeta and c.Id = k.IdRec)"),
                               {e}).toInt(), 0);
            for (const ContentLine &line : lines)
                QCOMPARE(line.koef, Coefficients::product(Coefficients::ofLine(db, e, line.id)));
        }
    }

    // Every committed command is there.
    void checkLog(Database &db, const QString &log)
    {
        const Expected expected = expectedFrom(log);
        // Enough committed work to check, whatever the machine's speed.
        QVERIFY2(expected.present.size() + expected.absent.size() > 30,
                 qPrintable(QStringLiteral("%1 present, %2 absent").arg(expected.present.size()).arg(expected.absent.size())));
        QHash<QString, ContentLine> works;
        QSqlQuery query = db.exec(QStringLiteral("select %1 from BContent where Tip = 4").arg(ContentLine::columns()));
        while (query.next()) {
            const ContentLine line = ContentLine::fromQuery(query);
            works.insert(line.name, line);
        }
        for (const QString &name : expected.present)
            QVERIFY2(works.contains(name), qPrintable(name + QStringLiteral(" was committed but is gone")));
        for (const QString &name : expected.absent)
            QVERIFY2(!works.contains(name), qPrintable(name + QStringLiteral(" was deleted but is there")));
        for (auto it = expected.values.cbegin(); it != expected.values.cend(); ++it) {
            QCOMPARE(works.value(it.key()).kol, std::optional<Money>(it.value().first));
            QCOMPARE(works.value(it.key()).price, std::optional<Money>(it.value().second));
        }
    }
};

int main(int argc, char *argv[])
{
    if (argc == 5 && qstrcmp(argv[1], "--work") == 0) {
        QCoreApplication app(argc, argv);
        Worker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toUInt()).run();
    }
    QCoreApplication app(argc, argv);
    TestCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash.moc"
