// How fast a backup is written and restored, side by side with the archive library alone doing
// the part of the work it does: compressing the same table files into a cabinet, and extracting
// them again; and the restore beside the least work of replacing the tables in one transaction.
// The data is the large journal of benchdata.h; the backups and the restores work on a copy of
// its database, so the journal's own stays as it was built.

#include "benchdata.h"
#include "benchsupport.h"
#include "datagenerator.h"

#include "archive/rescuedb.h"
#include "archive/savedb.h"
#include "archive/sqlitetablefile.h"
#include "archive/versionline.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <benchmark/benchmark.h>

// Qt's "signals" keyword macro clashes with a field of that name in the GIO headers.
#undef signals
#include <libgcab.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace BenchSupport;

// The scratch folder of this run: the database copy, the archives, the table files.
std::unique_ptr<QTemporaryDir> g_work;
QString g_databasePath;  // the copy that is backed up and restored into
QString g_tempDir;       // the program's Temp folder for SaveDB
QString g_archivePath;   // the backup of the copy, written again by BM_SaveDB, read by the restores
QString g_cabinetPath;   // the cabinet written by the archive library alone
// The bytes the backup compresses: the version line and the table files of one snapshot.
QList<std::pair<QByteArray, QByteArray>> g_tableFiles;  // name (UTF-8), bytes
qint64 g_tableBytes = 0;

template<typename T>
struct GObjectUnref
{
    void operator()(T *object) const { g_object_unref(object); }
};
template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

std::string gerrorText(GError *error)
{
    std::string text = error ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return text;
}

// The table files of one snapshot of the copy, read into memory once.
void prepareTableFiles(Database &db)
{
    const QString folder = g_work->filePath(QStringLiteral("tables"));
    QDir().mkpath(folder);
    const QStringList paths = SqliteTableFile::writeSnapshot(db, Schema::tables(), folder);
    const ArchiveEntry version = VersionLine::entry();
    g_tableFiles = {{version.name().toUtf8(), version.data().toByteArray()}};
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read a table file");
        g_tableFiles.append({QFileInfo(path).fileName().toUtf8(), file.readAll()});
        g_tableBytes += g_tableFiles.last().second.size();
    }
}

void BM_SaveDB(benchmark::State &state)
{
    const std::unique_ptr<Database> db = openDatabase(state, g_databasePath);
    if (!db)
        return;
    for (auto _ : state) {
        try {
            SaveDB(*db, g_archivePath, g_tempDir);
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            return;
        }
    }
    state.counters["archive_mib"] = double(QFileInfo(g_archivePath).size()) / (1024.0 * 1024.0);
    state.counters["table_files_mib"] = double(g_tableBytes) / (1024.0 * 1024.0);
}

// libgcab alone: the same bytes, already in memory, compressed with MS-ZIP into one cabinet file.
void BM_GcabCompress(benchmark::State &state)
{
    for (auto _ : state) {
        GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
        GObjectPtr<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
        GError *error = nullptr;
        for (const auto &[name, bytes] : g_tableFiles) {
            GBytes *data = g_bytes_new_static(bytes.constData(), gsize(bytes.size()));
            GObjectPtr<GCabFile> file(gcab_file_new_with_bytes(name.constData(), data));
            g_bytes_unref(data);
            gcab_folder_add_file(folder.get(), file.get(), FALSE, nullptr, &error);
        }
        gcab_cabinet_add_folder(cabinet.get(), folder.get(), &error);
        GObjectPtr<GFile> target(g_file_new_for_path(QFile::encodeName(g_cabinetPath).constData()));
        GObjectPtr<GFileOutputStream> out(
            g_file_replace(target.get(), nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &error));
        if (out)
            gcab_cabinet_write_simple(cabinet.get(), G_OUTPUT_STREAM(out.get()), nullptr, nullptr, nullptr, &error);
        if (out)
            g_output_stream_close(G_OUTPUT_STREAM(out.get()), nullptr, error ? nullptr : &error);
        if (error) {
            state.SkipWithError(gerrorText(error).c_str());
            return;
        }
    }
    state.counters["archive_mib"] = double(QFileInfo(g_cabinetPath).size()) / (1024.0 * 1024.0);
}

