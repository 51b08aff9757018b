// How fast the spreadsheet import reads a large price list: a 100,000-row, 5-column .xlsx (code,
// name, unit, price under "0.00", note) as Excel writes it, with shared strings. The reading step
// (XlsxReader::read, from the file to the rows of text) is measured beside the bare parse of the
// same file: libzip inflating the worksheet and the shared strings and QXmlStreamReader walking
// every token, with nothing kept. The reader's own work is the difference. Memory is the peak
// resident size of the process during one read and the heap the rows hold afterwards.
//
// Beside them the two waits of the import wizard with the same list: from "Дальше" on its first
// page to the preview of the sheet painted on the second, and from "Загрузить" to the catalog
// window painting its list with the 100,000 new rows under their section (the load into the
// database and the window's re-reading timed apart). The peak resident size is taken over the
// whole way of one import, from choosing the file to the catalog showing the rows.

#include "benchsupport.h"
#include "datagenerator.h"

#include "catalog/catalogcommands.h"
#include "catalog/catalogmodel.h"
#include "catalog/importsheetmodel.h"
#include "catalog/tfcatalog.h"
#include "catalog/tfimportexcel.h"
#include "common/messages.h"
#include "io/sheeterror.h"
#include "io/xlsxreader.h"
#include "settings/appcontext.h"
#include "storage/databasefile.h"
#include "storage/storeerror.h"

#include <benchmark/benchmark.h>

#include <xlsxwriter.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QXmlStreamReader>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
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

// ---- the wizard ------------------------------------------------------------------------------

// Answers every question of the wizard with "Да", as a user who goes on.
class AnswerYes : public MessageSink
{
public:
    int show(const Message &) override { return 1; }
};

// A program folder whose catalog has one empty section of works, and the program's view of it.
struct Workplace
{
    QTemporaryDir dir;
    std::unique_ptr<AppContext> context;
    int section = 0;
    CatalogRow shownSection;  // as the catalog window shows it
};

std::unique_ptr<Workplace> makeWorkplace()
{
    auto place = std::make_unique<Workplace>();
    const QString programDir = place->dir.path();
    const QString databaseDir = ProgramFolders::defaultDatabaseDir(programDir);
    DatabaseFile::createEmpty(databaseDir);
    {
        std::unique_ptr<Database> db = Database::openSqlite(DatabaseFile::pathIn(databaseDir));
        CatalogModel model;
        CatalogCommands commands(*db, model);
        commands.reload();
        place->section = commands.addSection(2, QStringLiteral("Прайс поставщика"), LineKind::Works);
        place->shownSection = *model.item(place->section);
    }
    const IniFile ini(ProgramFolders::iniFileIn(programDir));
    place->context = std::make_unique<AppContext>(ProgramFolders::resolve(programDir, ini),
                                                  Database::openSqlite(DatabaseFile::pathIn(databaseDir)));
    return place;
}

// A wizard over the workplace, shown, with the price list chosen on its first page.
std::unique_ptr<TfImportExcel> openWizard(Workplace &place)
{
    auto wizard = std::make_unique<TfImportExcel>(place.context->db(), place.shownSection);
    wizard->show();
    processEventsUntil([&wizard] { return wizard->isVisible(); });
    wizard->chooseFile();
    return wizard;
}

// "Дальше" on the first page, and the wait for the sheet's preview painted on the second.
bool readSheet(TfImportExcel &wizard, PaintWatch &preview)
{
    preview.reset();
    wizard.next();
    return wizard.page() == 2 && settle(preview) && wizard.sheetModel().rowCount() == Rows;
}

// The columns of name, unit and price chosen, and "Дальше" to the items.
bool makeItems(TfImportExcel &wizard)
{
    wizard.chooseColumn(ImportMapping::Name, 2);
    wizard.chooseColumn(ImportMapping::Unit, 3);
    wizard.chooseColumn(ImportMapping::Price, 4);
    wizard.next();
    QCoreApplication::processEvents();
    return wizard.page() == 3;
}

QTableView *previewOf(TfImportExcel &wizard)
{
    return wizard.findChild<QTableView *>(QStringLiteral("grData"));
}

// Messages answered and the file dialog replaced while a benchmark drives the wizard.
class WizardSetting
{
public:
    WizardSetting()
    {
        Messages::setSink(&m_yes);
        TfImportExcel::setFileChooser([](QWidget *, const QString &) { return g_path; });
    }
    ~WizardSetting()
    {
        TfImportExcel::setFileChooser({});
        Messages::setSink(nullptr);
    }

private:
    AnswerYes m_yes;
};

