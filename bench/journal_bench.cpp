// How fast the journal reads its list: the re-read itself (Journal::load), the bare statements
// it runs, through Qt and through SQLite directly, and the whole start from the program folder
// to the shown journal window. The data is the large journal of benchdata.h.

#include "benchdata.h"
#include "benchsupport.h"
#include "datagenerator.h"

#include "app/startup.h"
#include "journal/estimateheader.h"
#include "journal/journal.h"
#include "journal/journalfilter.h"
#include "journal/tfmain.h"
#include "settings/appcontext.h"
#include "storage/database.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace BenchSupport;

// Set only by main, through prepareData, to the folder that BenchData::ensureJournal returns.
// Every benchmark reads it through databaseFile, so none of them may run before main has filled
// it.
QString g_programDir;

// The SQLite file of the generated journal in g_programDir. Both the Qt and the bare SQLite
// benchmarks open this same file.
QString databaseFile()
{
    return DataGenerator::databasePath(g_programDir);
}

// The four statements of Journal::load (journal.cpp), in the order it runs them.
QStringList journalQueries()
{
    // Both bare benchmarks use this list, so if Journal::load changes its statements, this list
    // must change with it to keep the comparison fair. The last statement fills %1 with
    // EstimateHeaders::columns(), so it selects that column list from BSmeta.
    return {
        QStringLiteral("select IdSmeta, Price, Koef from BContent where Tip = 1"),
        QStringLiteral("select KodDoc, sum(Summa) as Summa from Oplata group by KodDoc"),
        QStringLiteral("select KodDoc, sum(Summa) as Summa from Rashod group by KodDoc"),
        QStringLiteral("select %1 from BSmeta order by DateD, Nn").arg(EstimateHeaders::columns()),
    };
}

// Times Journal::load run again and again on one read-only connection. Outside the timed loop it
// also measures how much heap one loaded list keeps.
void BM_JournalReread(benchmark::State &state)
{
    const std::unique_ptr<Database> db = openDatabase(state, databaseFile(), Database::Access::ReadOnly);
    // A null database ends the benchmark before the timed loop, so no timings or counters are
    // reported for it.
    if (!db)
        return;
    // The first read fills the connection's page cache, which keeps its size afterwards; the
    // second one, with nothing else alive, shows what the list itself holds on to.
    QList<JournalRow> rows = Journal::load(*db);
    // The first list must be freed before the baseline is taken. If it were still held, the
    // assignment below would free it while filling the new one, and the difference would come out
    // near zero.
    rows = {};
    const std::size_t before = heapInUse();
    rows = Journal::load(*db);
    // The heap growth across the second load is the memory held by the returned list alone. The
    // connection's cache already has its full size by then.
    const std::size_t listBytes = heapInUse() - before;
    // Checking the count makes sure bytes_per_row divides by the generated number of estimates. It
    // also makes sure the timings refer to the expected journal.
    if (rows.size() != BenchData::Estimates) {
        state.SkipWithError("the journal has the wrong number of rows");
        return;
    }

    // Each assignment frees the previous list inside the measured time, as replacing the model's
    // rows would.
    for (auto _ : state) {
        // As in JournalModel::setRows, the new list replaces the old one, which is freed here.
        rows = Journal::load(*db);
        // Passing the list's data pointer keeps the compiler from dropping the load as unused.
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = static_cast<double>(rows.size());
    // kIs1024 makes the report scale this counter in binary units (KiB, MiB) rather than
    // thousands.
    state.counters["list_bytes"] = benchmark::Counter(static_cast<double>(listBytes), benchmark::Counter::kDefaults,
                                                      benchmark::Counter::kIs1024);
    // For example, a list of 5,000,000 bytes over 10,000 rows gives 500 bytes a row. rows.size()
    // cannot be zero here, because of the count check above.
    state.counters["bytes_per_row"] = static_cast<double>(listBytes) / static_cast<double>(rows.size());
}

// The four statements with every value read as a QVariant but no journal rows built. This is the
// part of the re-read that Qt's query layer alone accounts for.
void BM_JournalBareQueries_Qt(benchmark::State &state)
{
    const std::unique_ptr<Database> db = openDatabase(state, databaseFile(), Database::Access::ReadOnly);
    if (!db)
        return;
    const QSqlDatabase connection = db->connection();
    const QStringList queries = journalQueries();
    std::int64_t rowsRead = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter is the sum of rows from the four statements of one
        // pass, not a total over all iterations.
        rowsRead = 0;
        for (const QString &sql : queries) {
            // A fresh query is made and prepared inside the loop, so statement preparation is part
            // of each measured pass.
            QSqlQuery query(connection);
            // Forward-only queries let Qt drop each row after next(), instead of keeping them for
            // backward moves.
            query.setForwardOnly(true);
            if (!query.prepare(sql) || !query.exec()) {
                state.SkipWithError(query.lastError().text().toStdString().c_str());
                return;
            }
            // The column count is read once per statement from its record, not once per row.
            const int columns = query.record().count();
            while (query.next()) {
                for (int c = 0; c < columns; ++c) {
                    // Reading every column forces the conversion into QVariant, which is the cost
                    // being compared with the bare SQLite path.
                    QVariant value = query.value(c);
                    benchmark::DoNotOptimize(value);
                }
                ++rowsRead;
            }
        }
    }
    state.counters["rows"] = static_cast<double>(rowsRead);
}

