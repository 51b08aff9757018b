#pragma once

#include <QByteArrayView>
#include <QString>

// The structure of a Paradox table file (.DB), checked in full before the Paradox library reads
// it: that library trusts the file's own offsets and counts, so a damaged or hostile file must
// never reach it. The check makes sure that every field, name, block and record the library
// will touch lies inside the file, that the block chain ends, and that the blocks hold exactly
// the records the header counts.
class ParadoxHeader
{
public:
    // The first bytes look like a Paradox table: a quick test for recognising the format.
    static bool looksLikeTable(QByteArrayView bytes);
    // The whole structure; throws ArchiveError (DamagedTable, EncryptedTable) naming the table.
    static ParadoxHeader check(QByteArrayView bytes, const QString &tableName);

    // The refusal of a table that cannot be read, with what was wrong as the detail.
    [[noreturn]] static void throwDamaged(const QString &tableName, const QString &detail);

    int codePage() const { return m_codePage; }
    int recordCount() const { return m_recordCount; }

private:
    int m_codePage = 0;
    int m_recordCount = 0;
};
