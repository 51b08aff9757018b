// How long an estimate of 2,000 lines takes to become a written PDF, beside what Qt itself needs
// for the same HTML: the bare QTextDocument (HTML read, laid out on the same sheets, printed by
// QTextDocument::print to a QPdfWriter) against the report's own path (ReportDocument laid out at
// its fixed resolution, each page painted with its clip and footer, written through QSaveFile),
// and the whole printout from template and data (Mustache with the tag check, then the same).

#include "benchsupport.h"

#include "reports/reportdata.h"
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

const QString EstimateTemplate = QStringLiteral(R"(<html><body style="font-family: Arial; font-size: 10pt">
<p align="center"><b>Смета # {{Номер}} / {{Дата}}</b></p>
<p>Объект: {{Объект}}<br>Заказчик: {{Заказчик}}</p>
<table border="1" cellspacing="0" cellpadding="2" width="100%">
<thead><tr><th>N/n</th><th>Наименование</th><th>Ед.изм.</th><th>Кол-во</th><th>Стоимость</th><th>Сумма</th></tr></thead>
{{#Список}}
{{#Раздел}}<tr bgcolor="#D7D7FF"><td colspan="5" style="padding-left: {{Отступ}}px"><b>{{Название}}</b></td><td>{{Стоимость}}</td></tr>{{/Раздел}}
{{^Раздел}}<tr><td>{{N}}</td><td style="padding-left: {{Отступ}}px">{{Название}}</td><td>{{ЕдИзм}}</td><td>{{Количество}}</td><td>{{Стоимость}}</td><td>{{Сумма}}</td></tr>{{/Раздел}}
{{/Список}}
</table>
<p>Итого по смете {{Итого}} РУБ</p>
<p>Сумма прописью: {{СуммаПрописью}}</p>
<p>Составил ______________________ &nbsp; Проверил ______________________</p>
</body></html>)");

// An estimate of 2,000 lines: a section heading every 25 lines, the works and materials under it.
ReportData estimateData()
{
    ReportData data;
    data.setText(QStringLiteral("Номер"), QStringLiteral("2000"));
    data.setText(QStringLiteral("Дата"), QStringLiteral("12.03.2009"));
    data.setText(QStringLiteral("Объект"), QStringLiteral("Жилой дом, ул. Садовая, 5"));
    data.setText(QStringLiteral("Заказчик"), QStringLiteral("ООО «Стройинвест»"));
    data.setText(QStringLiteral("Итого"), QStringLiteral("2468013.50"));
    data.setText(QStringLiteral("СуммаПрописью"),
                 QStringLiteral("Два миллиона четыреста шестьдесят восемь тысяч тринадцать рублей 50 копеек"));
    ReportDataset list({QStringLiteral("N"), QStringLiteral("Название"), QStringLiteral("ЕдИзм"),
                        QStringLiteral("Количество"), QStringLiteral("Стоимость"), QStringLiteral("Сумма")});
    int number = 0;
    for (int line = 0; line < Lines; ++line) {
        ReportRow row;
        const bool section = line % 25 == 0;
        row.setFlag(QStringLiteral("Раздел"), section);
        if (section) {
            number = 0;
            row.setText(QStringLiteral("Название"), QStringLiteral("Раздел %1. Отделочные работы").arg(line / 25 + 1));
            row.setText(QStringLiteral("Стоимость"), QStringLiteral("30850.17"));
            row.setIndent(2, true);
        } else {
            row.setText(QStringLiteral("N"), QString::number(++number));
            row.setText(QStringLiteral("Название"), QStringLiteral("Штукатурка стен цементным раствором, слой %1 мм").arg(line % 30 + 5));
            row.setText(QStringLiteral("ЕдИзм"), QStringLiteral("м2"));
            row.setText(QStringLiteral("Количество"), QStringLiteral("12.5"));
            row.setText(QStringLiteral("Стоимость"), QStringLiteral("98.70"));
            row.setText(QStringLiteral("Сумма"), QStringLiteral("1233.75"));
            row.setIndent(3, true);
        }
        list.append(row);
    }
    data.setDataset(QStringLiteral("Список"), list);
    return data;
}

const ReportData &data()
{
    static const ReportData built = estimateData();
    return built;
}

const QString &html()
{
    static const QString rendered = renderReport(EstimateTemplate, data());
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

// The whole printout: template and data to a written PDF.
void BM_PrintoutPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const ReportDocument document(renderReport(EstimateTemplate, data()));
        ReportExport::writePdf(document, dir.filePath(QStringLiteral("printout.pdf")));
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}

// The template alone: the tag check and the filling.
void BM_RenderTemplate(benchmark::State &state)
{
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(renderReport(EstimateTemplate, data()));
        state.SetIterationTime(seconds(Clock::now() - start));
    }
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
        line("report: template + data to written PDF", ms("BM_PrintoutPdf"), "ms");
        line("  processor time", ms("BM_PrintoutPdf", std::nullopt, true), "ms");
        line("  of which the template", ms("BM_RenderTemplate"), "ms");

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
    html();   // data and HTML made before the first measurement

    registerTimed("BM_BarePdf", BM_BarePdf);
    registerTimed("BM_ReportPdf", BM_ReportPdf);
    registerTimed("BM_PrintoutPdf", BM_PrintoutPdf);
    registerTimed("BM_RenderTemplate", BM_RenderTemplate);
    ReportSummary reporter;
    reporter.runAndSummarize();
    benchmark::Shutdown();
    return 0;
}
