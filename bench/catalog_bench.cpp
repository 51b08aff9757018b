// How fast the catalog window opens, searches and takes a new item, on the catalogs of
// catalogdata.h (1,000, 10,000 and 100,000 works and materials in 300 sections): the window from
// its construction to its shown, fully expanded list; one keystroke of the search inside names,
// with the list narrowed and repainted; a new item added through the commands into a section of
// the shown window; and the heap the open window holds.

#include "benchsupport.h"
#include "catalogdata.h"

#include "app/startup.h"
#include "catalog/catalogcommands.h"
#include "catalog/catalogmodel.h"
#include "catalog/tfcatalog.h"
#include "settings/appcontext.h"
#include "storage/storeerror.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QTreeView>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace {

using namespace BenchSupport;

QString g_dataDir;
// The first opening of each catalog in the run, over a connection just opened and a heap not yet
// grown to hold it: the one the user waits for, since the window is made once for the run. For the
// smallest catalog it also holds the first showing of any window in the process.
std::map<int, double> g_firstOpenMs;

// ---- the catalog in use ----------------------------------------------------------------------

// The program's own start over the catalog of one size, and one window over it kept for the
// benchmarks that work in an open window. The benchmarks run size by size, so only one catalog
// is open at a time.
struct Workplace
{
    int items = 0;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<TfCatalog> window;
    std::unique_ptr<PaintWatch> listPaints;
};
Workplace g_place;

void closeWindow()
{
    g_place.listPaints.reset();
    closeNow(g_place.window);
}

AppContext *contextFor(benchmark::State &state, int items)
{
    if (g_place.items != items || !g_place.context) {
        closeWindow();
        g_place.context.reset();
        g_place.items = items;
        try {
            g_place.context = Startup::openWorkplace(CatalogData::ensureCatalog(g_dataDir, items));
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            return nullptr;
        }
        if (!g_place.context) {
            state.SkipWithError("the workplace did not open");
            return nullptr;
        }
    }
    return g_place.context.get();
}

// Every row of the list's tree expanded: the last section of works and materials (the deepest
// rows) is open.
bool listExpanded(const TfCatalog &window)
{
    const CatalogModel &model = window.model();
    int lastSection = 0;
    for (int id = 1; model.item(id); ++id) {
        if (model.item(id)->tip == LineKind::Works)
            lastSection = id;
    }
    const QTreeView *list = window.list();
    if (list->model() != &model)
        return false;
    for (QModelIndex index = model.indexOf(lastSection); index.isValid(); index = index.parent()) {
        if (!list->isExpanded(index))
            return false;
    }
    return lastSection != 0;
}

// Opens the window as the journal does and waits until its list has painted.
std::unique_ptr<TfCatalog> openWindow(AppContext &context, int *rounds = nullptr)
{
    auto window = std::make_unique<TfCatalog>(context);
    PaintWatch watch(window->list()->viewport());
    window->showForBrowsing();
    const std::optional<int> taken = settle(watch);
    if (!taken)
        return nullptr;
    if (rounds)
        *rounds = *taken;
    return window;
}

// The window of the benchmarks that work in it, opened once for the size, shown and browsing.
TfCatalog *windowFor(benchmark::State &state, int items)
{
    AppContext *context = contextFor(state, items);
    if (!context)
        return nullptr;
    if (!g_place.window) {
        g_place.window = openWindow(*context);
        if (!g_place.window) {
            state.SkipWithError("the catalog window did not paint within 30 s");
            return nullptr;
        }
        g_place.listPaints = std::make_unique<PaintWatch>(g_place.window->list()->viewport());
    }
    if (g_place.window->model().itemCount() != items + CatalogData::SectionRows) {
        state.SkipWithError("the catalog window holds the wrong number of rows");
        return nullptr;
    }
    return g_place.window.get();
}

// ---- opening ---------------------------------------------------------------------------------