// The same statements through the SQLite C interface on a connection of its own, opened read-only.
// Neither Database nor Qt's driver is involved.
void BM_JournalBareQueries_Sqlite(benchmark::State &state)
{
    sqlite3 *handle = nullptr;
    const QByteArray path = databaseFile().toUtf8();
    // sqlite3_open_v2 may hand back a handle even when it fails. So the message comes from the
    // handle when there is one, and the handle is closed in either case.
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError(handle ? sqlite3_errmsg(handle) : "cannot open the database");
        sqlite3_close(handle);
        return;
    }
    // The UTF-8 conversion is done once, outside the timed loop.
    std::vector<QByteArray> queries;
    for (const QString &sql : journalQueries())
        queries.push_back(sql.toUtf8());

    std::int64_t rowsRead = 0;
    for (auto _ : state) {
        rowsRead = 0;
        for (const QByteArray &sql : queries) {
            sqlite3_stmt *statement = nullptr;
            // The explicit byte length means SQLite does not have to scan for a terminating zero.
            if (sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &statement, nullptr)
                != SQLITE_OK) {
                // A failed prepare leaves statement null, so only the connection needs closing
                // before the benchmark ends.
                state.SkipWithError(sqlite3_errmsg(handle));
                sqlite3_close(handle);
                return;
            }
            const int columns = sqlite3_column_count(statement);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    // Each value is fetched in its stored type, so SQLite does no conversion. NULL
                    // values fall into default and read nothing.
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
                        // The length is taken after the text pointer, so it measures the same
                        // UTF-8 form that was just fetched.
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
            // Finalizing every statement on each pass means the next pass prepares it again, just
            // as the Qt variant does.
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(handle);
    state.counters["rows"] = static_cast<double>(rowsRead);
}

// The first start in the process also loads fonts, styles and the database driver.
std::optional<double> g_coldStartMs;

