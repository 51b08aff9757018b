#pragma once

#include "storage/database.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What the benchmark programs share: the setting they run in, the measuring of time, heap and
// painting, and the summary printed after Google Benchmark's own report.
namespace BenchSupport {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration elapsed);

// The processor time of the whole process so far, in seconds: the share of a measured span that
// was work rather than waiting for the disk.
double processorSeconds();

// Bytes the allocator has handed out and not taken back: small blocks from the arena and large
// ones mapped on their own.
std::size_t heapInUse();

// Counts the paint events of one widget.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QObject *watched) { watched->installEventFilter(this); }
    bool painted() const { return m_paints > 0; }
    void reset() { m_paints = 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_paints = 0;
};

// Processes events until done() holds; the number of rounds it took, or nothing after 30 s.
std::optional<int> processEventsUntil(const std::function<bool()> &done);

// Processes events until the watched widget has painted; the number of rounds it took, or nothing
// after 30 s.
std::optional<int> settle(const PaintWatch &watch);

// Closes a window for good, as the program does: deletes it and then what it left for deferred
// deletion.
template<typename Window>
void closeNow(std::unique_ptr<Window> &window)
{
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The same, and the seconds it took.
template<typename Window>
double closeTimed(std::unique_ptr<Window> &window)
{
    const Clock::time_point start = Clock::now();
    closeNow(window);
    return seconds(Clock::now() - start);
}

// The database at path, or nothing once the benchmark is skipped with the store's message.
std::unique_ptr<Database> openDatabase(benchmark::State &state, const QString &path,
                                       Database::Access access = Database::Access::ReadWrite);

// Lets Google Benchmark take its own arguments out of argv; false, once it has named them, when
// others are left.
bool takeBenchmarkArguments(int &argc, char **argv);

// The application the benchmarks run in, as the program itself is set up: its name and the
// Russian locale. The windows draw off screen; the runtime folder is one of our own when none is
// given.
class Application
{
public:
    Application(int &argc, char **argv);

    // Builds the program's data with prepare, or finds it built, under the data folder:
    // KORVENA_BENCH_DATA when set, else bench-data/ in the build folder. False, once the reason is
    // printed, when prepare throws.
    bool prepareData(const std::function<void(const QString &dataDir)> &prepare);

private:
    static std::unique_ptr<QTemporaryDir> prepareEnvironment();

    // Declared first: the folder outlives the application that uses it.
    std::unique_ptr<QTemporaryDir> m_runtimeDir;
    QApplication m_app;
};

// The console report, and afterwards the program's own summary of the figures side by side: the
// medians of the repetitions, or the single run when there is only one.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, so a log or a pipe gets plain text.
    SummaryReporter();

    void ReportRuns(const std::vector<Run> &runs) override;

    // Runs the benchmarks the command line chose, then prints the summary.
    void runAndSummarize();

protected:
    virtual void printSummary() const = 0;

    // The figures of a benchmark, found by its name and, for one that takes an argument, the
    // argument. ms() is the time of one round, the wall time or the processor's.
    std::optional<double> ms(const char *benchmark, std::optional<int> arg = std::nullopt, bool cpu = false) const;
    std::optional<double> counter(const char *benchmark, std::optional<int> arg, const char *key) const;
    // A counter of bytes, in MiB.
    std::optional<double> mib(const char *benchmark, std::optional<int> arg, const char *key) const;

    // Two spaces, the caption, and spaces up to the width in characters (the captions are UTF-8).
    static void printPadded(const char *caption, int width);

    // The head of a table by size: the title over the captions, the sizes, and the ratio's heading
    // (the largest size over the smallest).
    static void printSizeHeader(const char *title, int captionWidth, std::span<const int> sizes);
    // One line of such a table: the figure at each size ("-" where there is none) with that many
    // decimals, and the ratio with ratioDecimals when given.
    static void printSizeRow(const char *caption, int captionWidth, std::span<const int> sizes,
                             const std::function<std::optional<double>(int)> &figure, int decimals,
                             std::optional<int> ratioDecimals);

    // A goal line: the figure, the limit and whether the figure stays below it.
    static void goal(const char *caption, int captionWidth, std::optional<double> value, double limit,
                     const char *unit);

private:
    const Run *find(const char *benchmark, std::optional<int> arg) const;

    std::map<std::string, Run> m_results;
};

} // namespace BenchSupport