void BM_WizardRead(benchmark::State &state)
{
    WizardSetting setting;
    std::unique_ptr<Workplace> place = makeWorkplace();
    std::unique_ptr<TfImportExcel> wizard = openWizard(*place);
    PaintWatch preview(previewOf(*wizard)->viewport());
    double processor = 0.0;
    std::int64_t rounds = 0;
    for (auto _ : state) {
        // Back to the first page, where the user presses "Дальше" again.
        wizard->back();
        QCoreApplication::processEvents();
        const double processorStart = processorSeconds();
        const Clock::time_point start = Clock::now();
        const bool shown = readSheet(*wizard, preview);
        state.SetIterationTime(seconds(Clock::now() - start));
        processor += processorSeconds() - processorStart;
        ++rounds;
        if (!shown) {
            state.SkipWithError("the wizard did not show the price list on its second page");
            return;
        }
    }
    state.counters["processor_ms"] = processor * 1000.0 / static_cast<double>(rounds);
    state.counters["rows"] = Rows;
}

// How the catalog window comes to show the rows the wizard loaded.
enum class Showing {
    Insert,  // the loaded rows put into the window's model (what the window does)
    Reread   // the whole catalog read again, as "Обновить" does
};

void showLoaded(TfCatalog &catalog, const TfImportExcel &wizard, int section, Showing showing)
{
    if (showing == Showing::Insert) {
        catalog.showImported(section, wizard.loadedRows());
        return;
    }
    catalog.refresh();
    catalog.setCurrentSectionId(section);
    catalog.setCurrentListId(section);
}

// From "Загрузить" to the catalog window painting its list with the new rows, on a catalog
// holding one empty section. Each round starts from a new database; the reading and the
// conversion before it are not timed. The processor's time is that of the timed part alone.
void wizardLoad(benchmark::State &state, Showing showing)
{
    WizardSetting setting;
    double loading = 0.0;
    double shown = 0.0;
    double processor = 0.0;
    std::int64_t rounds = 0;
    for (auto _ : state) {
        std::unique_ptr<Workplace> place = makeWorkplace();
        auto catalog = std::make_unique<TfCatalog>(*place->context);
        PaintWatch list(catalog->list()->viewport());
        catalog->showForBrowsing();
        std::unique_ptr<TfImportExcel> wizard = openWizard(*place);
        PaintWatch preview(previewOf(*wizard)->viewport());
        if (!settle(list) || !readSheet(*wizard, preview) || !makeItems(*wizard)) {
            state.SkipWithError("the wizard did not come to its last page");
            return;
        }

        list.reset();
        const double processorStart = processorSeconds();
        const Clock::time_point start = Clock::now();
        wizard->load();
        const Clock::time_point loaded = Clock::now();
        showLoaded(*catalog, *wizard, place->section, showing);
        const bool painted = settle(list).has_value();
        const Clock::time_point end = Clock::now();
        processor += processorSeconds() - processorStart;
        state.SetIterationTime(seconds(end - start));
        if (wizard->result() != 1 || !painted || catalog->model().childrenOf(place->section).size() != Rows
            || catalog->currentListId() != place->section) {
            state.SkipWithError("the catalog window does not show the rows loaded");
            return;
        }
        loading += seconds(loaded - start);
        shown += seconds(end - loaded);
        ++rounds;
        closeNow(wizard);
        closeNow(catalog);
    }
    state.counters["load_ms"] = loading * 1000.0 / static_cast<double>(rounds);
    state.counters["show_ms"] = shown * 1000.0 / static_cast<double>(rounds);
    state.counters["processor_ms"] = processor * 1000.0 / static_cast<double>(rounds);
    state.counters["rows"] = Rows;
}

void BM_WizardLoad(benchmark::State &state)
{
    wizardLoad(state, Showing::Insert);
}

void BM_WizardLoadReread(benchmark::State &state)
{
    wizardLoad(state, Showing::Reread);
}

