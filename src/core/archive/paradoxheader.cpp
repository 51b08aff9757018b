#include "paradoxheader.h"

#include "archiveerror.h"

#include <QSet>

namespace {

// Offsets in the fixed part of the header.
constexpr qsizetype RecordSizeAt = 0x00;
constexpr qsizetype HeaderSizeAt = 0x02;
constexpr qsizetype FileTypeAt = 0x04;
constexpr qsizetype BlockKilobytesAt = 0x05;
constexpr qsizetype RecordCountAt = 0x06;
constexpr qsizetype FileBlocksAt = 0x0C;
constexpr qsizetype FirstBlockAt = 0x0E;
constexpr qsizetype FieldCountAt = 0x21;
constexpr qsizetype EncryptionAt = 0x25;
constexpr qsizetype VersionAt = 0x39;
constexpr qsizetype FixedHeaderSize = 0x58;
// Tables of version 4 and later carry a second header with the code page.
constexpr qsizetype SecondEncryptionAt = 0x5C;
constexpr qsizetype CodePageAt = 0x6A;
constexpr qsizetype LongHeaderSize = 0x78;
constexpr qsizetype BlockHeaderSize = 6;  // next block, previous block, size of the data less one record

constexpr quint32 EncryptionInSecondHeader = 0xFF00FF00;

// Field types and the bytes each takes in a record (0: as the header says).
int fixedSizeOf(quint8 type)
{
    switch (type) {
    case 0x02: return 4;   // date
    case 0x03: return 2;   // short integer
    case 0x04: return 4;   // long integer
    case 0x05: return 8;   // money
    case 0x06: return 8;   // number
    case 0x09: return 1;   // logical
    case 0x14: return 4;   // time
    case 0x15: return 8;   // timestamp
    case 0x16: return 4;   // autoincrement
    case 0x17: return 17;  // BCD; the header gives its decimals instead of a size
    default: return 0;
    }
}

bool isVariableSize(quint8 type)
{
    switch (type) {
    case 0x01:                          // alpha
    case 0x18:                          // bytes
    case 0x0C: case 0x0D: case 0x0E:    // memo, BLOb, formatted memo
    case 0x0F: case 0x10:               // OLE, graphic
        return true;
    default:
        return false;
    }
}

class Reader
{
public:
    Reader(QByteArrayView bytes, const QString &tableName) : m_bytes(bytes), m_tableName(tableName) {}

    quint8 u8(qsizetype at) const { need(at, 1); return quint8(m_bytes[at]); }
    quint16 u16(qsizetype at) const { need(at, 2); return quint16(u8(at) | (u8(at + 1) << 8)); }
    qint16 s16(qsizetype at) const { return qint16(u16(at)); }
    quint32 u32(qsizetype at) const { need(at, 4); return quint32(u16(at)) | (quint32(u16(at + 2)) << 16); }

    // Length of the zero-terminated text at `at` that ends before `limit`.
    qsizetype textLength(qsizetype at, qsizetype limit) const
    {
        for (qsizetype i = at; i < limit; ++i) {
            if (u8(i) == 0)
                return i - at;
        }
        fail(QStringLiteral("Имя без завершающего нуля в заголовке."));
    }

    void need(qsizetype at, qsizetype length) const
    {
        if (at < 0 || length < 0 || at + length > m_bytes.size())
            fail(QStringLiteral("Заголовок выходит за конец файла."));
    }

    [[noreturn]] void fail(const QString &detail) const { ParadoxHeader::throwDamaged(m_tableName, detail); }

private:
    QByteArrayView m_bytes;
    QString m_tableName;
};

} // namespace

void ParadoxHeader::throwDamaged(const QString &tableName, const QString &detail)
{
    throw ArchiveError(ArchiveError::Reason::DamagedTable,
                       QStringLiteral("Таблица «%1» повреждена, её нельзя прочитать. Выберите другую копию.")
                           .arg(tableName),
                       detail);
}

bool ParadoxHeader::looksLikeTable(QByteArrayView bytes)
{
    if (bytes.size() < FixedHeaderSize)
        return false;
    const auto byte = [&](qsizetype at) { return quint8(bytes[at]); };
    const int recordSize = byte(RecordSizeAt) | (byte(RecordSizeAt + 1) << 8);
    const int headerSize = byte(HeaderSizeAt) | (byte(HeaderSizeAt + 1) << 8);
    const int fileType = byte(FileTypeAt);
    const int blockKilobytes = byte(BlockKilobytesAt);
    const int version = byte(VersionAt);
    return recordSize > 0 && headerSize >= FixedHeaderSize && (fileType == 0 || fileType == 2)
           && blockKilobytes >= 1 && blockKilobytes <= 32 && version >= 3 && version <= 12;
}