void BM_OpenCatalog(benchmark::State &state)
{
    const int items = static_cast<int>(state.range(0));
    AppContext *context = contextFor(state, items);
    if (!context)
        return;
    closeWindow();

    double closing = 0.0;
    std::int64_t windows = 0;
    int rounds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::unique_ptr<TfCatalog> window = openWindow(*context, &rounds);
        const Clock::time_point shown = Clock::now();
        if (!window) {
            state.SkipWithError("the catalog window did not paint within 30 s");
            return;
        }
        state.SetIterationTime(seconds(shown - start));
        if (!g_firstOpenMs.count(items))
            g_firstOpenMs[items] = seconds(shown - start) * 1000.0;
        if (window->model().itemCount() != items + CatalogData::SectionRows || !listExpanded(*window)) {
            state.SkipWithError("the catalog window does not show the whole catalog expanded");
            return;
        }
        closing += closeTimed(window);
        ++windows;
    }

    // The heap an open window holds (the model with its sort keys, both views, the section
    // filter), once the caches the iterations filled are warm; and the whole heap of the process
    // while it is open.
    const std::size_t before = heapInUse();
    std::unique_ptr<TfCatalog> window = openWindow(*context);
    const std::size_t open = heapInUse();
    closeNow(window);

    state.counters["items"] = items;
    state.counters["paint_rounds"] = rounds;
    state.counters["first_open_ms"] = g_firstOpenMs[items];
    state.counters["close_ms"] = windows > 0 ? closing * 1000.0 / static_cast<double>(windows) : 0.0;
    state.counters["window_bytes"] = benchmark::Counter(static_cast<double>(open - before),
                                                        benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    state.counters["heap_bytes"] = benchmark::Counter(static_cast<double>(open), benchmark::Counter::kDefaults,
                                                      benchmark::Counter::kIs1024);
}

// ---- searching -------------------------------------------------------------------------------

// Types text into the search of a window in search mode (searching inside names), from an empty
// search, and waits until the list has repainted. False when the window took other text.
bool typeSearch(TfCatalog &window, const QString &text)
{
    window.clearSearch();
    for (const QChar c : text)
        window.typeCharacter(c);
    g_place.listPaints->reset();
    return settle(*g_place.listPaints) && window.searchText() == text;
}

// One keystroke after the text typed: the character, and then Backspace, each with the list
// repainted. The reported time is that of one keystroke, the mean of the two.
void searchRounds(benchmark::State &state, const QString &typed, QChar next)
{
    const int items = static_cast<int>(state.range(0));
    TfCatalog *window = windowFor(state, items);
    if (!window)
        return;
    window->setSearchMode(true);
    window->setPrefixMode(false);
    const QString longer = typed + next;
    if (!typeSearch(*window, longer)) {
        state.SkipWithError("the search refused the text");
        return;
    }
    const int narrowRows = window->list()->model()->rowCount();
    if (!typeSearch(*window, typed)) {
        state.SkipWithError("the search refused the text");
        return;
    }
    const int wideRows = window->list()->model()->rowCount();

    PaintWatch &paints = *g_place.listPaints;
    double typing = 0.0;
    double erasing = 0.0;
    std::int64_t rounds = 0;
    for (auto _ : state) {
        paints.reset();
        const Clock::time_point start = Clock::now();
        window->typeCharacter(next);
        const bool typedPainted = settle(paints).has_value();
        const Clock::time_point middle = Clock::now();
        const bool typedRight = window->searchText() == longer;
        paints.reset();
        window->dropLastCharacter();
        const bool erasedPainted = settle(paints).has_value();
        const Clock::time_point end = Clock::now();
        if (!typedPainted || !erasedPainted || !typedRight || window->searchText() != typed) {
            state.SkipWithError("a keystroke was not taken or not shown");
            return;
        }
        state.SetIterationTime(seconds(end - start) / 2.0);
        typing += seconds(middle - start);
        erasing += seconds(end - middle);
        ++rounds;
    }
    // Left in search mode: the next round of this benchmark goes on from there.
    window->clearSearch();

    state.counters["rows_before"] = wideRows;
    state.counters["rows_after"] = narrowRows;
    if (rounds > 0) {
        state.counters["type_ms"] = typing * 1000.0 / static_cast<double>(rounds);
        state.counters["backspace_ms"] = erasing * 1000.0 / static_cast<double>(rounds);
    }
}

// The third character of a search inside names: "шт" and "шту" ("штукатурка", "штучного",
// "демонтаж штукатурки").
void BM_SearchKeystroke(benchmark::State &state)
{
    searchRounds(state, QStringLiteral("шт"), QChar(u'у'));
}

// The first character, from the whole list to "ш" and back: the most rows to filter and show.
void BM_SearchFirstKeystroke(benchmark::State &state)
{
    searchRounds(state, QString(), QChar(u'ш'));
}

// ---- adding ----------------------------------------------------------------------------------

// The section of works and materials with the most items, where the new item goes.
int fullestSection(const CatalogModel &model)
{
    int fullest = 0;
    qsizetype most = -1;
    for (int id = 1; model.item(id); ++id) {
        if (model.item(id)->tip != LineKind::Works)
            continue;
        const qsizetype count = model.childrenOf(id).size();
        if (count > most) {
            most = count;
            fullest = id;
        }
    }
    return fullest;
}

