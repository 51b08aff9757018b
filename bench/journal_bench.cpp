// How fast the journal reads its list: the re-read itself (Journal::load), the bare statements
// it runs, through Qt and through SQLite directly, and the whole start from the program folder
// to the shown journal window. The data is the large journal of benchdata.h.

#include "benchdata.h"

#include "app/startup.h"
#include "journal/estimateheader.h"
#include "journal/journal.h"
#include "journal/journalfilter.h"
#include "journal/tfmain.h"
#include "settings/appcontext.h"
#include "storage/database.h"
#include "storage/storeerror.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

QString g_programDir;

QString databaseFile()
{
    return BenchData::databasePath(g_programDir);
}

// The four statements of Journal::load (journal.cpp), in the order it runs them.
QStringList journalQueries()
{
    return {
        QStringLiteral("select IdSmeta, Price, Koef from BContent where Tip = 1"),
        QStringLiteral("select KodDoc, sum(Summa) as Summa from Oplata group by KodDoc"),
        QStringLiteral("select KodDoc, sum(Summa) as Summa from Rashod group by KodDoc"),
        QStringLiteral("select %1 from BSmeta order by DateD, Nn").arg(EstimateHeaders::columns()),
    };
}

// Bytes the allocator has handed out and not taken back: small blocks from the arena and large
// ones mapped on their own.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_JournalReread(benchmark::State &state)
{
    std::unique_ptr<Database> db;
    try {
        db = Database::openSqlite(databaseFile(), Database::Access::ReadOnly);
    } catch (const StoreError &error) {
        state.SkipWithError(error.what());
        return;
    }
    // The first read fills the connection's page cache, which keeps its size afterwards; the
    // second one, with nothing else alive, shows what the list itself holds on to.
    QList<JournalRow> rows = Journal::load(*db);
    rows = {};
    const std::size_t before = heapInUse();
    rows = Journal::load(*db);
    const std::size_t listBytes = heapInUse() - before;
    if (rows.size() != BenchData::Estimates) {
        state.SkipWithError("the journal has the wrong number of rows");
        return;
    }

    for (auto _ : state) {
        // As in JournalModel::setRows, the new list replaces the old one, which is freed here.
        rows = Journal::load(*db);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["list_bytes"] = benchmark::Counter(static_cast<double>(listBytes), benchmark::Counter::kDefaults,
                                                      benchmark::Counter::kIs1024);
    state.counters["bytes_per_row"] = static_cast<double>(listBytes) / static_cast<double>(rows.size());
}

void BM_JournalBareQueries_Qt(benchmark::State &state)
{
    std::unique_ptr<Database> db;
    try {
        db = Database::openSqlite(databaseFile(), Database::Access::ReadOnly);
    } catch (const StoreError &error) {
        state.SkipWithError(error.what());
        return;
    }
    const QSqlDatabase connection = db->connection();
    const QStringList queries = journalQueries();
    std::int64_t rowsRead = 0;
    for (auto _ : state) {
        rowsRead = 0;
        for (const QString &sql : queries) {
            QSqlQuery query(connection);
            query.setForwardOnly(true);
            if (!query.prepare(sql) || !query.exec()) {
                state.SkipWithError(query.lastError().text().toStdString().c_str());
                return;
            }
            const int columns = query.record().count();
            while (query.next()) {
                for (int c = 0; c < columns; ++c) {
                    QVariant value = query.value(c);
                    benchmark::DoNotOptimize(value);
                }
                ++rowsRead;
            }
        }
    }
    state.counters["rows"] = static_cast<double>(rowsRead);
}

void BM_JournalBareQueries_Sqlite(benchmark::State &state)
{
    sqlite3 *handle = nullptr;
    const QByteArray path = databaseFile().toUtf8();
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError(handle ? sqlite3_errmsg(handle) : "cannot open the database");
        sqlite3_close(handle);
        return;
    }
    std::vector<QByteArray> queries;
    for (const QString &sql : journalQueries())
        queries.push_back(sql.toUtf8());

    std::int64_t rowsRead = 0;
    for (auto _ : state) {
        rowsRead = 0;
        for (const QByteArray &sql : queries) {
            sqlite3_stmt *statement = nullptr;
            if (sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &statement, nullptr)
                != SQLITE_OK) {
                state.SkipWithError(sqlite3_errmsg(handle));
                sqlite3_close(handle);
                return;
            }
            const int columns = sqlite3_column_count(statement);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(statement, c)) {
                    case SQLITE_INTEGER: {
                        sqlite3_int64 value = sqlite3_column_int64(statement, c);
                        benchmark::DoNotOptimize(value);
                        break;
                    }
                    case SQLITE_FLOAT: {
                        double value = sqlite3_column_double(statement, c);
                        benchmark::DoNotOptimize(value);
                        break;
                    }
                    case SQLITE_TEXT: {
                        const unsigned char *text = sqlite3_column_text(statement, c);
                        int bytes = sqlite3_column_bytes(statement, c);
                        benchmark::DoNotOptimize(text);
                        benchmark::DoNotOptimize(bytes);
                        break;
                    }
                    case SQLITE_BLOB: {
                        const void *blob = sqlite3_column_blob(statement, c);
                        benchmark::DoNotOptimize(blob);
                        break;
                    }
                    default:
                        break;
                    }
                }
                ++rowsRead;
            }
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(handle);
    state.counters["rows"] = static_cast<double>(rowsRead);
}

