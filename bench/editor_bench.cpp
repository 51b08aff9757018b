// How fast the estimate editor opens and edits, on the estimates of estimatedata.h (100, 1,000
// and 10,000 lines): the read of an estimate into a fresh model; the whole editor window up to
// its painted, fully expanded content; one edit of a line at the deepest level, on a bare model,
// on a model shown in a tree view and in the editor window itself; and the heap the loaded model
// holds.

#include "benchsupport.h"
#include "datagenerator.h"
#include "estimatedata.h"

#include "app/startup.h"
#include "estimate/contentline.h"
#include "estimate/estimatecommands.h"
#include "estimate/estimatemodel.h"
#include "estimate/tfeditsmeta.h"
#include "settings/appcontext.h"
#include "storage/database.h"
#include "storage/storeerror.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTreeView>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace {

using namespace BenchSupport;

QString g_programDir;
std::unique_ptr<AppContext> g_workplace;

// The work or material line the edits change in each estimate: the last one shown among those
// deepest in the tree.
struct DeepLine
{
    int id = 0;
    int depth = 0;  // the root line is at depth 1
    int ancestors = 0;
};
std::map<int, DeepLine> g_deepLines;

std::unique_ptr<Database> openEstimates(benchmark::State &state)
{
    return BenchSupport::openDatabase(state, DataGenerator::databasePath(g_programDir));
}

// The program's own start, once for every benchmark that needs the windows' context.
AppContext *workplace()
{
    if (!g_workplace)
        g_workplace = Startup::openWorkplace(g_programDir);
    return g_workplace.get();
}

void findDeepest(const EstimateModel &model, int id, int depth, DeepLine &deepest)
{
    for (int child : model.childrenOf(id)) {
        if (model.item(child)->tip == LineKind::Work && depth + 1 >= deepest.depth)
            deepest = {child, depth + 1, depth};
        findDeepest(model, child, depth + 1, deepest);
    }
}

bool expandedDownTo(const QTreeView &view, const QModelIndex &index)
{
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) {
        if (!view.isExpanded(p))
            return false;
    }
    return index.isValid();
}

// ---- opening ---------------------------------------------------------------------------------

void BM_OpenEditor(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    const int smetaId = EstimateData::estimateId(lines);
    std::unique_ptr<Database> db = openEstimates(state);
    if (!db)
        return;
    try {
        // The first read fills the connection's page cache, which keeps its size afterwards; the
        // second one, with nothing else alive, shows what the model itself holds on to.
        {
            EstimateModel model;
            EstimateCommands(*db, smetaId, model).reload();
        }
        const std::size_t before = heapInUse();
        std::size_t modelBytes = 0;
        {
            auto model = std::make_unique<EstimateModel>();
            EstimateCommands commands(*db, smetaId, *model);
            commands.reload();
            modelBytes = heapInUse() - before;
            if (model->itemCount() != lines) {
                state.SkipWithError("the estimate has the wrong number of lines");
                return;
            }
        }

        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            auto model = std::make_unique<EstimateModel>();
            EstimateCommands commands(*db, smetaId, *model);
            commands.reload();
            state.SetIterationTime(seconds(Clock::now() - start));
            benchmark::DoNotOptimize(model->itemCount());
            // Closing the editor frees the model: not part of opening it.
        }
        state.counters["lines"] = lines;
        state.counters["model_bytes"] = benchmark::Counter(static_cast<double>(modelBytes),
                                                           benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
        state.counters["bytes_per_line"] = static_cast<double>(modelBytes) / lines;
    } catch (const StoreError &error) {
        state.SkipWithError(error.what());
    }
}

// Shows the window and waits until its content pane has expanded every row down to the deepest
// line and painted. False after 30 s.
bool showExpanded(TfEditSmeta &window, int deepLineId)
{
    QTreeView *list = window.contentPane();
    PaintWatch watch(list->viewport());
    window.show();
    const EstimateModel &model = window.commands().model();
    return processEventsUntil([&] { return watch.painted() && expandedDownTo(*list, model.indexOf(deepLineId)); })
        .has_value();
}

