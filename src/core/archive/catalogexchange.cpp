/*
 * Moves the price catalog between installations through an archive file. exportTo hands
 * TableArchive the catalog's table layout under the entry name "SprTov.DB". importFrom extracts
 * the archive into a scratch folder, checks its version line, then looks for the catalog first
 * under the name a full backup gives it and then under the exchange name. It hands the table file
 * found to a TableReplacement, and nothing in the database changes until that replacement commits.
 */
#include "catalogexchange.h"

#include "archiveerror.h"
#include "extractedarchive.h"
#include "tablearchive.h"
#include "tablereplacement.h"
#include "versionline.h"
#include "storage/schema.h"

namespace CatalogExchange {

namespace {

const QString &exchangeEntryName()
{
    static const QString name = QStringLiteral("SprTov.DB");
    return name;
}

const TableLayout &catalogLayout()
{
    return *Schema::table(QStringLiteral("Catalog"));
}

} // namespace

QString defaultFileName(const QDate &date)
{
    return QStringLiteral("Справочники ") + date.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".spr");
}

void exportTo(Database &db, const QString &filePath, const QString &tempDir, const ArchiveProgress &progress)
{
    TableArchive::write(db, filePath, tempDir, {{&catalogLayout(), exchangeEntryName()}}, progress);
}

void importFrom(Database &db, const QString &filePath, const QString &tempDir, const ArchiveProgress &progress)
{
    report(progress, QStringLiteral("Чтение архива"));
    // The scratch folder lives as long as `archive`, so it is removed when this function returns
    // or throws.
    const ExtractedArchive archive(filePath, tempDir);
    archive.checkVersion(VersionLine::current());

    // The layout's own name plus ".DB" is tried first, so a full backup can serve as an exchange
    // file. Both lookups ignore letter case.
    const Cabinet::ExtractedFile *catalog = archive.find(catalogLayout().name + QStringLiteral(".DB"));
    if (!catalog)
        catalog = archive.find(exchangeEntryName());
    // A refusal here comes before any TableReplacement exists, so the database is untouched.
    if (!catalog)
        throw ArchiveError(ArchiveError::Reason::MissingTables,
                           QStringLiteral("В файле «%1» нет справочников. Выберите файл обмена справочниками (*.spr) "
                                          "или резервную копию базы данных.")
                               .arg(archive.fileName()));
    TableReplacement replacement(db);
    report(progress, QStringLiteral("Проверка таблицы %1").arg(catalog->name));
    replacement.addFile(catalogLayout(), *catalog);
    replacement.commit(progress);
}

} // namespace CatalogExchange
