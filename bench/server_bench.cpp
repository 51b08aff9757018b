// The same work on the embedded SQLite file and on a PostgreSQL server, side by side in one run:
// the journal's re-read of 10,000 estimates and one line edit in an estimate of 10,000 lines.
// The server is the one named by KORVENA_BENCH_PG ("host:port", user postgres), which
// scripts/bench starts on the loopback; the benchmark data is copied into schemas of its own
// there once and reused while the server lives.

#include "benchdata.h"
#include "benchsupport.h"
#include "datagenerator.h"
#include "estimatedata.h"

#include "estimate/estimatecommands.h"
#include "estimate/estimatemodel.h"
#include "journal/journal.h"
#include "storage/database.h"
#include "storage/rowcopy.h"
#include "storage/schema.h"
#include "storage/storeerror.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

using namespace BenchSupport;

// BM_EditLine checks the loaded estimate against this count, and uses it to find the estimate by
// its id.
constexpr int Lines = 10000;

QString g_journalDir;
QString g_editorDir;
// Filled in main before prepareData. serverSchema dereferences it, so it must be set before any
// server connection is made.
std::optional<ServerLocation> g_server;

// These values serve as each benchmark's single argument, read by range(0). The summary uses them
// as keys to tell the two runs apart.
enum Store { SQLite = 0, Server = 1 };

// A copy of the server address that differs only in its schema.
ServerLocation serverSchema(const QString &schema)
{
    ServerLocation location = *g_server;
    location.schema = schema;
    return location;
}

// SQLite runs open the generated file. Server runs open the named schema, and a StoreError turns
// into a skipped benchmark that carries the error's full text.
std::unique_ptr<Database> open(benchmark::State &state, const QString &programDir, const QString &schema)
{
    if (state.range(0) == SQLite)
        return openDatabase(state, DataGenerator::databasePath(programDir));
    try {
        return Database::openServer(serverSchema(schema));
    } catch (const StoreError &error) {
        state.SkipWithError(error.fullText().toUtf8().constData());
        return nullptr;
    }
}

// The SQLite database copied into a schema of the server, unless an earlier run left it there.
void copyToServer(const QString &programDir, const QString &schema)
{
    // If the schema already exists, nothing is copied. That is why the data is copied only once
    // while the server lives.
    const std::unique_ptr<Database> main = Database::openServer(serverSchema(QString()));
    if (main->scalar(QStringLiteral("select count(*) from information_schema.schemata where schema_name = ?"), {schema})
            .toInt() > 0)
        return;
    std::fprintf(stderr, "bench data: copying %s to the server...\n", qPrintable(schema));
    main->exec(QStringLiteral("create schema %1").arg(schema));
    const std::unique_ptr<Database> from =
        Database::openSqlite(DataGenerator::databasePath(programDir), Database::Access::ReadOnly);
    const std::unique_ptr<Database> to = Database::openServer(serverSchema(schema));
    // Creating the tables and copying every row are committed together at the end.
    Transaction transaction(*to);
    Schema::create(*to);
    // Catalog is emptied before the copy, so after the commit it holds only the rows copied from
    // the SQLite file.
    to->exec(QStringLiteral("delete from Catalog"));
    for (const TableLayout &table : Schema::tables())
        RowCopy::copyTable(*from, *to, table);
    transaction.commit();
    // Statistics are gathered after the commit, so the planner sees the copied data.
    for (const TableLayout &table : Schema::tables())
        to->exec(QStringLiteral("analyze %1").arg(table.name));
}