// The peak resident size over one whole import: the file chosen and read into the preview, the
// items made, loaded, and shown in the catalog window.
void BM_WizardMemory(benchmark::State &state)
{
    WizardSetting setting;
    double peak = 0.0;
    for (auto _ : state) {
        std::unique_ptr<Workplace> place = makeWorkplace();
        auto catalog = std::make_unique<TfCatalog>(*place->context);
        PaintWatch list(catalog->list()->viewport());
        catalog->showForBrowsing();
        settle(list);
        resetPeakResident();
        const Clock::time_point start = Clock::now();
        std::unique_ptr<TfImportExcel> wizard = openWizard(*place);
        PaintWatch preview(previewOf(*wizard)->viewport());
        const bool done = readSheet(*wizard, preview) && makeItems(*wizard);
        list.reset();
        wizard->load();
        showLoaded(*catalog, *wizard, place->section, Showing::Insert);
        settle(list);
        state.SetIterationTime(seconds(Clock::now() - start));
        peak = std::max(peak, peakResident());
        if (!done || catalog->model().childrenOf(place->section).size() != Rows) {
            state.SkipWithError("the import did not go through");
            return;
        }
        closeNow(wizard);
        closeNow(catalog);
    }
    state.counters["peak_resident_bytes"] = benchmark::Counter(peak, benchmark::Counter::kDefaults,
                                                               benchmark::Counter::kIs1024);
}

class ImportSummary : public SummaryReporter
{
protected:
    void printSummary() const override
    {
        constexpr int Width = 46;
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

        std::printf("\nThe wizard\n");
        std::printf("  %-*s %10s %10s\n", Width - 2, "", "wall", "processor");
        printWizard("Дальше to the preview shown (ms)", "BM_WizardRead", Width);
        printWizard("Загрузить to the catalog shown (ms)", "BM_WizardLoad", Width);
        // The window puts the loaded rows into its model; a re-reading of the whole catalog,
        // the other way to show them, is measured beside it.
        printParts("BM_WizardLoad", Width);
        printWizard("the same, the catalog re-read (ms)", "BM_WizardLoadReread", Width);
        printParts("BM_WizardLoadReread", Width);
        const std::optional<double> wizardPeak = mib("BM_WizardMemory", Rows, "peak_resident_bytes");
        if (wizardPeak) {
            printPadded("peak resident over one import (MiB)", Width);
            std::printf(" %10.1f\n", *wizardPeak);
        }
        std::printf("\nGoals\n");
        goal("Дальше to the preview shown (wall)", Width, ms("BM_WizardRead", Rows), 2000.0, "ms");
        goal("Дальше to the preview shown (processor)", Width, counter("BM_WizardRead", Rows, "processor_ms"),
             2000.0, "ms");
        goal("Загрузить to the catalog shown (wall)", Width, ms("BM_WizardLoad", Rows), 1000.0, "ms");
        goal("Загрузить to the catalog shown (processor)", Width, counter("BM_WizardLoad", Rows, "processor_ms"),
             1000.0, "ms");
        goal("peak resident over one import", Width, wizardPeak, 200.0, "MiB");
    }

private:
    // The wall time of a wizard's step and the processor's time of the timed part alone (the
    // time Google Benchmark reports also holds the untimed preparation of each round).
    void printWizard(const char *caption, const char *benchmark, int width) const
    {
        const std::optional<double> wall = ms(benchmark, Rows);
        const std::optional<double> processor = counter(benchmark, Rows, "processor_ms");
        if (!wall || !processor)
            return;
        printPadded(caption, width);
        std::printf(" %10.1f %10.1f\n", *wall, *processor);
    }

    // The wall times of the two parts of "Загрузить".
    void printParts(const char *benchmark, int width) const
    {
        const std::optional<double> load = counter(benchmark, Rows, "load_ms");
        const std::optional<double> show = counter(benchmark, Rows, "show_ms");
        if (!load || !show)
            return;
        printPadded("  of it: into the database (ms)", width);
        std::printf(" %10.1f\n", *load);
        printPadded("  of it: shown in the window (ms)", width);
        std::printf(" %10.1f\n", *show);
    }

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
    // The memory first, while the process has not yet grown to hold the other rounds.
    benchmark::RegisterBenchmark("BM_WizardMemory", &BM_WizardMemory)
        ->Arg(Rows)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    for (const auto &[name, function] : {std::pair("BM_BareParse", &BM_BareParse), std::pair("BM_ReadXlsx", &BM_ReadXlsx),
                                         std::pair("BM_WizardRead", &BM_WizardRead),
                                         std::pair("BM_WizardLoad", &BM_WizardLoad),
                                         std::pair("BM_WizardLoadReread", &BM_WizardLoadReread)}) {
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
