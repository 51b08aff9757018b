/*
 * Turns a list of fields and rows into the bytes of a Paradox table, using pxlib. writeRows builds
 * pxlib's field descriptors and creates the table over an fmemopen stream on a preallocated
 * QByteArray. It assembles each row into one record buffer, with putValue writing each field at
 * the offset that lengthOf gives. The buffer is then cut to the stream's final size. write and
 * writeRepeated differ only in how the rowAt callback supplies rows, and writeRepeated always uses
 * code page 1251.
 */
#include "paradoxwriter.h"

#include "money/money.h"

#include <QDate>
#include <QStringEncoder>
#include <QTime>

#include <cstdio>
#include <stdexcept>

extern "C" {
#include <paradox.h>
}

namespace {

// Julian day number subtracted from QDate::toJulianDay, so that a date field holds a day count
// from this day; a QDate at this day stores 0.
constexpr long ParadoxDayZero = 1721425;

char typeCode(ParadoxWriter::Type type)
{
    switch (type) {
    case ParadoxWriter::Type::Alpha: return pxfAlpha;
    case ParadoxWriter::Type::Short: return pxfShort;
    case ParadoxWriter::Type::Long: return pxfLong;
    case ParadoxWriter::Type::AutoInc: return pxfAutoInc;
    case ParadoxWriter::Type::Money: return pxfCurrency;
    case ParadoxWriter::Type::Number: return pxfNumber;
    case ParadoxWriter::Type::Bcd: return pxfBCD;
    case ParadoxWriter::Type::Logical: return pxfLogical;
    case ParadoxWriter::Type::Date: return pxfDate;
    case ParadoxWriter::Type::Time: return pxfTime;
    }
    // Reached only for a Type value outside the listed ones.
    return pxfAlpha;
}

// Gives the byte width of each field in a record. For Alpha it is the declared size. Bcd takes 17
// bytes, while Long, AutoInc, Date and Time take 4. For example, SprTov's fields add up to 4 + 4 +
// 255 + 20 + 8 = 291 bytes.
int lengthOf(const ParadoxWriter::Field &field)
{
    switch (field.type) {
    case ParadoxWriter::Type::Alpha: return field.size;
    case ParadoxWriter::Type::Short: return 2;
    case ParadoxWriter::Type::Logical: return 1;
    case ParadoxWriter::Type::Money:
    case ParadoxWriter::Type::Number: return 8;
    case ParadoxWriter::Type::Bcd: return 17;
    default: return 4;
    }
}

// Writes one non-null value into its slot in the record. Text is encoded in the same code page
// that the header names. Money and Number are stored as doubles from Money. A date is stored as
// days since ParadoxDayZero, and a time as milliseconds since midnight.
void putValue(pxdoc_t *doc, const ParadoxWriter::Field &field, char *data, const QVariant &value, int codePage)
{
    const int length = lengthOf(field);
    switch (field.type) {
    case ParadoxWriter::Type::Alpha: {
        QByteArray text = QStringEncoder(codePage == 866 ? "IBM866" : "windows-1251").encode(value.toString());
        PX_put_data_alpha(doc, data, length, text.data());
        break;
    }
    case ParadoxWriter::Type::Short:
        PX_put_data_short(doc, data, length, short(value.toInt()));
        break;
    case ParadoxWriter::Type::Long:
    case ParadoxWriter::Type::AutoInc:
        PX_put_data_long(doc, data, length, value.toInt());
        break;
    case ParadoxWriter::Type::Money:
    case ParadoxWriter::Type::Number:
        PX_put_data_double(doc, data, length, value.value<Money>().toDouble());
        break;
    case ParadoxWriter::Type::Bcd: {
        // The BCD value is written from Money's decimal text, with field.size as the number of
        // decimals rather than the 17-byte width.
        QByteArray digits = value.value<Money>().toString().toLatin1();
        PX_put_data_bcd(doc, data, field.size, digits.data());
        break;
    }
    case ParadoxWriter::Type::Logical:
        PX_put_data_byte(doc, data, length, value.toBool() ? 1 : 0);
        break;
    case ParadoxWriter::Type::Date:
        PX_put_data_long(doc, data, length, int(value.toDate().toJulianDay() - ParadoxDayZero));
        break;
    case ParadoxWriter::Type::Time:
        PX_put_data_long(doc, data, length, value.toTime().msecsSinceStartOfDay());
        break;
    }
}

} // namespace

