/*
 * Tells a table file's format from its leading bytes. The SQLite header string is tested first,
 * then Paradox's own header test. require() turns an unknown format into ArchiveError.
 */
#include "tablefile.h"

#include "archiveerror.h"
#include "paradoxheader.h"

namespace {

constexpr char SqliteMagic[] = "SQLite format 3";  // 16 bytes with its terminating zero

} // namespace

TableFile::Format TableFile::detect(QByteArrayView bytes)
{
    // The comparison includes the terminating zero, so a file must be at least 16 bytes long and
    // its 16th byte zero.
    if (bytes.size() >= qsizetype(sizeof SqliteMagic)
        && bytes.first(sizeof SqliteMagic) == QByteArrayView(SqliteMagic, sizeof SqliteMagic))
        return Format::Sqlite;
    if (ParadoxHeader::looksLikeTable(bytes))
        return Format::Paradox;
    return Format::Unknown;
}

TableFile::Format TableFile::require(QByteArrayView bytes, const QString &entryName)
{
    const Format format = detect(bytes);
    if (format == Format::Unknown)
        throw ArchiveError(ArchiveError::Reason::NotTable,
                           QStringLiteral("Файл «%1» в архиве не является таблицей базы данных. "
                                          "Архив повреждён или создан другой программой: выберите другую копию.")
                               .arg(entryName));
    return format;
}
