// How fast the journal of 10,000 estimates is exported, as the journal shows it, to an .xlsx
// workbook and to a web page; and how long the search across estimates takes on the million
// content lines of the same database, from the chosen name to the shown list. The data is the
// large journal of benchdata.h.

#include "benchdata.h"
#include "benchsupport.h"
#include "datagenerator.h"

#include "app/startup.h"
#include "catalog/tfsearchinbase.h"
#include "journal/journal.h"
#include "journal/journalfilter.h"
#include "journal/journalmodel.h"
#include "reports/gridexport.h"
#include "reports/gridtable.h"
#include "settings/appcontext.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

using namespace BenchSupport;

QString g_programDir;

// A line of most estimates, and a name no line has (the whole search without a list to show).
const QString CommonName = QStringLiteral("Грунтовка стен");
const QString AbsentName = QStringLiteral("Нет такой работы");

// The journal's shown columns in their first order: all but the key and the discount.
QList<int> journalColumns()
{
    QList<int> columns;
    for (int column = JournalModel::ColDate; column < JournalModel::ColSkidka; ++column)
        columns.append(column);
    return columns;
}

// The journal list as the window holds it, read once.
struct LoadedJournal
{
    JournalModel model;
    JournalProxy proxy;

    bool load(benchmark::State &state)
    {
        const std::unique_ptr<Database> db =
            openDatabase(state, DataGenerator::databasePath(g_programDir), Database::Access::ReadOnly);
        if (!db)
            return false;
        model.setRows(Journal::load(*db));
        proxy.setJournalModel(&model);
        if (proxy.rowCount() != BenchData::Estimates) {
            state.SkipWithError("the journal has the wrong number of rows");
            return false;
        }
        return true;
    }
};

enum class Format { Xlsx, Html };

void exportJournal(benchmark::State &state, Format format)
{
    LoadedJournal journal;
    if (!journal.load(state))
        return;
    QTemporaryDir dir;
    const QString path = dir.filePath(format == Format::Xlsx ? QStringLiteral("журнал.xlsx") : QStringLiteral("журнал.htm"));
    for (auto _ : state) {
        // What "Выполнить" does once the file is chosen: the shown list taken, then written.
        const GridTable table = GridTable::fromModel(journal.proxy, journalColumns(), QStringLiteral("Список смет"));
        if (format == Format::Xlsx)
            GridExport::writeXlsx(table, path);
        else
            GridExport::writeHtml(table, path);
    }
    state.counters["rows"] = BenchData::Estimates;
    state.counters["file_kib"] = static_cast<double>(QFileInfo(path).size()) / 1024.0;
}

void BM_ExportJournalXlsx(benchmark::State &state)
{
    exportJournal(state, Format::Xlsx);
}

void BM_ExportJournalHtml(benchmark::State &state)
{
    exportJournal(state, Format::Html);
}

// The search window shown, then for each round a name chosen: the statement, the list model and
// the painted list.
void BM_SearchInBase(benchmark::State &state)
{
    const QString name = state.range(0) == 0 ? CommonName : AbsentName;
    std::unique_ptr<AppContext> context = Startup::openWorkplace(g_programDir);
    if (!context) {
        state.SkipWithError("the workplace did not open");
        return;
    }
    auto window = std::make_unique<TfSearchInBase>(*context, TfEditSmeta::Options{});
    window->resize(900, 600);
    window->show();
    PaintWatch watch(window->list()->viewport());
    if (!settle(watch)) {
        state.SkipWithError("the search window did not paint");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        watch.reset();
        const Clock::time_point start = Clock::now();
        window->search(name);
        if (!settle(watch)) {
            state.SkipWithError("the list did not paint within 30 s");
            return;
        }
        state.SetIterationTime(seconds(Clock::now() - start));
        rows = window->listModel()->rowCount();
        // The next round starts from another list, as a user's next choice does.
        window->search(QString());
        settle(watch);
    }
    state.counters["rows"] = rows;
    closeNow(window);
}

BENCHMARK(BM_ExportJournalXlsx)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExportJournalHtml)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchInBase)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

class FinanceSummary : public SummaryReporter
{
protected:
    void printSummary() const override
    {
        std::printf("\nSummary (medians)\n");
        goal("journal of 10,000 to .xlsx", 40, ms("BM_ExportJournalXlsx"), 1000.0, "ms");
        goal("journal of 10,000 to HTML", 40, ms("BM_ExportJournalHtml"), 1000.0, "ms");
        goal("search, a name in most estimates", 40, ms("BM_SearchInBase", 0), 200.0, "ms");
        goal("search, a name in none", 40, ms("BM_SearchInBase", 1), 200.0, "ms");
        if (const std::optional<double> rows = counter("BM_SearchInBase", 0, "rows"))
            std::printf("  estimates listed for the common name  %.0f\n", *rows);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (!takeBenchmarkArguments(argc, argv))
        return 1;
    Application app(argc, argv);
    if (!app.prepareData([](const QString &dataDir) { g_programDir = BenchData::ensureJournal(dataDir); }))
        return 1;

    FinanceSummary reporter;
    reporter.runAndSummarize();
    benchmark::Shutdown();
    return 0;
}
