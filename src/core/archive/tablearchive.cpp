/*
 * Writes a table archive in three steps. First the member tables are copied from one read snapshot
 * into table files in a fresh scratch folder. Then each file is mapped into memory as an entry
 * following the version entry. Finally Cabinet writes all entries to filePath. Because entries is
 * declared after scratch, the entries and their open files go before the scratch folder is
 * removed.
 */
#include "tablearchive.h"

#include "archiveerror.h"
#include "cabinet.h"
#include "scratchfolder.h"
#include "sqlitetablefile.h"
#include "versionline.h"
#include "storage/schema.h"
#include "storage/storeerror.h"

#include <QFile>

#include <memory>

namespace {

// The file's bytes as an entry, mapped rather than read: the entry keeps the file open.
ArchiveEntry mappedEntry(const QString &entryName, const QString &path)
{
    // Shared so that the entry can keep the file open, and its mapping valid, for as long as the
    // entry is held.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw ArchiveError(ArchiveError::Reason::CannotWrite,
                           QStringLiteral("Не удалось прочитать временный файл таблицы. Проверьте папку Temp программы."),
                           file->errorString());
    // An empty table file becomes an empty entry without a mapping.
    if (file->size() == 0)
        return ArchiveEntry(entryName, QByteArray());
    const uchar *bytes = file->map(0, file->size());
    if (!bytes)
        throw ArchiveError(ArchiveError::Reason::CannotWrite,
                           QStringLiteral("Не удалось прочитать временный файл таблицы. Проверьте папку Temp программы."),
                           file->errorString());
    // The view points into the mapping, so it stays valid only while the QFile handed to the entry
    // lives.
    const QByteArrayView view(reinterpret_cast<const char *>(bytes), file->size());
    return ArchiveEntry(entryName, view, std::move(file));
}

} // namespace

void TableArchive::write(Database &db, const QString &filePath, const QString &tempDir, const QList<Member> &members,
                         const ArchiveProgress &progress)
{
    const QTemporaryDir scratch = makeScratchFolder(tempDir, QStringLiteral("archive"), ArchiveError::Reason::CannotWrite);

    // writeSnapshot takes layouts by value, in member order.
    QList<TableLayout> tables;
    for (const Member &member : members)
        tables.append(*member.layout);
    QStringList paths;
    try {
        // The paths come back in the order of tables, so paths[i] is the file of members[i].
        paths = SqliteTableFile::writeSnapshot(db, tables, scratch.path(), progress);
    } catch (const StoreError &error) {
        // The database is only read here: a write refused is one of the table files in Temp.
        if (error.kind() != StoreError::Kind::WriteRefused)
            throw;
        throw ArchiveError(ArchiveError::Reason::CannotWrite,
                           QStringLiteral("Не удалось записать временные файлы в папку Temp программы: на диске "
                                          "недостаточно места. Освободите место и повторите."),
                           error.detail());
    }

    // The version entry goes first, ahead of every table file.
    QList<ArchiveEntry> entries = {VersionLine::entry()};
    for (qsizetype i = 0; i < members.size(); ++i)
        entries.append(mappedEntry(members[i].entryName, paths[i]));
    report(progress, QStringLiteral("Сжатие архива"));
    Cabinet::write(filePath, entries);
}
