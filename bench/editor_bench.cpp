// How fast the estimate editor opens and edits, on the estimates of estimatedata.h (100, 1,000
// and 10,000 lines): the read of an estimate into a fresh model; the whole editor window up to
// its painted, fully expanded content; one edit of a line at the deepest level, on a bare model,
// on a model shown in a tree view and in the editor window itself; and the heap the loaded model
// holds.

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

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLocale>
#include <QTemporaryDir>
#include <QTreeView>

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

using Clock = std::chrono::steady_clock;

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

// Bytes the allocator has handed out and not taken back: small blocks from the arena and large
// ones mapped on their own.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double seconds(Clock::duration elapsed)
{
    return std::chrono::duration<double>(elapsed).count();
}

std::unique_ptr<Database> openDatabase(benchmark::State &state)
{
    try {
        return Database::openSqlite(EstimateData::databasePath(g_programDir));
    } catch (const StoreError &error) {
        state.SkipWithError(error.what());
        return nullptr;
    }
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

bool expandedDownTo(const QTreeView &view, const QModelIndex &index)
{
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) {
        if (!view.isExpanded(p))
            return false;
    }
    return index.isValid();
}

// Processes events until the view has painted once; false after 30 s.
bool waitForPaint(const PaintWatch &watch)
{
    const QDeadlineTimer deadline(30000);
    while (!watch.painted() && !deadline.hasExpired())
        QCoreApplication::processEvents();
    return watch.painted();
}

// ---- opening ---------------------------------------------------------------------------------

void BM_OpenEditor(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    const int smetaId = EstimateData::estimateId(lines);
    std::unique_ptr<Database> db = openDatabase(state);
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
    const QDeadlineTimer deadline(30000);
    while (!(watch.painted() && expandedDownTo(*list, model.indexOf(deepLineId))) && !deadline.hasExpired())
        QCoreApplication::processEvents();
    return !deadline.hasExpired();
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
        const Clock::time_point closeStart = Clock::now();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closing += seconds(Clock::now() - closeStart);
        ++windows;
    }

    // The heap an open window holds (model, both panes, the section filter), once the caches the
    // iterations filled are warm.
    const std::size_t before = heapInUse();
    auto window = std::make_unique<TfEditSmeta>(*context, options);
    showExpanded(*window, deepLineId);
    const std::size_t windowBytes = heapInUse() - before;
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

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
    std::unique_ptr<Database> db = openDatabase(state);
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
    std::unique_ptr<Database> db = openDatabase(state);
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
        if (!waitForPaint(watch) || !expandedDownTo(view, edited)) {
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

// The console report, and afterwards the figures side by side by size: the medians of the
// repetitions (or the single run when there is only one), the ratios of the edit times and the
// goals.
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
            const std::string key = run.run_name.function_name + '/' + run.run_name.args;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !m_results.count(key)))
                m_results[key] = run;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printSummary() const
    {
        static constexpr int Largest = 10000;
        static constexpr int Smallest = 100;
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

        std::printf("\nSummary (medians, ms)             ");
        for (int lines : EstimateData::Sizes)
            std::printf(" %10d", lines);
        std::printf("   %d/%d\n", Largest, Smallest);
        for (const Row &row : timeRows) {
            std::printf("  %-32s", row.caption);
            for (int lines : EstimateData::Sizes) {
                const std::optional<double> value = ms(row.benchmark, lines, row.cpu);
                if (value)
                    std::printf(" %10.3f", *value);
                else
                    std::printf(" %10s", "-");
            }
            const std::optional<double> large = ms(row.benchmark, Largest, row.cpu);
            const std::optional<double> small = ms(row.benchmark, Smallest, row.cpu);
            if (large && small && *small > 0)
                std::printf("   %6.2f", *large / *small);
            std::printf("\n");
        }
        std::printf("  %-32s", "model on the heap (MiB)");
        for (int lines : EstimateData::Sizes) {
            const std::optional<double> bytes = counter("BM_OpenEditor", lines, "model_bytes");
            if (bytes)
                std::printf(" %10.2f", *bytes / (1024.0 * 1024.0));
            else
                std::printf(" %10s", "-");
        }
        std::printf("\n  %-32s", "open window on the heap (MiB)");
        for (int lines : EstimateData::Sizes) {
            const std::optional<double> bytes = counter("BM_OpenEditorWindow", lines, "window_bytes");
            if (bytes)
                std::printf(" %10.2f", *bytes / (1024.0 * 1024.0));
            else
                std::printf(" %10s", "-");
        }
        std::printf("\n\nGoals at %d lines\n", Largest);
        goal("open the model", ms("BM_OpenEditor", Largest), 300.0, "ms");
        goal("open the window", ms("BM_OpenEditorWindow", Largest), 300.0, "ms");
        goal("one edit, no view", ms("BM_EditDeepLine", Largest), 20.0, "ms");
        goal("one edit, shown view", ms("BM_EditDeepLineInView", Largest), 20.0, "ms");
        goal("one edit, editor window", ms("BM_EditDeepLineInWindow", Largest), 20.0, "ms");
        const std::optional<double> modelBytes = counter("BM_OpenEditor", Largest, "model_bytes");
        goal("model on the heap", modelBytes ? std::optional(*modelBytes / (1024.0 * 1024.0)) : std::nullopt,
             50.0, "MiB");
        std::fflush(stdout);
    }

private:
    static void goal(const char *caption, std::optional<double> value, double limit, const char *unit)
    {
        if (!value)
            return;
        std::printf("  %-26s %10.3f %-3s (goal < %g %s)  %s\n", caption, *value, unit, limit, unit,
                    *value < limit ? "met" : "MISSED");
    }

    const Run *find(const char *benchmark, int lines) const
    {
        const auto it = m_results.find(std::string(benchmark) + '/' + std::to_string(lines));
        return it == m_results.end() ? nullptr : &it->second;
    }

    // The wall time of one round, or its processor time.
    std::optional<double> ms(const char *benchmark, int lines, bool cpu = false) const
    {
        const Run *run = find(benchmark, lines);
        if (!run)
            return std::nullopt;
        return (cpu ? run->GetAdjustedCPUTime() : run->GetAdjustedRealTime()) * scaleToMs(run->time_unit);
    }

    std::optional<double> counter(const char *benchmark, int lines, const char *key) const
    {
        const Run *run = find(benchmark, lines);
        if (!run || !run->counters.count(key))
            return std::nullopt;
        return run->counters.at(key).value;
    }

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

// The deepest line of every estimate, found once from the stored data.
bool findDeepLines()
{
    try {
        auto db = Database::openSqlite(EstimateData::databasePath(g_programDir), Database::Access::ReadOnly);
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
        g_programDir = EstimateData::ensureEstimates(dataDir);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    if (!findDeepLines())
        return 1;

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    g_workplace.reset();
    benchmark::Shutdown();
    return 0;
}
