// How long the "Смета" of an estimate of 2,000 lines (the editor benchmarks' estimate: five levels,
// coefficients) takes to become a written PDF, beside what Qt itself needs for the same HTML: the
// bare QTextDocument (HTML read, laid out on the same sheets, printed by QTextDocument::print to a
// QPdfWriter) against the report's own path (ReportDocument laid out at its fixed resolution, each
// page painted with its clip and footer, written through QSaveFile), and the whole printout as the
// editor makes it (the estimate read, the template filled, then the same). Also the preview of it
// shown, and the journal printout of 10,000 estimates.

#include "benchsupport.h"

#include "benchdata.h"
#include "datagenerator.h"
#include "estimatedata.h"
#include "app/startup.h"
#include "journal/journal.h"
#include "reports/estimateprintout.h"
#include "reports/journalprintout.h"
#include "reports/reportdata.h"
#include "reports/reportobject.h"
#include "reports/reportpreview.h"
#include "reports/tfreporter.h"
#include "settings/appcontext.h"
#include "reports/reportdocument.h"
#include "reports/reportexport.h"
#include "reports/reportrender.h"

#include <benchmark/benchmark.h>

#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <memory>

namespace {

using namespace BenchSupport;

constexpr int Lines = 2000;

QString g_editorDir;   // the estimates of the editor benchmarks, one of 2,000 lines among them
QString g_journalDir;  // the journal of 10,000 estimates

QString builtInTemplate(int kind)
{
    return ReportObject::ofKind(kind).templateText();
}

// The estimate of 2,000 lines as its printout reads it (the editor's own options).
ReportData estimateData(Database &db)
{
    return EstimatePrintout::build(db, EstimateData::estimateId(Lines), {EstimatePrintout::Smeta, {}, true, true});
}

Database &editorDatabase()
{
    static const std::unique_ptr<Database> db = Database::openSqlite(DataGenerator::databasePath(g_editorDir));
    return *db;
}

const QString &html()
{
    static const QString rendered = renderReport(builtInTemplate(1), estimateData(editorDatabase()));
    return rendered;
}

// The bare path: what QTextDocument does on its own with the same sheets.
void BM_BarePdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const QPageLayout layout = ReportDocument::defaultPageLayout();
    int pages = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        QTextDocument document;
        document.setHtml(html());
        document.setPageSize(layout.paintRect(QPageLayout::Inch).size() * ReportDocument::Dpi);
        QPdfWriter writer(dir.filePath(QStringLiteral("bare.pdf")));
        writer.setPageLayout(layout);
        document.print(&writer);
        pages = document.pageCount();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    state.counters["pages"] = pages;
}

// The report's path from its HTML.
void BM_ReportPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const ReportDocument document(html());
        ReportExport::writePdf(document, dir.filePath(QStringLiteral("report.pdf")));
        pages = document.pageCount();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    state.counters["pages"] = pages;
}

// The whole printout as the editor's "Смета" makes it: the estimate read, the template filled,
// the pages laid out and written.
void BM_PrintoutPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    Database &db = editorDatabase();
    const QString form = builtInTemplate(1);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const ReportDocument document(renderReport(form, estimateData(db)));
        ReportExport::writePdf(document, dir.filePath(QStringLiteral("printout.pdf")));
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}

// The data and the template alone: the estimate read and the template filled.
void BM_RenderTemplate(benchmark::State &state)
{
    Database &db = editorDatabase();
    const QString form = builtInTemplate(1);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(renderReport(form, estimateData(db)));
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}

// From the command to the preview's first page on the screen: data, template, pages, the host
// window shown and painted.
void BM_Preview(benchmark::State &state)
{
    std::unique_ptr<AppContext> context = Startup::openWorkplace(g_editorDir);
    if (!context) {
        state.SkipWithError("the editor's data cannot be opened");
        return;
    }
    ReportObject report = ReportObject::ofKind(1);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        report.data() = estimateData(context->db());
        auto host = std::make_unique<TfReporter>(*context, report, 1);
        PaintWatch painted(host->preview()->viewport());
        host->show();
        if (!settle(painted)) {
            state.SkipWithError("the preview was not painted");
            return;
        }
        state.SetIterationTime(seconds(Clock::now() - start));
        state.counters["pages"] = host->document() ? host->document()->pageCount() : 0;
        closeNow(host);
    }
}