void BM_RescueDB(benchmark::State &state)
{
    const std::unique_ptr<Database> db = openDatabase(state, g_databasePath);
    if (!db)
        return;
    for (auto _ : state) {
        try {
            RescueDB(*db, g_archivePath, g_tempDir);
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            return;
        }
    }
}

// The backup's files extracted by libgcab into the folder, or into memory when it is empty; the
// library's message when that fails.
std::optional<std::string> extractBackup(const QString &folder)
{
    GObjectPtr<GFile> source(g_file_new_for_path(QFile::encodeName(g_archivePath).constData()));
    GError *error = nullptr;
    GObjectPtr<GFileInputStream> in(g_file_read(source.get(), nullptr, &error));
    GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    if (in)
        gcab_cabinet_load(cabinet.get(), G_INPUT_STREAM(in.get()), nullptr, &error);
    GObjectPtr<GFile> target(folder.isEmpty() ? nullptr : g_file_new_for_path(QFile::encodeName(folder).constData()));
    if (!error)
        gcab_cabinet_extract_simple(cabinet.get(), target.get(), nullptr, nullptr, nullptr, &error);
    if (error)
        return gerrorText(error);
    return std::nullopt;
}

// A fresh, empty folder for the extracted files, made outside the measured time.
QString emptyExtractionFolder(benchmark::State &state)
{
    state.PauseTiming();
    const QString folder = g_work->filePath(QStringLiteral("extracted"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    state.ResumeTiming();
    return folder;
}

// libgcab alone: the cabinet of BM_SaveDB read and its files extracted, into a folder (as a
// restore that puts table files in place would) or into memory (as the restore reads them).
void extractWithGcab(benchmark::State &state, bool toFolder)
{
    for (auto _ : state) {
        const QString folder = emptyExtractionFolder(state);
        if (const std::optional<std::string> error = extractBackup(toFolder ? folder : QString())) {
            state.SkipWithError(error->c_str());
            return;
        }
    }
}

void BM_GcabExtractToFolder(benchmark::State &state)
{
    extractWithGcab(state, true);
}

// The least a restore does that replaces the tables in one transaction: libgcab extracting the
// backup into a folder, then SQLite alone putting each file's rows in place of the live ones, in
// the plain way (rows deleted, then inserted from the attached file), without any check.
void BM_BareRestore(benchmark::State &state)
{
    const std::unique_ptr<Database> db = openDatabase(state, g_databasePath);
    if (!db)
        return;
    for (auto _ : state) {
        const QString folder = emptyExtractionFolder(state);
        if (const std::optional<std::string> error = extractBackup(folder)) {
            state.SkipWithError(error->c_str());
            return;
        }
        try {
            const QList<TableLayout> &tables = Schema::tables();
            for (qsizetype i = 0; i < tables.size(); ++i)
                db->exec(QStringLiteral("ATTACH DATABASE ? AS file%1").arg(i),
                         {QDir(folder).filePath(tables[i].name + QStringLiteral(".DB"))});
            db->exec(QStringLiteral("BEGIN"));
            for (qsizetype i = 0; i < tables.size(); ++i) {
                db->exec(QStringLiteral("DELETE FROM main.%1").arg(tables[i].name));
                db->exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM file%3.%1")
                             .arg(tables[i].name, Schema::columnList(tables[i]))
                             .arg(i));
            }
            db->exec(QStringLiteral("COMMIT"));
            for (qsizetype i = 0; i < tables.size(); ++i)
                db->exec(QStringLiteral("DETACH DATABASE file%1").arg(i));
        } catch (const std::exception &failure) {
            state.SkipWithError(failure.what());
            return;
        }
    }
}

void BM_GcabExtractToMemory(benchmark::State &state)
{
    extractWithGcab(state, false);
}

// Each round takes seconds: three of each, their median reported.
void configure(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_SaveDB)->Apply(configure);
BENCHMARK(BM_GcabCompress)->Apply(configure);
BENCHMARK(BM_RescueDB)->Apply(configure);
BENCHMARK(BM_GcabExtractToFolder)->Apply(configure);
BENCHMARK(BM_GcabExtractToMemory)->Apply(configure);
BENCHMARK(BM_BareRestore)->Apply(configure);

class BackupSummary : public SummaryReporter
{
protected:
    void printSummary() const override
    {
        constexpr int Width = 40;
        const std::optional<double> save = ms("BM_SaveDB");
        const std::optional<double> compress = ms("BM_GcabCompress");
        const std::optional<double> rescue = ms("BM_RescueDB");
        const std::optional<double> extract = ms("BM_GcabExtractToFolder");
        const std::optional<double> extractToMemory = ms("BM_GcabExtractToMemory");
        const std::optional<double> bareRestore = ms("BM_BareRestore");

        std::printf("\nSummary (medians), %d estimates, %d content lines\n", BenchData::Estimates, BenchData::ContentRows);
        const auto line = [](const char *caption, std::optional<double> value, const char *unit) {
            if (!value)
                return;
            printPadded(caption, Width);
            std::printf(" %10.1f %s\n", *value, unit);
        };
        line("table files of one snapshot", double(g_tableBytes) / (1024.0 * 1024.0), "MiB");
        line("backup archive", counter("BM_SaveDB", {}, "archive_mib"), "MiB");
        line("backup (SaveDB)", save, "ms");
        line("libgcab alone compressing", compress, "ms");
        line("restore (RescueDB)", rescue, "ms");
        line("libgcab alone extracting to files", extract, "ms");
        line("libgcab alone extracting to memory", extractToMemory, "ms");
        line("libgcab extracting, SQLite replacing", bareRestore, "ms");
        const auto ratio = [](std::optional<double> a, std::optional<double> b) -> std::optional<double> {
            if (!a || !b || *b <= 0)
                return std::nullopt;
            return *a / *b;
        };
        goal("backup / libgcab compressing", Width, ratio(save, compress), 1.2, "x");
        goal("restore / libgcab extracting to files", Width, ratio(rescue, extract), 1.2, "x");
        goal("restore / libgcab extracting to memory", Width, ratio(rescue, extractToMemory), 1.2, "x");
        // Not a goal of its own: how much the checks and the rest of the restore add to the least
        // work of replacing the tables.
        if (const std::optional<double> overBare = ratio(rescue, bareRestore)) {
            printPadded("restore / extracting and replacing", Width);
            std::printf(" %10.3f x\n", *overBare);
        }
    }
};

// The scratch folder beside the journal's data, with a copy of its database.
void prepareWork(const QString &dataDir, const QString &programDir)
{
    g_work = std::make_unique<QTemporaryDir>(QDir(dataDir).filePath(QStringLiteral("backup-XXXXXX")));
    if (!g_work->isValid())
        throw std::runtime_error("cannot create the scratch folder");
    const QString base = g_work->filePath(QStringLiteral("Base"));
    QDir().mkpath(base);
    g_databasePath = QDir(base).filePath(QStringLiteral("korvena.db"));
    if (!QFile::copy(DataGenerator::databasePath(programDir), g_databasePath))
        throw std::runtime_error("cannot copy the journal's database");
    g_tempDir = g_work->filePath(QStringLiteral("Temp"));
    g_archivePath = g_work->filePath(QStringLiteral("backup.rdb"));
    g_cabinetPath = g_work->filePath(QStringLiteral("gcab.cab"));
    const std::unique_ptr<Database> db = Database::openSqlite(g_databasePath);
    prepareTableFiles(*db);
    // The restores read this backup, also when the backups are not measured in this run.
    SaveDB(*db, g_archivePath, g_tempDir);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!takeBenchmarkArguments(argc, argv))
        return 1;
    Application app(argc, argv);
    if (!app.prepareData([](const QString &dataDir) { prepareWork(dataDir, BenchData::ensureJournal(dataDir)); }))
        return 1;

    BackupSummary reporter;
    reporter.runAndSummarize();
    benchmark::Shutdown();
    g_work.reset();
    return 0;
}