// Counts the paint events of one widget.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QObject *watched) { watched->installEventFilter(this); }
    bool painted() const { return m_paints > 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_paints = 0;
};

// The first start in the process also loads fonts, styles and the database driver.
std::optional<double> g_coldStartMs;

void BM_StartupToShownJournal(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::unique_ptr<AppContext> context = Startup::openWorkplace(g_programDir);
        if (!context) {
            state.SkipWithError("the workplace did not open");
            return;
        }
        auto window = std::make_unique<TfMain>(*context);
        PaintWatch watch(window->list()->viewport());
        window->show();
        const QDeadlineTimer deadline(30000);
        while (!(window->listModel()->rowCount() == BenchData::Estimates && watch.painted()) && !deadline.hasExpired())
            QCoreApplication::processEvents();
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        if (deadline.hasExpired()) {
            state.SkipWithError("the journal did not show its rows within 30 s");
            return;
        }
        state.SetIterationTime(elapsed.count());
        if (!g_coldStartMs)
            g_coldStartMs = elapsed.count() * 1000.0;

        window.reset();
        context.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["cold_start_ms"] = g_coldStartMs.value_or(0.0);
}

BENCHMARK(BM_JournalReread)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_JournalBareQueries_Qt)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_JournalBareQueries_Sqlite)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartupToShownJournal)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinWarmUpTime(1.0)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The console report, and afterwards the figures side by side: the medians of the repetitions
// (or the single run when there is only one) and their ratios.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, so a log or a pipe gets plain text.
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string &name = run.run_name.function_name;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !m_results.count(name)))
                m_results[name] = run;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printSummary() const
    {
        const auto ms = [this](const char *name) -> std::optional<double> {
            const auto it = m_results.find(name);
            if (it == m_results.end())
                return std::nullopt;
            return it->second.GetAdjustedRealTime() * scaleToMs(it->second.time_unit);
        };
        const auto counter = [this](const char *name, const char *key) -> std::optional<double> {
            const auto it = m_results.find(name);
            if (it == m_results.end() || !it->second.counters.count(key))
                return std::nullopt;
            return it->second.counters.at(key).value;
        };
        const std::optional<double> reread = ms("BM_JournalReread");
        const std::optional<double> bareQt = ms("BM_JournalBareQueries_Qt");
        const std::optional<double> bareSqlite = ms("BM_JournalBareQueries_Sqlite");
        const std::optional<double> startup = ms("BM_StartupToShownJournal");
        const std::optional<double> listBytes = counter("BM_JournalReread", "list_bytes");
        const std::optional<double> coldStart = counter("BM_StartupToShownJournal", "cold_start_ms");

        std::printf("\nSummary (medians)\n");
        if (reread)
            std::printf("  journal re-read (Journal::load)     %9.1f ms\n", *reread);
        if (bareQt)
            std::printf("  bare queries through Qt             %9.1f ms\n", *bareQt);
        if (bareSqlite)
            std::printf("  bare queries through SQLite         %9.1f ms\n", *bareSqlite);
        if (reread && bareQt && *bareQt > 0)
            std::printf("  re-read / bare Qt                   %9.2f\n", *reread / *bareQt);
        if (reread && bareSqlite && *bareSqlite > 0)
            std::printf("  re-read / bare SQLite               %9.2f\n", *reread / *bareSqlite);
        if (startup)
            std::printf("  start-up to shown journal           %9.1f ms\n", *startup);
        if (coldStart && *coldStart > 0)
            std::printf("  first start-up in the process       %9.1f ms\n", *coldStart);
        if (listBytes)
            std::printf("  loaded list on the heap             %9.2f MiB (%.0f bytes a row)\n",
                        *listBytes / (1024.0 * 1024.0), *listBytes / BenchData::Estimates);
        std::fflush(stdout);
    }

private:
    static double scaleToMs(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-6;
        case benchmark::kMicrosecond: return 1e-3;
        case benchmark::kMillisecond: return 1.0;
        case benchmark::kSecond: return 1e3;
        }
        return 1.0;
    }

    std::map<std::string, Run> m_results;
};

} // namespace

int main(int argc, char *argv[])
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The windows draw off screen; the runtime folder is one of our own when none is given.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::optional<QTemporaryDir> runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtimeDir.emplace();
        qputenv("XDG_RUNTIME_DIR", runtimeDir->path().toLocal8Bit());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Корвена 2009"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    const QString dataDir = qEnvironmentVariableIsSet("KORVENA_BENCH_DATA")
                                ? qEnvironmentVariable("KORVENA_BENCH_DATA")
                                : QString::fromUtf8(KORVENA_BENCH_DATA_DIR);
    try {
        g_programDir = BenchData::ensureJournal(dataDir);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
