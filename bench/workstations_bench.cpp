// Two workstations creating estimates at the same moment, as two processes of this program on one
// database: each creates its share of the estimates, each with a section, two works and a
// payment, every one a command of its own as the windows run them. Afterwards the database is
// checked: no duplicate keys or numbers, no lost rows, and no command failed. Run on one SQLite
// file on the local disk and, when KORVENA_BENCH_PG names one, on a PostgreSQL server.
//
//   workstations_bench [ESTIMATES]        both stores, ESTIMATES in all (default 10,000)

#include "estimate/estimatecommands.h"
#include "estimate/estimatemodel.h"
#include "estimate/newestimate.h"
#include "finance/finance.h"
#include "journal/estimateheader.h"
#include "storage/database.h"
#include "storage/databasefile.h"
#include "storage/schema.h"
#include "storage/storeerror.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// "sqlite <file>" or "server <host> <port> <schema>" on the command line of a child.
std::unique_ptr<Database> openStore(const QStringList &address)
{
    // The first word picks the store. For the server, a schema is optional, and value(3) gives an
    // empty string when it is absent.
    if (address.at(0) == u"sqlite")
        return Database::openSqlite(address.at(1));
    ServerLocation location;
    location.host = address.at(1);
    location.port = address.at(2).toInt();
    location.database = QStringLiteral("postgres");
    location.user = QStringLiteral("postgres");
    location.schema = address.value(3);
    return Database::openServer(location);
}

// One estimate as a user makes it: the header, a section, two works, a payment.
void createOne(Database &db, int worker, int n)
{
    // The header number proposed here is handed to NewEstimate::create separately, next to the
    // header.
    EstimateHeader header = EstimateHeaders::proposeNew(db, QDate(2026, 12, 13), 1);
    const std::optional<int> proposed = header.nn;
    header.objectD = QStringLiteral("Объект %1-%2").arg(worker).arg(n);
    // The returned id is the new estimate, which the commands below and the payment refer to.
    const int smeta = NewEstimate::create(db, header, {}, proposed);
    EstimateModel model;
    EstimateCommands commands(db, smeta, model);
    commands.reload();
    const int section = commands.addSection(1, QStringLiteral("Работы"), LineKind::Works);
    commands.addWork(section, {QStringLiteral("Штукатурка"), QStringLiteral("м2"), Money::fromInt(10), Money::fromInt(350)});
    commands.addWork(section, {QStringLiteral("Покраска"), QStringLiteral("м2"), Money::fromInt(10), Money::fromInt(120)});
    Finance::add(db, Finance::Book::Payments, {0, QDate(2026, 12, 13), smeta, Money::fromInt(1000), QStringLiteral("аванс")});
}

// Child mode takes the worker number, the number of estimates to create and the store address.
// Each estimate is created in its own try, so one failing command does not stop the rest.
int runChild(const QStringList &args)
{
    const int worker = args.at(0).toInt();
    const int count = args.at(1).toInt();
    const std::unique_ptr<Database> db = openStore(args.mid(2));
    int failed = 0;
    for (int n = 1; n <= count; ++n) {
        try {
            createOne(*db, worker, n);
        } catch (const StoreError &error) {
            ++failed;
            std::fprintf(stderr, "worker %d, estimate %d: %s\n", worker, n, qPrintable(error.fullText()));
        }
    }
    // The failure count goes to standard output, where the parent reads it. The exit code stays 0
    // even when commands failed.
    std::printf("%d\n", failed);
    return 0;
}

struct Figures
{
    double seconds = 0;
    int failed = 0;
    int estimates = 0, lines = 0, payments = 0;
    int duplicateNumbers = 0, withoutRoot = 0, strayLines = 0;
};

int scalar(Database &db, const char *sql)
{
    return db.scalar(QString::fromUtf8(sql)).toInt();
}