// The journal printout of 10,000 estimates, from the rows to a written PDF.
void BM_JournalPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::unique_ptr<Database> db = openDatabase(state, DataGenerator::databasePath(g_journalDir));
    if (!db)
        return;
    QList<int> all;
    for (const JournalRow &row : Journal::load(*db))
        all.append(row.header.id);
    const QString form = builtInTemplate(6);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const ReportDocument document(renderReport(form, JournalPrintout::build(*db, 6, all, QString())));
        ReportExport::writePdf(document, dir.filePath(QStringLiteral("journal.pdf")));
        state.SetIterationTime(seconds(Clock::now() - start));
        state.counters["pages"] = document.pageCount();
    }
    state.counters["estimates"] = all.size();
}

class ReportSummary : public SummaryReporter
{
protected:
    void printSummary() const override
    {
        static constexpr int Width = 44;
        std::printf("\nSummary (medians), an estimate of %d lines\n", Lines);
        const auto line = [](const char *caption, std::optional<double> value, const char *unit) {
            if (!value)
                return;
            printPadded(caption, Width);
            std::printf(" %10.1f %s\n", *value, unit);
        };
        // The processor's time beside the wall time: on a busy machine it is the steadier figure.
        line("bare QTextDocument layout + PDF", ms("BM_BarePdf"), "ms");
        line("  processor time", ms("BM_BarePdf", std::nullopt, true), "ms");
        line("  pages", counter("BM_BarePdf", std::nullopt, "pages"), "");
        line("report: HTML to written PDF", ms("BM_ReportPdf"), "ms");
        line("  processor time", ms("BM_ReportPdf", std::nullopt, true), "ms");
        line("  pages", counter("BM_ReportPdf", std::nullopt, "pages"), "");
        line("the editor's Смета to a written PDF", ms("BM_PrintoutPdf"), "ms");
        line("  processor time", ms("BM_PrintoutPdf", std::nullopt, true), "ms");
        line("  of which the data and the template", ms("BM_RenderTemplate"), "ms");
        line("the editor's Смета to the preview shown", ms("BM_Preview"), "ms");
        line("journal of 10,000 estimates to a written PDF", ms("BM_JournalPdf"), "ms");
        line("  pages", counter("BM_JournalPdf", std::nullopt, "pages"), "");

        const std::optional<double> bare = ms("BM_BarePdf");
        const std::optional<double> printout = ms("BM_PrintoutPdf");
        const std::optional<double> report = ms("BM_ReportPdf");
        std::printf("\nGoal\n");
        if (bare && report)
            goal("HTML to PDF over the bare path", Width, *report / *bare, 1.5, "x");
        if (bare && printout)
            goal("whole printout over the bare path", Width, *printout / *bare, 1.5, "x");
        const std::optional<double> bareCpu = ms("BM_BarePdf", std::nullopt, true);
        const std::optional<double> printoutCpu = ms("BM_PrintoutPdf", std::nullopt, true);
        if (bareCpu && printoutCpu)
            goal("  the same in processor time", Width, *printoutCpu / *bareCpu, 1.5, "x");
        if (const std::optional<double> preview = ms("BM_Preview"))
            goal("preview shown", Width, *preview / 1000, 2, "s");
    }
};

void registerTimed(const char *name, void (*function)(benchmark::State &))
{
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(0.5)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!takeBenchmarkArguments(argc, argv))
        return 1;
    Application app(argc, argv);
    if (!app.prepareData([](const QString &dataDir) {
            g_editorDir = EstimateData::ensureEstimates(dataDir);
            g_journalDir = BenchData::ensureJournal(dataDir);
        }))
        return 1;
    html();   // data and HTML made before the first measurement

    registerTimed("BM_BarePdf", BM_BarePdf);
    registerTimed("BM_ReportPdf", BM_ReportPdf);
    registerTimed("BM_PrintoutPdf", BM_PrintoutPdf);
    registerTimed("BM_RenderTemplate", BM_RenderTemplate);
    registerTimed("BM_Preview", BM_Preview);
    registerTimed("BM_JournalPdf", BM_JournalPdf);
    ReportSummary reporter;
    reporter.runAndSummarize();
    benchmark::Shutdown();
    return 0;
}