// Wall time from opening the workplace in g_programDir to the journal window painted with all its
// rows. Each iteration builds and tears down the whole workplace.
void BM_StartupToShownJournal(benchmark::State &state)
{
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::unique_ptr<AppContext> context = Startup::openWorkplace(g_programDir);
        if (!context) {
            state.SkipWithError("the workplace did not open");
            return;
        }
        auto window = std::make_unique<TfMain>(*context);
        // The watch is attached before show(), so the first paint of the list's viewport cannot be
        // missed.
        PaintWatch watch(window->list()->viewport());
        window->show();
        // Only returns true once the model holds every generated row and the viewport has painted
        // at least once after that setup.
        const bool shown = processEventsUntil(
                               [&] { return window->listModel()->rowCount() == BenchData::Estimates && watch.painted(); })
                               .has_value();
        const double elapsed = seconds(Clock::now() - start);
        if (!shown) {
            state.SkipWithError("the journal did not show its rows within 30 s");
            return;
        }
        // With UseManualTime this figure is the only time reported. Closing the window and
        // releasing the context below stay outside it.
        state.SetIterationTime(elapsed);
        // g_coldStartMs is global and is set only once, so it keeps the very first iteration in
        // the process. That may be a warm-up iteration, and it holds for all five repetitions.
        if (!g_coldStartMs)
            g_coldStartMs = elapsed * 1000.0;

        // The window was built on *context, so it is closed before the context is released.
        closeNow(window);
        context.reset();
    }
    // The value stays 0 if no iteration succeeded. The summary prints the cold start only when it
    // is above 0.
    state.counters["cold_start_ms"] = g_coldStartMs.value_or(0.0);
}

// Only aggregates are reported for the five repetitions, and the summary reads their medians.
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
// MinWarmUpTime runs untimed iterations first, so the median leaves out the first start's loading
// of fonts, styles and the driver.
BENCHMARK(BM_StartupToShownJournal)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinWarmUpTime(1.0)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// After the console report, the medians side by side and their ratios.
class JournalSummary : public SummaryReporter
{
protected:
    // Each line is printed only when its median or counter exists. Ratios are printed only when
    // the divisor is above zero.
    void printSummary() const override
    {
        const std::optional<double> reread = ms("BM_JournalReread");
        const std::optional<double> bareQt = ms("BM_JournalBareQueries_Qt");
        const std::optional<double> bareSqlite = ms("BM_JournalBareQueries_Sqlite");
        const std::optional<double> startup = ms("BM_StartupToShownJournal");
        // The second argument is left empty, because this benchmark is registered without an
        // argument.
        const std::optional<double> listBytes = counter("BM_JournalReread", {}, "list_bytes");
        const std::optional<double> coldStart = counter("BM_StartupToShownJournal", {}, "cold_start_ms");

        std::printf("\nSummary (medians)\n");
        if (reread)
            std::printf("  journal re-read (Journal::load)     %9.1f ms\n", *reread);
        if (bareQt)
            std::printf("  bare queries through Qt             %9.1f ms\n", *bareQt);
        if (bareSqlite)
            std::printf("  bare queries through SQLite         %9.1f ms\n", *bareSqlite);
        // For example, a re-read of 30 ms over bare Qt queries of 20 ms prints 1.50.
        if (reread && bareQt && *bareQt > 0)
            std::printf("  re-read / bare Qt                   %9.2f\n", *reread / *bareQt);
        if (reread && bareSqlite && *bareSqlite > 0)
            std::printf("  re-read / bare SQLite               %9.2f\n", *reread / *bareSqlite);
        if (startup)
            std::printf("  start-up to shown journal           %9.1f ms\n", *startup);
        if (coldStart && *coldStart > 0)
            std::printf("  first start-up in the process       %9.1f ms\n", *coldStart);
        // The bytes a row are divided by BenchData::Estimates, not by the rows counter. The count
        // check in BM_JournalReread guarantees that the two are equal.
        if (listBytes)
            std::printf("  loaded list on the heap             %9.2f MiB (%.0f bytes a row)\n",
                        *listBytes / (1024.0 * 1024.0), *listBytes / BenchData::Estimates);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // On false the program exits with 1 before any Qt application or data is created.
    if (!takeBenchmarkArguments(argc, argv))
        return 1;
    Application app(argc, argv);
    // Creates the journal data (or reuses it) and sets g_programDir before any benchmark is run. A
    // failure exits with 1.
    if (!app.prepareData([](const QString &dataDir) { g_programDir = BenchData::ensureJournal(dataDir); }))
        return 1;

    JournalSummary reporter;
    reporter.runAndSummarize();
    benchmark::Shutdown();
    return 0;
}
