// How fast the spreadsheet import reads a large price list: a 100,000-row, 5-column .xlsx (code,
// name, unit, price under "0.00", note) as Excel writes it, with shared strings. The reading step
// (XlsxReader::read, from the file to the rows of text) is measured beside the bare parse of the
// same file: libzip inflating the worksheet and the shared strings and QXmlStreamReader walking
// every token, with nothing kept. The reader's own work is the difference. Memory is the peak
// resident size of the process during one read and the heap the rows hold afterwards.

#include "benchsupport.h"
#include "datagenerator.h"

#include "io/sheeterror.h"
#include "io/xlsxreader.h"

#include <benchmark/benchmark.h>

#include <xlsxwriter.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace BenchSupport;

constexpr int Rows = 100000;
constexpr int Columns = 5;

QString g_path;

// ---- the price list --------------------------------------------------------------------------

// Builds the price list once into dataDir/import/; the same rows every time.
QString ensurePriceList(const QString &dataDir)
{
    const QString folder = dataDir + QStringLiteral("/import");
    const QString path = folder + QStringLiteral("/pricelist-%1.xlsx").arg(Rows);
    if (QFileInfo::exists(path))
        return path;
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create " + folder.toStdString());

    const QString building = path + QStringLiteral(".part");
    lxw_workbook *book = workbook_new(QFile::encodeName(building).constData());
    if (!book)
        throw std::runtime_error("cannot write " + building.toStdString());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Прайс");
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "0.00");
    const char *titles[Columns] = {"Код", "Наименование", "Ед.изм.", "Цена", "Примечание"};
    for (int column = 0; column < Columns; ++column)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column), titles[column], nullptr);
    const std::array<const char *, 6> works = {"Штукатурка стен гипсовая", "Шпатлёвка потолка",
                                               "Грунтовка глубокого проникновения", "Укладка ламината",
                                               "Монтаж гипсокартона", "Окраска стен водоэмульсионная"};
    const std::array<const char *, 6> units = {"м2", "м.п.", "шт", "кг", "л", "компл."};
    DataGenerator::Rng rng(2009);
    for (int row = 1; row <= Rows; ++row) {
        const auto r = static_cast<lxw_row_t>(row);
        worksheet_write_number(sheet, r, 0, 100000 + row, nullptr);
        const std::string name = std::string(rng.pick(works)) + ", позиция " + std::to_string(row);
        worksheet_write_string(sheet, r, 1, name.c_str(), nullptr);
        worksheet_write_string(sheet, r, 2, rng.pick(units), nullptr);
        worksheet_write_number(sheet, r, 3, rng.between(100, 5000000) / 100.0, money);
        worksheet_write_string(sheet, r, 4, rng.chance(30) ? "по согласованию" : "в наличии", nullptr);
    }
    if (workbook_close(book) != LXW_NO_ERROR || !QFile::rename(building, path))
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

// ---- the bare parse --------------------------------------------------------------------------

// Every token of one entry walked through, nothing kept; the number of elements.
std::optional<qint64> walkEntry(zip_t *archive, const char *name)
{
    zip_stat_t stat;
    zip_file_t *file = zip_stat(archive, name, 0, &stat) == 0 ? zip_fopen(archive, name, 0) : nullptr;
    if (!file)
        return std::nullopt;
    QByteArray xml;
    xml.reserve(static_cast<qsizetype>(stat.size));
    char chunk[65536];
    zip_int64_t read = 0;
    while ((read = zip_fread(file, chunk, sizeof chunk)) > 0)
        xml.append(chunk, static_cast<qsizetype>(read));
    zip_fclose(file);
    QXmlStreamReader reader(xml);
    qint64 elements = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    }
    return reader.hasError() ? std::nullopt : std::optional(elements);
}

std::optional<qint64> bareParse(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.readAll();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(content.constData(), static_cast<zip_uint64_t>(content.size()), 0,
                                                    &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        if (source)
            zip_source_free(source);
        return std::nullopt;
    }
    const std::optional<qint64> strings = walkEntry(archive, "xl/sharedStrings.xml");
    const std::optional<qint64> cells = walkEntry(archive, "xl/worksheets/sheet1.xml");
    zip_discard(archive);
    if (!strings || !cells)
        return std::nullopt;
    return *strings + *cells;
}

// ---- memory ----------------------------------------------------------------------------------

// Starts a new peak of the resident size (the kernel's VmHWM).
void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak resident size of the process since the last reset, in bytes.
double peakResident()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    }
    return 0.0;
}

// ---- the benchmarks --------------------------------------------------------------------------