QByteArray ParadoxWriter::write(const QList<Field> &fields, const QList<QVariantList> &rows, int codePage)
{
    return writeRows(fields, rows.size(), [&](qsizetype r) -> const QVariantList & { return rows[r]; }, codePage);
}

QByteArray ParadoxWriter::writeRepeated(const QList<Field> &fields, const QVariantList &row, qsizetype count)
{
    // Every index returns the same row, so `count` records are written while only one row is held.
    return writeRows(fields, count, [&](qsizetype) -> const QVariantList & { return row; }, 1251);
}

// The buffer holds 64 KiB before and after twice the raw record bytes. For 10 rows of 291 bytes
// that is 131072 + 5820 = 136892 bytes. An fmemopen stream cannot grow, so the whole table must
// fit at once.
QByteArray ParadoxWriter::writeRows(const QList<Field> &fields, qsizetype rowCount, const RowAt &rowAt, int codePage)
{
    // pxlib writes through a FILE it seeks in a lot; one over memory keeps that fast. The buffer
    // is sized for half-filled blocks.
    int recordSize = 0;
    for (const Field &field : fields)
        recordSize += lengthOf(field);
    QByteArray buffer(64 * 1024 + 2 * rowCount * recordSize + 64 * 1024, '\0');
    std::FILE *file = fmemopen(buffer.data(), size_t(buffer.size()), "w+");
    pxdoc_t *doc = PX_new();
    // pxlib takes ownership of the field list and frees it with its own allocator.
    auto *list = static_cast<pxfield_t *>(doc->malloc(doc, sizeof(pxfield_t) * size_t(fields.size()), "fields"));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        list[i].px_fname = PX_strdup(doc, fields[i].name.toLatin1().constData());
        list[i].px_ftype = typeCode(fields[i].type);
        list[i].px_flen = lengthOf(fields[i]);
        // px_fdc carries the decimals of a BCD field and is 0 for all others.
        list[i].px_fdc = fields[i].type == Type::Bcd ? fields[i].size : 0;
    }
    if (PX_create_fp(doc, list, int(fields.size()), file, pxfFileTypNonIndexDB) < 0)
        throw std::runtime_error("PX_create_fp failed");
    PX_set_value(doc, "codepage", float(codePage));

    // The record size comes from pxlib, not from the sum of field widths.
    QByteArray record(PX_get_recordsize(doc), '\0');
    for (qsizetype r = 0; r < rowCount; ++r) {
        const QVariantList &row = rowAt(r);
        // The record is zeroed for each row, so a null field stays all zero bytes and reads back
        // as empty.
        record.fill('\0');
        int offset = 0;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // QVariantList::value returns a null QVariant past the end of a row, so a short row
            // ends with empty fields.
            if (!row.value(i).isNull())
                putValue(doc, fields[i], record.data() + offset, row.value(i), codePage);
            // The offset advances past a null field too, so later fields keep their positions.
            offset += lengthOf(fields[i]);
        }
        if (PX_put_record(doc, record.data()) < 0)
            throw std::runtime_error("PX_put_record failed");
    }
    PX_close(doc);
    PX_delete(doc);

    std::fflush(file);
    // The table's length is where the stream ends after flushing, measured before the FILE is
    // closed.
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    // A size that reaches the buffer's length means writing may have stopped at the end of the
    // buffer, so the table is rejected as possibly cut short.
    if (size <= 0 || size >= buffer.size())
        throw std::runtime_error("Paradox table larger than its buffer");
    buffer.truncate(size);
    return buffer;
}