ParadoxHeader ParadoxHeader::check(QByteArrayView bytes, const QString &tableName)
{
    const Reader r(bytes, tableName);
    if (!looksLikeTable(bytes))
        r.fail(QStringLiteral("Заголовок не похож на заголовок таблицы Paradox."));

    const int recordSize = r.u16(RecordSizeAt);
    const qsizetype headerSize = r.u16(HeaderSizeAt);
    const int version = r.u8(VersionAt);
    const bool longHeader = version >= 5;
    const qsizetype blockSize = qsizetype(r.u8(BlockKilobytesAt)) * 1024;
    const int fieldCount = r.u16(FieldCountAt);
    if (headerSize > bytes.size())
        r.fail(QStringLiteral("Заголовок длиннее файла."));

    quint32 encryption = r.u32(EncryptionAt);
    if (encryption == EncryptionInSecondHeader)
        encryption = longHeader ? r.u32(SecondEncryptionAt) : 0;
    if (encryption != 0)
        throw ArchiveError(ArchiveError::Reason::EncryptedTable,
                           QStringLiteral("Таблица «%1» защищена паролем, программа такие таблицы не читает. "
                                          "Снимите пароль в программе, создавшей таблицу, и сделайте копию заново.")
                               .arg(tableName));

    // Field descriptions: type and size, two bytes each; their sizes make up the record.
    if (fieldCount < 1 || fieldCount > 255)
        r.fail(QStringLiteral("Число полей: %1.").arg(fieldCount));
    const qsizetype fieldsAt = longHeader ? LongHeaderSize : FixedHeaderSize;
    r.need(fieldsAt, qsizetype(fieldCount) * 2);
    int sizeSum = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const quint8 type = r.u8(fieldsAt + 2 * i);
        const int size = r.u8(fieldsAt + 2 * i + 1);
        if (type == 0x17) {
            if (size > 32)
                r.fail(QStringLiteral("Поле %1: десятичных знаков %2.").arg(i + 1).arg(size));
            sizeSum += fixedSizeOf(type);
        } else if (fixedSizeOf(type) != 0) {
            if (size != fixedSizeOf(type))
                r.fail(QStringLiteral("Поле %1: размер %2 для типа %3.").arg(i + 1).arg(size).arg(type));
            sizeSum += size;
        } else if (isVariableSize(type) && size > 0) {
            sizeSum += size;
        } else {
            r.fail(QStringLiteral("Поле %1: неизвестный тип %2.").arg(i + 1).arg(type));
        }
    }
    if (sizeSum != recordSize)
        r.fail(QStringLiteral("Размер записи %1, сумма полей %2.").arg(recordSize).arg(sizeSum));

    // Then a pointer to the table name, a pointer per field name, the table name in a fixed
    // width and the field names, each ended by a zero, all inside the header.
    const qsizetype tableNameAt = fieldsAt + qsizetype(fieldCount) * 2 + 4 + qsizetype(fieldCount) * 4;
    const qsizetype tableNameWidth = version >= 12 ? 261 : 79;
    if (tableNameAt + tableNameWidth > headerSize)
        r.fail(QStringLiteral("Имена полей не помещаются в заголовок."));
    r.textLength(tableNameAt, tableNameAt + tableNameWidth);
    qsizetype nameAt = tableNameAt + tableNameWidth;
    for (int i = 0; i < fieldCount; ++i) {
        const qsizetype length = r.textLength(nameAt, headerSize);
        if (length == 0 || length > 255)
            r.fail(QStringLiteral("Поле %1: длина имени %2.").arg(i + 1).arg(length));
        nameAt += length + 1;
    }

    // The data blocks follow the header; the chain of used blocks starts at the first block.
    const int fileBlocks = r.u16(FileBlocksAt);
    if (headerSize + qsizetype(fileBlocks) * blockSize > bytes.size())
        r.fail(QStringLiteral("Блоков %1 по %2 байт, а файл короче.").arg(fileBlocks).arg(blockSize));
    const int recordsPerBlock = int((blockSize - BlockHeaderSize) / recordSize);
    int records = 0;
    QSet<int> visited;
    for (int block = r.u16(FirstBlockAt); block != 0;) {
        if (block > fileBlocks || visited.contains(block))
            r.fail(QStringLiteral("Цепочка блоков нарушена у блока %1.").arg(block));
        visited.insert(block);
        const qsizetype blockAt = headerSize + qsizetype(block - 1) * blockSize;
        // The size field counts the bytes of all records but the first one.
        const int used = r.s16(blockAt + 4) + recordSize;
        if (used < 0 || used % recordSize != 0 || used / recordSize > recordsPerBlock)
            r.fail(QStringLiteral("Блок %1: неверный размер данных.").arg(block));
        records += used / recordSize;
        block = r.u16(blockAt);
    }
    const quint32 declaredRecords = r.u32(RecordCountAt);
    if (declaredRecords != quint32(records))
        r.fail(QStringLiteral("В заголовке записей %1, в блоках %2.").arg(declaredRecords).arg(records));

    ParadoxHeader header;
    header.m_codePage = longHeader ? r.u16(CodePageAt) : 0;
    header.m_recordCount = records;
    return header;
}