void BM_BareParse(benchmark::State &state)
{
    qint64 elements = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const std::optional<qint64> walked = bareParse(g_path);
        state.SetIterationTime(seconds(Clock::now() - start));
        if (!walked) {
            state.SkipWithError("the price list did not parse");
            return;
        }
        elements = *walked;
    }
    state.counters["elements"] = static_cast<double>(elements);
}

void BM_ReadXlsx(benchmark::State &state)
{
    const XlsxReader reader;
    qsizetype rows = 0;
    try {
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            const QList<QStringList> block = reader.read(g_path);
            state.SetIterationTime(seconds(Clock::now() - start));
            rows = block.size();
            if (rows != Rows + 1 || block.first().size() != Columns || block.at(1).at(3).count(u'.') != 1) {
                state.SkipWithError("the block read is not the price list");
                return;
            }
        }
        // One more read outside the measured time, for its memory: the peak of the whole process
        // during the read, and the heap the rows hold once it is done.
        const std::size_t heapBefore = heapInUse();
        resetPeakResident();
        const QList<QStringList> block = reader.read(g_path);
        state.counters["peak_resident_bytes"] = benchmark::Counter(peakResident(), benchmark::Counter::kDefaults,
                                                                   benchmark::Counter::kIs1024);
        state.counters["rows_heap_bytes"] = benchmark::Counter(static_cast<double>(heapInUse() - heapBefore),
                                                               benchmark::Counter::kDefaults,
                                                               benchmark::Counter::kIs1024);
    } catch (const SheetError &error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["rows"] = static_cast<double>(rows);
}

class ImportSummary : public SummaryReporter
{
protected:
    void printSummary() const override
    {
        constexpr int Width = 40;
        std::printf("\nSummary (medians, %d rows x %d columns)\n", Rows, Columns);
        std::printf("  %-*s %10s %10s\n", Width - 2, "", "wall", "processor");
        printTimes("bare libzip + XML parse (ms)", "BM_BareParse", Width);
        printTimes("reading step, file to rows (ms)", "BM_ReadXlsx", Width);
        const std::optional<double> wallRatio = ratio(false);
        const std::optional<double> processorRatio = ratio(true);
        if (wallRatio && processorRatio) {
            printPadded("reading step / bare parse", Width);
            std::printf(" %10.2f %10.2f\n", *wallRatio, *processorRatio);
        }
        const std::optional<double> peak = mib("BM_ReadXlsx", Rows, "peak_resident_bytes");
        const std::optional<double> held = mib("BM_ReadXlsx", Rows, "rows_heap_bytes");
        if (peak) {
            printPadded("peak resident during a read (MiB)", Width);
            std::printf(" %10.1f\n", *peak);
        }
        if (held) {
            printPadded("heap held by the rows (MiB)", Width);
            std::printf(" %10.1f\n", *held);
        }

        // The machine is shared: the processor time is the work itself, the wall time also what
        // other programs took from it.
        std::printf("\nGoals\n");
        goal("reading step / bare parse (wall)", Width, wallRatio, 1.5, "x");
        goal("reading step / bare parse (processor)", Width, processorRatio, 1.5, "x");
        goal("whole read (wall)", Width, ms("BM_ReadXlsx", Rows), 2000.0, "ms");
        goal("whole read (processor)", Width, ms("BM_ReadXlsx", Rows, true), 2000.0, "ms");
        goal("peak resident during a read", Width, peak, 200.0, "MiB");
    }

private:
    void printTimes(const char *caption, const char *benchmark, int width) const
    {
        const std::optional<double> wall = ms(benchmark, Rows);
        const std::optional<double> processor = ms(benchmark, Rows, true);
        if (!wall || !processor)
            return;
        printPadded(caption, width);
        std::printf(" %10.1f %10.1f\n", *wall, *processor);
    }

    std::optional<double> ratio(bool processor) const
    {
        const std::optional<double> bare = ms("BM_BareParse", Rows, processor);
        const std::optional<double> read = ms("BM_ReadXlsx", Rows, processor);
        if (!bare || !read || *bare <= 0)
            return std::nullopt;
        return *read / *bare;
    }
};

void registerBenchmarks()
{
    for (const auto &[name, function] : {std::pair("BM_BareParse", &BM_BareParse), std::pair("BM_ReadXlsx", &BM_ReadXlsx)}) {
        benchmark::RegisterBenchmark(name, function)
            ->Arg(Rows)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(3.0)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (!takeBenchmarkArguments(argc, argv))
        return 1;
    Application app(argc, argv);
    if (!app.prepareData([](const QString &dataDir) { g_path = ensurePriceList(dataDir); }))
        return 1;
    registerBenchmarks();
    ImportSummary reporter;
    reporter.runAndSummarize();
    benchmark::Shutdown();
    return 0;
}
