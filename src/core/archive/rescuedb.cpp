/*
 * Replaces database tables from a backup archive of this program's own version line. The archive
 * is extracted and its version checked; then each file whose name has a known table layout is
 * checked and added to a TableReplacement, which commits them together. It returns the names of
 * the tables replaced.
 */
#include "rescuedb.h"

#include "archiveerror.h"
#include "extractedarchive.h"
#include "tablereplacement.h"
#include "versionline.h"

QStringList RescueDB(Database &db, const QString &filePath, const QString &tempDir, const ArchiveProgress &progress)
{
    report(progress, QStringLiteral("Чтение архива"));
    const ExtractedArchive archive(filePath, tempDir);
    archive.checkVersion(VersionLine::current());

    TableReplacement replacement(db);
    // The first extracted file is skipped; files with no known layout are ignored.
    for (const Cabinet::ExtractedFile &file : archive.files().sliced(1)) {
        if (const TableLayout *layout = TableReplacement::layoutOf(file.name)) {
            report(progress, QStringLiteral("Проверка таблицы %1").arg(file.name));
            replacement.addFile(*layout, file);
        }
    }
    if (replacement.isEmpty()) {
        // An archive holding SprTov.DB but no table of the database gets a message pointing to the
        // command that loads reference books.
        if (archive.find(QStringLiteral("SprTov.DB")))
            throw ArchiveError(ArchiveError::Reason::MissingTables,
                               QStringLiteral("Файл «%1» содержит только справочники. Загрузите их командой «Загрузить "
                                              "справочники» в меню «Сервис» › «Обмен данных».")
                                   .arg(archive.fileName()));
        throw ArchiveError(ArchiveError::Reason::MissingTables,
                           QStringLiteral("В архиве «%1» нет ни одной таблицы базы данных. Выберите другую "
                                          "резервную копию.")
                               .arg(archive.fileName()));
    }
    replacement.commit(progress);
    return replacement.tableNames();
}