// Starts this same executable twice in child mode, each with half the estimates. It times until
// both have finished, then counts what reached the database.
Figures runStore(const QStringList &address, int estimates)
{
    Figures figures;
    QElapsedTimer timer;
    timer.start();
    QProcess workers[2];
    for (int w = 0; w < 2; ++w) {
        // Children's errors go straight to this terminal. Standard output is kept for the failure
        // count.
        workers[w].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        workers[w].start(QCoreApplication::applicationFilePath(),
                         QStringList{QStringLiteral("--child"), QString::number(w + 1), QString::number(estimates / 2)}
                             + address);
    }
    for (QProcess &worker : workers) {
        // A timeout of -1 means waiting without limit.
        worker.waitForFinished(-1);
        const bool ok = worker.exitStatus() == QProcess::NormalExit && worker.exitCode() == 0;
        // A child that crashed or exited with a nonzero code has all of its share counted as
        // failed.
        figures.failed += ok ? worker.readAllStandardOutput().trimmed().toInt() : estimates / 2;
    }
    figures.seconds = static_cast<double>(timer.elapsed()) / 1000.0;

    // The database is checked only after both children have exited.
    const std::unique_ptr<Database> db = openStore(address);
    figures.estimates = scalar(*db, "select count(*) from BSmeta");
    figures.lines = scalar(*db, "select count(*) from BContent");
    figures.payments = scalar(*db, "select count(*) from Oplata");
    // For example, 10,000 estimates with 9,998 distinct numbers gives 2. Rows whose Nn is NULL
    // also count here, because count(distinct) skips NULL.
    figures.duplicateNumbers = scalar(*db, "select count(*) - count(distinct Nn) from BSmeta");
    // Counts estimates that have no BContent row with Id 1.
    figures.withoutRoot = scalar(*db, "select count(*) from BSmeta s where not exists "
                                      "(select 1 from BContent c where c.IdSmeta = s.Id and c.Id = 1)");
    // Counts lines whose IdSmeta matches no estimate.
    figures.strayLines = scalar(*db, "select count(*) from BContent c where not exists "
                                     "(select 1 from BSmeta s where s.Id = c.IdSmeta)");
    return figures;
}

void print(const char *store, const Figures &f, int estimates)
{
    // The expected totals are four lines and one payment for each estimate.
    std::printf("%-28s %7.1f s  commands failed %d  estimates %d/%d  lines %d/%d  payments %d/%d  "
                "duplicate numbers %d  without root %d  stray lines %d\n",
                store, f.seconds, f.failed, f.estimates, estimates, f.lines, estimates * 4, f.payments, estimates,
                f.duplicateNumbers, f.withoutRoot, f.strayLines);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Child mode is checked first, so a child never creates a store of its own.
    if (args.value(0) == u"--child")
        return runChild(args.mid(1));
    const int estimates = args.isEmpty() ? 10000 : args.at(0).toInt();

    try {
        // The temporary folder, and the SQLite file in it, are removed when dir goes out of scope.
        QTemporaryDir dir;
        DatabaseFile::createEmpty(dir.path());
        print("two processes, SQLite file", runStore({QStringLiteral("sqlite"), DatabaseFile::pathIn(dir.path())}, estimates),
              estimates);

        const QString named = qEnvironmentVariable("KORVENA_BENCH_PG");
        if (named.isEmpty()) {
            std::printf("no server named in KORVENA_BENCH_PG: the server run is skipped\n");
            return 0;
        }
        // The server address without a schema. The port stays as text, as openStore expects.
        const QStringList server{QStringLiteral("server"), named.section(u':', 0, 0), named.section(u':', 1, 1)};
        // Naming the schema by process id keeps runs that happen at the same time apart.
        const QString schema = QStringLiteral("workstations_%1").arg(QCoreApplication::applicationPid());
        openStore(server)->exec(QStringLiteral("create schema %1").arg(schema));
        Schema::create(*openStore(server + QStringList{schema}));
        print("two processes, server", runStore(server + QStringList{schema}, estimates), estimates);
        // The schema and all its tables are dropped once the figures have been printed.
        openStore(server)->exec(QStringLiteral("drop schema %1 cascade").arg(schema));
    } catch (const StoreError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.fullText()));
        return 1;
    }
    return 0;
}