void BM_OpenEditorWindow(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    AppContext *context = workplace();
    if (!context) {
        state.SkipWithError("the workplace did not open");
        return;
    }
    TfEditSmeta::Options options;
    options.mode = 1;
    options.smetaId = EstimateData::estimateId(lines);
    const int deepLineId = g_deepLines[lines].id;

    double closing = 0.0;
    std::int64_t windows = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto window = std::make_unique<TfEditSmeta>(*context, options);
        if (!showExpanded(*window, deepLineId)) {
            state.SkipWithError("the editor did not show its expanded content within 30 s");
            return;
        }
        state.SetIterationTime(seconds(Clock::now() - start));
        if (window->commands().model().itemCount() != lines) {
            state.SkipWithError("the editor shows the wrong number of lines");
            return;
        }
        closing += closeTimed(window);
        ++windows;
    }

    // The heap an open window holds (model, both panes, the section filter), once the caches the
    // iterations filled are warm.
    const std::size_t before = heapInUse();
    auto window = std::make_unique<TfEditSmeta>(*context, options);
    showExpanded(*window, deepLineId);
    const std::size_t windowBytes = heapInUse() - before;
    closeNow(window);

    state.counters["close_ms"] = windows > 0 ? closing * 1000.0 / static_cast<double>(windows) : 0.0;
    state.counters["window_bytes"] = benchmark::Counter(static_cast<double>(windowBytes),
                                                        benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

// ---- editing ---------------------------------------------------------------------------------

// The two quantities the edits alternate between: the line's own and one more. Checks that the
// change reaches the estimate's total, and leaves the line as it was.
std::optional<std::pair<WorkValues, WorkValues>> editValues(benchmark::State &state, EstimateCommands &commands,
                                                            int lineId)
{
    const ContentLine *line = commands.model().item(lineId);
    if (!line || line->tip != LineKind::Work) {
        state.SkipWithError("the line to edit is not a work");
        return std::nullopt;
    }
    const WorkValues original{line->name, line->edIzm, line->kol.value_or(Money()), line->price.value_or(Money())};
    WorkValues changed = original;
    changed.kol += Money::fromInt(1);
    const Money total = commands.totalBeforeDiscount();
    commands.editWork(lineId, changed);
    const bool totalMoved = commands.totalBeforeDiscount() != total;
    commands.editWork(lineId, original);
    if (!totalMoved || commands.totalBeforeDiscount() != total) {
        state.SkipWithError("the edit does not change the total, or does not change it back");
        return std::nullopt;
    }
    return std::pair{original, changed};
}

// One edit a round, alternating between the two quantities so every round changes the total;
// afterEach runs inside the measured time. The estimate is left as generated.
template<typename AfterEach>
void editRounds(benchmark::State &state, EstimateCommands &commands, int lineId, AfterEach afterEach)
{
    const auto values = editValues(state, commands, lineId);
    if (!values)
        return;
    bool changed = false;
    for (auto _ : state) {
        changed = !changed;
        commands.editWork(lineId, changed ? values->second : values->first);
        afterEach();
    }
    if (changed)
        commands.editWork(lineId, values->first);
    const DeepLine &deep = g_deepLines[commands.model().itemCount()];
    state.counters["depth"] = deep.depth;
    state.counters["ancestors"] = deep.ancestors;
}

void BM_EditDeepLine(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    const int smetaId = EstimateData::estimateId(lines);
    std::unique_ptr<Database> db = openEstimates(state);
    if (!db)
        return;
    try {
        EstimateModel model;
        EstimateCommands commands(*db, smetaId, model);
        commands.reload();
        editRounds(state, commands, g_deepLines[lines].id, [] {});
    } catch (const StoreError &error) {
        state.SkipWithError(error.what());
    }
}

// The model in a shown tree view with every row expanded, scrolled to the edited line as the
// user sees it; each round includes the view's repaint.
void BM_EditDeepLineInView(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    const int smetaId = EstimateData::estimateId(lines);
    std::unique_ptr<Database> db = openEstimates(state);
    if (!db)
        return;
    try {
        EstimateModel model;
        EstimateCommands commands(*db, smetaId, model);
        commands.reload();
        const int lineId = g_deepLines[lines].id;

        const std::size_t before = heapInUse();
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setModel(&model);
        view.resize(900, 600);
        view.expandAll();
        const QModelIndex edited = model.indexOf(lineId);
        view.setCurrentIndex(edited);
        view.scrollTo(edited);
        PaintWatch watch(view.viewport());
        view.show();
        if (!settle(watch) || !expandedDownTo(view, edited)) {
            state.SkipWithError("the view did not show the expanded estimate within 30 s");
            return;
        }
        const std::size_t viewBytes = heapInUse() - before;

        editRounds(state, commands, lineId, [] { QCoreApplication::processEvents(); });
        state.counters["view_bytes"] = benchmark::Counter(static_cast<double>(viewBytes),
                                                          benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    } catch (const StoreError &error) {
        state.SkipWithError(error.what());
    }
}

// The same edit in the editor window: the content pane and the section pane (a filter over the
// model) both receive the change. The edit dialog and the totals bar are left out.
void BM_EditDeepLineInWindow(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    AppContext *context = workplace();
    if (!context) {
        state.SkipWithError("the workplace did not open");
        return;
    }
    TfEditSmeta::Options options;
    options.mode = 1;
    options.smetaId = EstimateData::estimateId(lines);
    const int lineId = g_deepLines[lines].id;
    options.locateLineId = lineId;
    try {
        TfEditSmeta window(*context, options);
        if (!showExpanded(window, lineId)) {
            state.SkipWithError("the editor did not show its expanded content within 30 s");
            return;
        }
        editRounds(state, window.commands(), lineId, [] { QCoreApplication::processEvents(); });
    } catch (const StoreError &error) {
        state.SkipWithError(error.what());
    }
}

void allSizes(benchmark::internal::Benchmark *b)
{
    for (int lines : EstimateData::Sizes)
        b->Arg(lines);
}

BENCHMARK(BM_OpenEditor)
    ->Apply(allSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenEditorWindow)
    ->Apply(allSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinWarmUpTime(0.5)
    ->MinTime(2.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
// An edit commits a transaction and so waits for the disk: the rounds are counted in wall time, and
// the summary shows the processor's share beside it.
BENCHMARK(BM_EditDeepLine)
    ->Apply(allSizes)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EditDeepLineInView)
    ->Apply(allSizes)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EditDeepLineInWindow)
    ->Apply(allSizes)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// After the console report, the medians side by side by size, the ratios of the edit times and
// the goals.
class EditorSummary : public SummaryReporter
{
protected:
    void printSummary() const override
    {
        static constexpr int Largest = 10000;
        static constexpr int CaptionWidth = 32;
        struct Row
        {
            const char *caption;
            const char *benchmark;
            bool cpu = false;
        };
        const Row timeRows[] = {
            {"open: model filled (reload)", "BM_OpenEditor"},
            {"open: window shown, expanded", "BM_OpenEditorWindow"},
            {"edit deep line, no view", "BM_EditDeepLine"},
            {"  processor time", "BM_EditDeepLine", true},
            {"edit deep line, shown view", "BM_EditDeepLineInView"},
            {"  processor time", "BM_EditDeepLineInView", true},
            {"edit deep line, editor window", "BM_EditDeepLineInWindow"},
            {"  processor time", "BM_EditDeepLineInWindow", true},
        };

        printSizeHeader("Summary (medians, ms)", CaptionWidth, EstimateData::Sizes);
        for (const Row &row : timeRows) {
            printSizeRow(
                row.caption, CaptionWidth, EstimateData::Sizes,
                [&](int lines) { return ms(row.benchmark, lines, row.cpu); }, 3, 2);
        }
        printSizeRow(
            "model on the heap (MiB)", CaptionWidth, EstimateData::Sizes,
            [this](int lines) { return mib("BM_OpenEditor", lines, "model_bytes"); }, 2, std::nullopt);
        printSizeRow(
            "open window on the heap (MiB)", CaptionWidth, EstimateData::Sizes,
            [this](int lines) { return mib("BM_OpenEditorWindow", lines, "window_bytes"); }, 2, std::nullopt);

        static constexpr int GoalWidth = 26;
        std::printf("\nGoals at %d lines\n", Largest);
        goal("open the model", GoalWidth, ms("BM_OpenEditor", Largest), 300.0, "ms");
        goal("open the window", GoalWidth, ms("BM_OpenEditorWindow", Largest), 300.0, "ms");
        goal("one edit, no view", GoalWidth, ms("BM_EditDeepLine", Largest), 20.0, "ms");
        goal("one edit, shown view", GoalWidth, ms("BM_EditDeepLineInView", Largest), 20.0, "ms");
        goal("one edit, editor window", GoalWidth, ms("BM_EditDeepLineInWindow", Largest), 20.0, "ms");
        goal("model on the heap", GoalWidth, mib("BM_OpenEditor", Largest, "model_bytes"), 50.0, "MiB");
    }
};

// The deepest line of every estimate, found once from the stored data.
bool findDeepLines()
{
    try {
        auto db = Database::openSqlite(DataGenerator::databasePath(g_programDir), Database::Access::ReadOnly);
        for (int lines : EstimateData::Sizes) {
            EstimateModel model;
            EstimateCommands(*db, EstimateData::estimateId(lines), model).reload();
            DeepLine deepest;
            findDeepest(model, 0, 0, deepest);
            if (model.itemCount() != lines || deepest.id == 0) {
                std::fprintf(stderr, "bench data: the estimate of %d lines is not as generated\n", lines);
                return false;
            }
            g_deepLines[lines] = deepest;
        }
    } catch (const StoreError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!takeBenchmarkArguments(argc, argv))
        return 1;
    Application app(argc, argv);
    if (!app.prepareData([](const QString &dataDir) { g_programDir = EstimateData::ensureEstimates(dataDir); })
        || !findDeepLines())
        return 1;

    EditorSummary reporter;
    reporter.runAndSummarize();
    g_workplace.reset();
    benchmark::Shutdown();
    return 0;
}