// A new item added to the fullest section of the shown window through the commands, as the item
// dialog's "OK" does, and the list repainted; the item is deleted again outside the measured
// time. withFollowUp adds what the window does after its own addition: the section tree expanded
// again, the section opened in the list and the cursor put on the new row.
void addRounds(benchmark::State &state, bool withFollowUp)
{
    const int items = static_cast<int>(state.range(0));
    TfCatalog *window = windowFor(state, items);
    if (!window)
        return;
    window->setSearchMode(false);
    // TfCatalog shows its model read-only; the commands of the window would change this same
    // object, so these commands change it too and the shown views receive the changes.
    auto &model = const_cast<CatalogModel &>(window->model());
    CatalogCommands commands(g_place.context->db(), model);
    const int sectionId = fullestSection(model);
    const QList<int> siblings = model.childrenOf(sectionId);
    const qsizetype sectionItems = siblings.size();
    // A variant of the item in the middle of the section, so it lands among its rows, not after
    // them.
    const CatalogRow &middle = *model.item(siblings.at(sectionItems / 2));
    const CatalogItemValues values{middle.name + QStringLiteral(" (новая редакция)"), middle.edIzm,
                                   Money::fromUnits(48750 * (Money::Scale / 100))};
    window->setCurrentListId(sectionId);
    QCoreApplication::processEvents();
    PaintWatch &paints = *g_place.listPaints;

    double removing = 0.0;
    double processor = 0.0;
    int newRow = -1;
    std::int64_t rounds = 0;
    try {
        for (auto _ : state) {
            paints.reset();
            const double processorStart = processorSeconds();
            const Clock::time_point start = Clock::now();
            const int id = commands.addItem(sectionId, values);
            if (withFollowUp) {
                window->sectionTree()->expandAll();
                window->list()->expand(model.indexOf(sectionId));
                window->setCurrentListId(id);
            }
            const bool painted = settle(paints).has_value();
            state.SetIterationTime(seconds(Clock::now() - start));
            processor += processorSeconds() - processorStart;
            if (!painted || model.childrenOf(sectionId).size() != sectionItems + 1
                || model.item(id)->parentD != sectionId) {
                state.SkipWithError("the new item was not shown in its section");
                return;
            }
            newRow = model.indexOf(id).row();
            const Clock::time_point removeStart = Clock::now();
            if (withFollowUp)
                window->setCurrentListId(sectionId);
            commands.remove(id);
            paints.reset();
            settle(paints);
            removing += seconds(Clock::now() - removeStart);
            ++rounds;
        }
    } catch (const StoreError &error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["section_items"] = static_cast<double>(sectionItems);
    state.counters["new_row"] = newRow;
    if (rounds > 0) {
        state.counters["cpu_ms"] = processor * 1000.0 / static_cast<double>(rounds);
        state.counters["remove_ms"] = removing * 1000.0 / static_cast<double>(rounds);
    }
}

void BM_AddItem(benchmark::State &state)
{
    addRounds(state, false);
}

void BM_AddItemWithFollowUp(benchmark::State &state)
{
    addRounds(state, true);
}

// ---- the report ------------------------------------------------------------------------------

// After the console report, the medians side by side by size and the goals at the largest size.
class CatalogSummary : public SummaryReporter
{
protected:
    void printSummary() const override
    {
        static constexpr int Largest = 100000;
        static constexpr int CaptionWidth = 42;
        const Row rows[] = {
            {"open: window shown, expanded (ms)", "BM_OpenCatalog"},
            {"  first opening in the run (ms)", "BM_OpenCatalog", Figure::Counter, "first_open_ms"},
            {"  close the window (ms)", "BM_OpenCatalog", Figure::Counter, "close_ms"},
            {"keystroke \"шт\"+\"у\" (ms)", "BM_SearchKeystroke"},
            {"  type \"у\" (ms)", "BM_SearchKeystroke", Figure::Counter, "type_ms"},
            {"  backspace (ms)", "BM_SearchKeystroke", Figure::Counter, "backspace_ms"},
            {"  rows shown for \"шт\"", "BM_SearchKeystroke", Figure::Count, "rows_before"},
            {"  rows shown for \"шту\"", "BM_SearchKeystroke", Figure::Count, "rows_after"},
            {"first keystroke \"ш\" (ms)", "BM_SearchFirstKeystroke"},
            {"  type \"ш\" (ms)", "BM_SearchFirstKeystroke", Figure::Counter, "type_ms"},
            {"  backspace to all (ms)", "BM_SearchFirstKeystroke", Figure::Counter, "backspace_ms"},
            {"  rows shown for \"ш\"", "BM_SearchFirstKeystroke", Figure::Count, "rows_after"},
            {"add an item (ms)", "BM_AddItem"},
            {"  processor time (ms)", "BM_AddItem", Figure::Counter, "cpu_ms"},
            {"  delete it again (ms)", "BM_AddItem", Figure::Counter, "remove_ms"},
            {"add, with the window's follow-up (ms)", "BM_AddItemWithFollowUp"},
            {"  processor time (ms)", "BM_AddItemWithFollowUp", Figure::Counter, "cpu_ms"},
            {"open window on the heap (MiB)", "BM_OpenCatalog", Figure::MiB, "window_bytes"},
            {"whole heap, window open (MiB)", "BM_OpenCatalog", Figure::MiB, "heap_bytes"},
        };

        printSizeHeader("Summary (medians)", CaptionWidth, CatalogData::Sizes);
        for (const Row &row : rows) {
            printSizeRow(
                row.caption, CaptionWidth, CatalogData::Sizes, [&](int items) { return figure(row, items); },
                row.figure == Figure::Count ? 0 : 3, 1);
        }

        static constexpr int GoalWidth = 28;
        std::printf("\nGoals at %d items\n", Largest);
        goal("open the window", GoalWidth, ms("BM_OpenCatalog", Largest), 500.0, "ms");
        goal("one keystroke (\"шту\")", GoalWidth, ms("BM_SearchKeystroke", Largest), 50.0, "ms");
        goal("first keystroke (\"ш\")", GoalWidth, ms("BM_SearchFirstKeystroke", Largest), 50.0, "ms");
        goal("add an item", GoalWidth, ms("BM_AddItem", Largest), 20.0, "ms");
        goal("add, with follow-up", GoalWidth, ms("BM_AddItemWithFollowUp", Largest), 20.0, "ms");
        goal("open window on the heap", GoalWidth, mib("BM_OpenCatalog", Largest, "window_bytes"), 150.0, "MiB");
        goal("whole heap, window open", GoalWidth, mib("BM_OpenCatalog", Largest, "heap_bytes"), 150.0, "MiB");
    }

private:
    // What a line of the summary shows: a time, a counter, a count of rows or a number of bytes in
    // MiB.
    enum class Figure { Time, Counter, Count, MiB };
    struct Row
    {
        const char *caption;
        const char *benchmark;
        Figure figure = Figure::Time;
        const char *counter = nullptr;
    };

    std::optional<double> figure(const Row &row, int items) const
    {
        switch (row.figure) {
        case Figure::Time: return ms(row.benchmark, items);
        case Figure::Counter:
        case Figure::Count: return counter(row.benchmark, items, row.counter);
        case Figure::MiB: return mib(row.benchmark, items, row.counter);
        }
        return std::nullopt;
    }
};

// Every benchmark here times its rounds itself, in milliseconds, and reports the medians of three
// repetitions.
benchmark::internal::Benchmark *registerTimed(const char *name, void (*function)(benchmark::State &), int items,
                                             double minTime)
{
    return benchmark::RegisterBenchmark(name, function)
        ->Arg(items)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(minTime)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

// Size by size, so that each catalog is opened once and the window of the search and add
// benchmarks is reused.
void registerBenchmarks()
{
    for (int items : CatalogData::Sizes) {
        registerTimed("BM_OpenCatalog", BM_OpenCatalog, items, 2.0)->MinWarmUpTime(0.5);
        registerTimed("BM_SearchKeystroke", BM_SearchKeystroke, items, 1.0);
        registerTimed("BM_SearchFirstKeystroke", BM_SearchFirstKeystroke, items, 1.0);
        // An addition commits a transaction and so waits for the disk: the summary shows the
        // processor's share beside the wall time.
        registerTimed("BM_AddItem", BM_AddItem, items, 1.0);
        registerTimed("BM_AddItemWithFollowUp", BM_AddItemWithFollowUp, items, 1.0);
    }
}

// The off-screen platform cannot raise a window and says so every time the catalog is shown;
// every other message goes on as before.
QtMessageHandler g_messages = nullptr;

void quietRaise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QStringLiteral("This plugin does not support raise()"))
        return;
    if (g_messages)
        g_messages(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char *argv[])
{
    g_messages = qInstallMessageHandler(quietRaise);
    if (!takeBenchmarkArguments(argc, argv))
        return 1;
    Application app(argc, argv);
    // All catalogs are built before the first measurement.
    const bool prepared = app.prepareData([](const QString &dataDir) {
        g_dataDir = dataDir;
        for (int items : CatalogData::Sizes)
            CatalogData::ensureCatalog(dataDir, items);
    });
    if (!prepared)
        return 1;

    registerBenchmarks();
    CatalogSummary reporter;
    reporter.runAndSummarize();
    closeWindow();
    g_place.context.reset();
    benchmark::Shutdown();
    return 0;
}
