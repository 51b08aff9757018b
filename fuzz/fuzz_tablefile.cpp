// Feeds arbitrary bytes to a restore as the extracted table file of the catalog, this program's
// SQLite kind or a Paradox table: they must be refused with ArchiveError, or replace the catalog of an
// in-memory database, leave it sound and read back as amounts, never crash or hang, and the
// connection must be left with nothing of the file attached.
#include "archive/archiveerror.h"
#include "archive/tablereplacement.h"
#include "money/money.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "storage/storeerror.h"
#include "storage/values.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QSqlQuery>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

Database *live = nullptr;
QTemporaryDir *scratch = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static std::unique_ptr<Database> db =
        Database::openSqlite(QStringLiteral(":memory:"), Database::Access::ReadWrite, true);
    Schema::create(*db);
    live = db.get();
    static QTemporaryDir folder;
    scratch = &folder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A restore reads table files as they were extracted from the archive.
    const Cabinet::ExtractedFile file{QStringLiteral("Catalog.DB"), scratch->filePath(QStringLiteral("entry2"))};
    QFile::remove(file.path);
    QFile out(file.path);
    if (!out.open(QIODevice::WriteOnly) || out.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    out.close();
    try {
        TableReplacement replacement(*live);
        replacement.addFile(*Schema::table(QStringLiteral("Catalog")), file);
        replacement.commit();
        // A file that was taken must have left the live database sound: its records are moved
        // into it whole.
        if (live->scalar(QStringLiteral("PRAGMA main.integrity_check(1)")).toString() != QStringLiteral("ok"))
            std::abort();
        QSqlQuery rows = live->exec(QStringLiteral("select Id, Name, Price from Catalog"));
        while (rows.next()) {
            SqlValue::toInteger(rows.value(0));
            SqlValue::toText(rows.value(1));
            SqlValue::toMoney(rows.value(2));
        }
    } catch (const ArchiveError &) {
    } catch (const StoreError &) {
    } catch (const MoneyError &) {
    }
    if (live->scalar(QStringLiteral("select count(*) from pragma_database_list")).toInt() != 1)
        std::abort();
    return 0;
}
