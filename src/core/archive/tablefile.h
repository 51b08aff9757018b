#pragma once

#include <QByteArrayView>
#include <QString>

// Recognises the format of a table file by its first bytes, whatever its name says: the
// program's own backups hold one SQLite database per table, backups of the system it replaces
// hold Paradox tables.
class TableFile
{
public:
    enum class Format { Unknown, Sqlite, Paradox };

    static Format detect(QByteArrayView bytes);
    // As detect(), but an unknown format is refused with ArchiveError (NotTable) naming the
    // entry.
    static Format require(QByteArrayView bytes, const QString &entryName);
};
