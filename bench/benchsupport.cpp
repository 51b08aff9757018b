/*
 * Shared helpers for the benchmark programs. They measure wall time, process CPU time and heap
 * use; run the Qt event loop until a condition holds, optionally counting paints; and open a
 * database so that a StoreError skips the benchmark instead of stopping the program. Application
 * prepares the environment before the QApplication is built. takeBenchmarkArguments runs first, so
 * that the library's flags are removed from argc and argv before Qt sees them. SummaryReporter
 * keeps one run per benchmark and argument while the runs are reported; printSummary then reads
 * those results through ms, counter and mib.
 */
#include "benchsupport.h"

#include "storage/storeerror.h"

#include <QDeadlineTimer>
#include <QLocale>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>

namespace BenchSupport {

double seconds(Clock::duration elapsed)
{
    return std::chrono::duration<double>(elapsed).count();
}

double processorSeconds()
{
    // CPU time used by every thread of the process, in seconds; the return value of clock_gettime
    // is not checked.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::size_t heapInUse()
{
    // The bytes glibc has handed out from its arenas, plus those in separately mapped blocks.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

bool PaintWatch::eventFilter(QObject *watched, QEvent *event)
{
    // Counts paint events without consuming them; the event still reaches its target.
    if (event->type() == QEvent::Paint)
        ++m_paints;
    return QObject::eventFilter(watched, event);
}

std::optional<int> processEventsUntil(const std::function<bool()> &done)
{
    // Gives up after 30 seconds and returns no value. Otherwise it returns the number of event
    // rounds needed, which is 0 when done() already holds.
    const QDeadlineTimer deadline(30000);
    int rounds = 0;
    while (!done()) {
        if (deadline.hasExpired())
            return std::nullopt;
        QCoreApplication::processEvents();
        ++rounds;
    }
    return rounds;
}

std::optional<int> settle(const PaintWatch &watch)
{
    return processEventsUntil([&watch] { return watch.painted(); });
}

std::unique_ptr<Database> openDatabase(benchmark::State &state, const QString &path, Database::Access access)
{
    try {
        return Database::openSqlite(path, access);
    } catch (const StoreError &error) {
        state.SkipWithError(error.what());
        return nullptr;
    }
}

bool takeBenchmarkArguments(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    return !benchmark::ReportUnrecognizedArguments(argc, argv);
}

// ---- the application -------------------------------------------------------------------------

Application::Application(int &argc, char **argv) : m_runtimeDir(prepareEnvironment()), m_app(argc, argv)
{
    QApplication::setApplicationName(QStringLiteral("Корвена 2009"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

std::unique_ptr<QTemporaryDir> Application::prepareEnvironment()
{
    // The offscreen platform is used unless QT_QPA_PLATFORM is already set, so the benchmarks run
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return nullptr;
    // The temporary folder lives as long as the returned pointer, which the Application keeps, so
    // XDG_RUNTIME_DIR stays valid while Qt runs.
    auto runtimeDir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_RUNTIME_DIR", runtimeDir->path().toLocal8Bit());
    return runtimeDir;
}

bool Application::prepareData(const std::function<void(const QString &dataDir)> &prepare)
{
    // The environment variable, when set even to an empty value, takes precedence over the folder
    // compiled into the program.
    const QString dataDir = qEnvironmentVariableIsSet("KORVENA_BENCH_DATA")
                                ? qEnvironmentVariable("KORVENA_BENCH_DATA")
                                : QString::fromUtf8(KORVENA_BENCH_DATA_DIR);
    try {
        // Any std::exception thrown while preparing the data is printed and turned into false, and
        // main then exits with 1.
        prepare(dataDir);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return false;
    }
    return true;
}

// ---- the summary -----------------------------------------------------------------------------

namespace {

double scaleToMs(benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond: return 1e-6;
    case benchmark::kMicrosecond: return 1e-3;
    case benchmark::kMillisecond: return 1.0;
    case benchmark::kSecond: return 1e3;
    }
    // Reached only for a unit value outside the four cases handled above.
    return 1.0;
}

std::string runKey(const std::string &benchmark, const std::string &arg)
{
    // Builds keys such as "BM_Foo/1000", matching the function name and the argument text that the
    // library reports; an empty argument gives the bare name.
    return arg.empty() ? benchmark : benchmark + '/' + arg;
}

} // namespace

// Uses the default colored output on a terminal and tabular output otherwise.
SummaryReporter::SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

void SummaryReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        if (run.error_occurred)
            continue;
        const std::string key = runKey(run.run_name.function_name, run.run_name.args);
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // A median aggregate always overwrites the entry, while a plain iteration run is stored
        // only if the key has no entry yet. With repetitions the median wins; without them the
        // first run stays. Failed runs are never stored, so their summary lines come out empty.
        if (median || (run.run_type == Run::RT_Iteration && !m_results.count(key)))
            m_results[key] = run;
    }
    ConsoleReporter::ReportRuns(runs);
}

void SummaryReporter::runAndSummarize()
{
    benchmark::RunSpecifiedBenchmarks(this);
    printSummary();
    std::fflush(stdout);
}

const SummaryReporter::Run *SummaryReporter::find(const char *benchmark, std::optional<int> arg) const
{
    const auto it = m_results.find(runKey(benchmark, arg ? std::to_string(*arg) : std::string()));
    return it == m_results.end() ? nullptr : &it->second;
}

std::optional<double> SummaryReporter::ms(const char *benchmark, std::optional<int> arg, bool cpu) const
{
    const Run *run = find(benchmark, arg);
    if (!run)
        return std::nullopt;
    // The adjusted time is per iteration, in the run's own unit; 2500 µs scales to 2.5 ms.
    return (cpu ? run->GetAdjustedCPUTime() : run->GetAdjustedRealTime()) * scaleToMs(run->time_unit);
}

std::optional<double> SummaryReporter::counter(const char *benchmark, std::optional<int> arg, const char *key) const
{
    const Run *run = find(benchmark, arg);
    if (!run || !run->counters.count(key))
        return std::nullopt;
    return run->counters.at(key).value;
}

std::optional<double> SummaryReporter::mib(const char *benchmark, std::optional<int> arg, const char *key) const
{
    const std::optional<double> bytes = counter(benchmark, arg, key);
    return bytes ? std::optional(*bytes / (1024.0 * 1024.0)) : std::nullopt;
}

void SummaryReporter::printPadded(const char *caption, int width)
{
    // Padding counts characters rather than bytes, because a Cyrillic caption takes two bytes per
    // character and printf's width would misalign it.
    const int characters = static_cast<int>(QString::fromUtf8(caption).size());
    std::printf("  %s%*s", caption, std::max(0, width - characters), "");
}

void SummaryReporter::printSizeHeader(const char *title, int captionWidth, std::span<const int> sizes)
{
    std::printf("\n%-*s", captionWidth + 2, title);
    for (int size : sizes)
        std::printf(" %10d", size);
    // sizes must not be empty. The header ends with a last/first label for the ratio column that
    // printSizeRow prints.
    std::printf("   %d/%d\n", sizes.back(), sizes.front());
}

void SummaryReporter::printSizeRow(const char *caption, int captionWidth, std::span<const int> sizes,
                                   const std::function<std::optional<double>(int)> &figure, int decimals,
                                   std::optional<int> ratioDecimals)
{
    printPadded(caption, captionWidth);
    for (int size : sizes) {
        const std::optional<double> value = figure(size);
        if (value)
            std::printf(" %10.*f", decimals, *value);
        else
            std::printf(" %10s", "-");
    }
    const std::optional<double> large = figure(sizes.back());
    const std::optional<double> small = figure(sizes.front());
    // The ratio of the last size to the first is printed only when ratioDecimals is given and both
    // figures exist, with the first one positive.
    if (ratioDecimals && large && small && *small > 0)
        std::printf("   %6.*f", *ratioDecimals, *large / *small);
    std::printf("\n");
}

void SummaryReporter::goal(const char *caption, int captionWidth, std::optional<double> value, double limit,
                           const char *unit)
{
    if (!value)
        return;
    printPadded(caption, captionWidth);
    // The goal counts as met only when the value is strictly below the limit.
    std::printf(" %10.3f %-3s (goal < %g %s)  %s\n", *value, unit, limit, unit, *value < limit ? "met" : "MISSED");
}

} // namespace BenchSupport