// The re-read on each store. The first, untimed load checks the row count and warms the
// connection.
void BM_JournalReread(benchmark::State &state)
{
    const std::unique_ptr<Database> db = open(state, g_journalDir, QStringLiteral("bench_journal"));
    if (!db)
        return;
    QList<JournalRow> rows = Journal::load(*db);
    if (rows.size() != BenchData::Estimates) {
        state.SkipWithError("the journal has the wrong number of rows");
        return;
    }
    for (auto _ : state) {
        rows = Journal::load(*db);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}

// The deepest work line of the estimate: the edit reaches every section above it.
int deepestWork(const EstimateModel &model, int id, int depth, int &bestDepth)
{
    // bestDepth is shared across the whole recursion, so a work line replaces the best one only if
    // it is at least as deep. A result of 0 means no work line lies below id. With work lines at
    // depths 2 and 3, the depth-3 one is returned, and with equal depths the later one visited
    // wins.
    int best = 0;
    for (int child : model.childrenOf(id)) {
        if (model.item(child)->tip == LineKind::Work && depth + 1 >= bestDepth) {
            bestDepth = depth + 1;
            best = child;
        }
        if (const int below = deepestWork(model, child, depth + 1, bestDepth))
            best = below;
    }
    return best;
}

void BM_EditLine(benchmark::State &state)
{
    const std::unique_ptr<Database> db = open(state, g_editorDir, QStringLiteral("bench_editor"));
    if (!db)
        return;
    try {
        EstimateModel model;
        EstimateCommands commands(*db, EstimateData::estimateId(Lines), model);
        commands.reload();
        int depth = 0;
        // The search starts at id 0 with depth 0. Afterwards depth holds the depth of the chosen
        // line, which is reported as a counter.
        const int lineId = deepestWork(model, 0, 0, depth);
        if (model.itemCount() != Lines || lineId == 0) {
            state.SkipWithError("the estimate is not as generated");
            return;
        }
        const ContentLine &line = *model.item(lineId);
        // A missing quantity or price is taken as Money(), so the restoring edit writes that value
        // back.
        const WorkValues original{line.name, line.edIzm, line.kol.value_or(Money()), line.price.value_or(Money())};
        WorkValues changed = original;
        // The changed values differ from the original by one unit of quantity.
        changed.kol += Money::fromInt(1);
        bool isChanged = false;
        for (auto _ : state) {
            // Switching between the two values makes every edit a real change, and every second
            // one brings the line back.
            isChanged = !isChanged;
            commands.editWork(lineId, isChanged ? changed : original);
        }
        // After an odd number of iterations the line is still changed. Restoring it keeps the file
        // and the reused server schema as generated for the next repetition and the next run.
        if (isChanged)
            commands.editWork(lineId, original);
        state.counters["depth"] = depth;
    } catch (const StoreError &error) {
        state.SkipWithError(error.fullText().toUtf8().constData());
    }
}

// Each benchmark runs once per store, and the two runs are told apart by their argument.
BENCHMARK(BM_JournalReread)->Arg(SQLite)->Arg(Server)->Unit(benchmark::kMillisecond)->MinTime(2.0)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_EditLine)->Arg(SQLite)->Arg(Server)->Unit(benchmark::kMillisecond)->MinTime(2.0)
    ->Repetitions(5)->ReportAggregatesOnly(true);

class ServerSummary : public SummaryReporter
{
    void printSummary() const override
    {
        static constexpr int Width = 44;
        std::printf("\nSummary (medians)\n");
        // A missing median is printed as 0. The ratio is printed as 0 unless both medians exist
        // and the SQLite one is above zero.
        const auto row = [this](const char *caption, const char *name) {
            const std::optional<double> sqlite = ms(name, SQLite);
            const std::optional<double> server = ms(name, Server);
            printPadded(caption, Width);
            std::printf("SQLite %9.2f ms   server %9.2f ms   ratio %5.2f\n", sqlite.value_or(0), server.value_or(0),
                        sqlite && server && *sqlite > 0 ? *server / *sqlite : 0.0);
        };
        row("journal re-read, 10,000 estimates", "BM_JournalReread");
        row("one line edit, 10,000-line estimate", "BM_EditLine");

        std::printf("\nGoals on the server\n");
        // The server goals are absolute: 200 ms for the re-read and 20 ms for one edit.
        goal("journal re-read", Width, ms("BM_JournalReread", Server), 200.0, "ms");
        goal("one line edit", Width, ms("BM_EditLine", Server), 20.0, "ms");
        // For example, SQLite at 10 ms and the server at 18 ms gives 1.8, which is under the goal
        // of 2.0.
        const auto ratio = [this](const char *name) -> std::optional<double> {
            const std::optional<double> sqlite = ms(name, SQLite);
            const std::optional<double> server = ms(name, Server);
            if (!sqlite || !server || *sqlite <= 0)
                return std::nullopt;
            return *server / *sqlite;
        };
        goal("journal re-read over SQLite", Width, ratio("BM_JournalReread"), 2.0, "x");
        goal("one line edit over SQLite", Width, ratio("BM_EditLine"), 2.0, "x");
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (!takeBenchmarkArguments(argc, argv))
        return 1;
    Application app(argc, argv);
    // The variable is expected in the form "host:port".
    const QString named = qEnvironmentVariable("KORVENA_BENCH_PG");
    if (named.isEmpty()) {
        std::printf("server_bench: no server named in KORVENA_BENCH_PG (scripts/bench starts one); skipped\n");
        return 0;
    }
    ServerLocation server;
    // The text before the first colon is the host and the text after it is the port. A port that
    // is not a number gives 0.
    server.host = named.section(u':', 0, 0);
    server.port = named.section(u':', 1, 1).toInt();
    server.database = QStringLiteral("postgres");
    server.user = QStringLiteral("postgres");
    g_server = server;
    // A StoreError raised while copying is thrown again as std::runtime_error, carrying the
    // error's full text.
    if (!app.prepareData([](const QString &dataDir) {
            g_journalDir = BenchData::ensureJournal(dataDir);
            g_editorDir = EstimateData::ensureEstimates(dataDir);
            try {
                copyToServer(g_journalDir, QStringLiteral("bench_journal"));
                copyToServer(g_editorDir, QStringLiteral("bench_editor"));
            } catch (const StoreError &error) {
                throw std::runtime_error(error.fullText().toStdString());
            }
        }))
        return 1;
    ServerSummary reporter;
    reporter.runAndSummarize();
    benchmark::Shutdown();
    return 0;
}
