#include "catalogexchange.h"

#include "archiveerror.h"
#include "cabinet.h"
#include "tablearchive.h"
#include "tablereplacement.h"
#include "versionline.h"
#include "storage/schema.h"

#include <QFileInfo>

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

// The entry named so, letter case ignored.
const ArchiveEntry *findEntry(const QList<ArchiveEntry> &entries, const QString &name)
{
    for (qsizetype i = 1; i < entries.size(); ++i) {
        if (entries[i].name().compare(name, Qt::CaseInsensitive) == 0)
            return &entries[i];
    }
    return nullptr;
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

void importFrom(Database &db, const QString &filePath, const ArchiveProgress &progress)
{
    report(progress, QStringLiteral("Чтение архива"));
    const QList<ArchiveEntry> entries = Cabinet::read(filePath);
    VersionLine::check(entries, VersionLine::current());

    const ArchiveEntry *catalog = findEntry(entries, catalogLayout().name + QStringLiteral(".DB"));
    if (!catalog)
        catalog = findEntry(entries, exchangeEntryName());
    if (!catalog)
        throw ArchiveError(ArchiveError::Reason::MissingTables,
                           QStringLiteral("В файле «%1» нет справочников. Выберите файл обмена справочниками (*.spr) "
                                          "или резервную копию базы данных.")
                               .arg(QFileInfo(filePath).fileName()));
    TableReplacement replacement(db);
    report(progress, QStringLiteral("Проверка таблицы %1").arg(catalog->name()));
    replacement.addFile(catalogLayout(), *catalog);
    replacement.commit(progress);
}

} // namespace CatalogExchange
