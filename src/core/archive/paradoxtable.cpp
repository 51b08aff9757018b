/*
 * Reads one Paradox table from bytes in memory into a TableData. ParadoxTable::read first has
 * ParadoxHeader::check test the whole file structure, then opens the bytes with pxlib through a
 * read-only memory FILE owned by Document, and walks the records by the header's count, handing
 * each field's slice of the record buffer to FieldReader. FieldReader turns the bytes into a
 * QVariant by field type, decoding text with the header's code page and refusing dates, times and
 * amounts outside what the stores keep. Every failure, whether pxlib reports it through the
 * callback or it is found here, is thrown as the table's DamagedTable error through
 * Document::fail.
 */
#include "paradoxtable.h"

#include "archiveerror.h"
#include "money/money.h"
#include "paradoxheader.h"

#include <QDateTime>
#include <QStringDecoder>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

extern "C" {
#include <paradox.h>
}

namespace {

// Day number (Julian) of the day before 1 January of the year 1, which Paradox counts from.
constexpr qint64 ParadoxDayZero = 1721425;
// Timestamps count milliseconds from day zero and time fields count them from midnight, so both
// are split on this.
constexpr qint64 MillisecondsPerDay = 86400000;

// pxlib reports errors through a callback; the last one becomes the detail of our message.
void collectError(pxdoc_t *, int type, const char *message, void *data)
{
    // Warnings are dropped; each error overwrites the last, so the detail is pxlib's most recent
    // error.
    if (type != PX_Warning)
        *static_cast<QString *>(data) = QString::fromUtf8(message);
}

struct FileClose
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// unique_ptr deleter: the document is closed before it is freed.
struct PxDelete
{
    void operator()(pxdoc_t *doc) const
    {
        PX_close(doc);
        PX_delete(doc);
    }
};

// Owns the memory FILE, the pxlib document and the error text the callback fills; FieldReader
// keeps a reference to it, so it must outlive all record reads.
class Document
{
public:
    Document(QByteArrayView bytes, const QString &tableName) : m_tableName(tableName)
    {
        // pxlib reads through a FILE; one over the bytes in memory is read-only here.
        m_file.reset(fmemopen(const_cast<char *>(bytes.data()), size_t(bytes.size()), "rb"));
        // fmemopen sets errno when it fails, and that text becomes the detail.
        if (!m_file)
            fail(QString::fromLocal8Bit(std::strerror(errno)));
        // The address of m_error is the callback's data, so pxlib's errors land in this object.
        m_doc.reset(PX_new3(collectError, nullptr, nullptr, nullptr, &m_error));
        if (!m_doc || PX_open_fp(m_doc.get(), m_file.get()) < 0)
            fail(m_error);
    }

    pxdoc_t *doc() const { return m_doc.get(); }
    const QString &error() const { return m_error; }

    [[noreturn]] void fail(const QString &detail) const { ParadoxHeader::throwDamaged(m_tableName, detail); }

private:
    QString m_tableName;
    QString m_error;
    // Declared in this order so that pxlib lets go of the file before it is closed.
    std::unique_ptr<std::FILE, FileClose> m_file;
    std::unique_ptr<pxdoc_t, PxDelete> m_doc;
};

// Text that pxlib allocated, released through pxlib.
struct PxText
{
    pxdoc_t *doc;
    char *text = nullptr;
    // Text pxlib allocated is released with the document's own free function.
    ~PxText()
    {
        if (text)
            doc->free(doc, text);
    }
};

// Any other code page, including the 0 that check returns for a short header, decodes as
// Windows-1251.
const char *codecFor(int codePage)
{
    return codePage == 866 ? "IBM866" : "windows-1251";
}

class FieldReader
{
public:
    FieldReader(Document &document, const char *codec) : m_document(document), m_decoder(codec) {}

    // data points at this field's px_flen bytes inside the record buffer.
    QVariant read(const pxfield_t &field, char *data)
    {
        // An empty field is all zero bytes. pxlib's own test for it reads past a 4-byte value
        // on 64-bit systems, so it is made here.
        if (isBlank(data, field.px_flen))
            return QVariant();
        pxdoc_t *doc = m_document.doc();
        switch (field.px_ftype) {
        case pxfAlpha:
            return alpha(data, field.px_flen);
        case pxfShort: {
            short value = 0;
            // A value pxlib cannot read comes back null rather than as an error.
            return PX_get_data_short(doc, data, field.px_flen, &value) > 0 ? QVariant(int(value)) : QVariant();
        }
        case pxfLong:
        case pxfAutoInc: {
            long value = 0;
            return PX_get_data_long(doc, data, field.px_flen, &value) > 0 ? QVariant(int(value)) : QVariant();
        }
        case pxfCurrency:
        case pxfNumber: {
            double value = 0;
            if (PX_get_data_double(doc, data, field.px_flen, &value) <= 0)
                return QVariant();
            return QVariant::fromValue(money(value));
        }
        case pxfBCD:
            // For BCD, px_fdc is passed as the field's count of decimals.
            return bcd(data, field.px_fdc);
        case pxfLogical: {
            char value = 0;
            return PX_get_data_byte(doc, data, field.px_flen, &value) > 0 ? QVariant(value != 0) : QVariant();
        }
        case pxfDate:
            return date(data, field.px_flen);
        case pxfTime: {
            long value = 0;
            if (PX_get_data_long(doc, data, field.px_flen, &value) <= 0)
                return QVariant();
            // Times must fall within one day, 0 to 86 399 999 ms; others are refused, not wrapped.
            if (value < 0 || value >= MillisecondsPerDay)
                m_document.fail(QStringLiteral("Неверное время: %1.").arg(value));
            return QTime::fromMSecsSinceStartOfDay(int(value));
        }
        case pxfTimestamp:
            return timestamp(data, field.px_flen);
        case pxfBytes:
            // Besides the all-zero test, a bytes field whose first byte is zero also reads as
            // null.
            return data[0] == 0 ? QVariant() : QVariant(QByteArray(data, field.px_flen));
        default:
            // Memo, BLOb, OLE and graphic fields: their contents live in the .MB file.
            return QVariant();
        }
    }

private:
    static bool isBlank(const char *data, int length)
    {
        for (int i = 0; i < length; ++i) {
            if (data[i] != 0)
                return false;
        }
        return true;
    }

    QVariant alpha(char *data, int length)
    {
        PxText text{m_document.doc()};
        if (PX_get_data_alpha(m_document.doc(), data, length, &text.text) <= 0 || !text.text)
            return QVariant();
        // The text ends at its first zero byte or at the field width, whichever comes first.
        return QString(m_decoder.decode(QByteArrayView(text.text, qsizetype(strnlen(text.text, size_t(length))))));
    }

    QVariant bcd(char *data, int decimals)
    {
        // A zero first byte marks an empty BCD value.
        if (data[0] == 0)
            return QVariant();
        // pxlib refuses, and leaks its buffer, when the value's own count of decimals differs
        // from the field's.
        if ((data[0] & 0x3F) != decimals)
            m_document.fail(QStringLiteral("Число BCD записано с %1 знаками вместо %2.").arg(data[0] & 0x3F).arg(decimals));
        // pxlib returns the value as Latin-1 digit text, which Money::parse reads; a value too
        // large for Money is refused rather than rounded.
        PxText text{m_document.doc()};
        if (PX_get_data_bcd(m_document.doc(), reinterpret_cast<unsigned char *>(data), decimals, &text.text) <= 0
            || !text.text)
            m_document.fail(m_document.error());
        const std::optional<Money> value = Money::parse(QString::fromLatin1(text.text));
        if (!value)
            m_document.fail(QStringLiteral("Число BCD «%1» не помещается в денежное поле.").arg(QString::fromLatin1(text.text)));
        return QVariant::fromValue(*value);
    }

    QVariant date(char *data, int length)
    {
        long days = 0;
        if (PX_get_data_long(m_document.doc(), data, length, &days) <= 0)
            return QVariant();
        // Both stores keep dates of the years 1 to 9999.
        const QDate value = days > 0 ? QDate::fromJulianDay(days + ParadoxDayZero) : QDate();
        // Day 1 gives Julian day 1721426, 1 January of the year 1; zero or negative days give an
        // invalid QDate and are refused, as are years above 9999.
        if (!value.isValid() || value.year() > 9999)
            m_document.fail(QStringLiteral("Неверная дата: %1.").arg(days));
        return value;
    }

    QVariant timestamp(char *data, int length)
    {
        double milliseconds = 0;
        if (PX_get_data_double(m_document.doc(), data, length, &milliseconds) <= 0)
            return QVariant();
        // Whole days and the milliseconds left: e.g. 129 600 000 ms is 1.5 days, giving day 1 (1
        // January of the year 1) at 12:00.
        const double days = std::floor(milliseconds / MillisecondsPerDay);
        // NaN, infinities and day counts outside 1 to 3 000 000 are refused before the conversion
        // to qint64.
        if (!std::isfinite(days) || days < 1 || days > 3e6)
            m_document.fail(QStringLiteral("Неверная отметка времени."));
        const QDate day = QDate::fromJulianDay(qint64(days) + ParadoxDayZero);
        const auto ofDay = qint64(milliseconds - days * MillisecondsPerDay);
        return QDateTime(day, QTime::fromMSecsSinceStartOfDay(int(ofDay)));
    }

    Money money(double value)
    {
        // A MoneyError from an amount that does not fit becomes the table's DamagedTable error, so
        // callers see one kind of refusal per table.
        try {
            return Money::fromDouble(value);
        } catch (const MoneyError &error) {
            m_document.fail(error.message());
        }
    }

    Document &m_document;
    QStringDecoder m_decoder;
};

} // namespace

TableData ParadoxTable::read(QByteArrayView bytes, const QString &tableName)
{
    // The check runs before pxlib sees the bytes, and its record count, not pxlib's, bounds the
    // loop below.
    const ParadoxHeader header = ParadoxHeader::check(bytes, tableName);
    Document document(bytes, tableName);
    pxdoc_t *doc = document.doc();
    const char *codec = codecFor(header.codePage());

    TableData table;
    const int fieldCount = PX_get_num_fields(doc);
    // Multiplied in 64 bits so the product cannot overflow; e.g. 1 000 000 records of 20 fields,
    // 20 000 000 values, exceed MaxValues (16 777 216) and are refused.
    if (qint64(header.recordCount()) * fieldCount > ParadoxTable::MaxValues)
        throw ArchiveError(ArchiveError::Reason::TooLarge,
                           QStringLiteral("Таблица «%1» слишком велика, программа не может её загрузить. Выберите "
                                          "другую копию.")
                               .arg(tableName),
                           QStringLiteral("Записей: %1, полей: %2; в таблице может быть не больше %3 значений.")
                               .arg(header.recordCount())
                               .arg(fieldCount)
                               .arg(ParadoxTable::MaxValues));
    const pxfield_t *fields = PX_get_fields(doc);
    for (int i = 0; i < fieldCount; ++i) {
        // A fresh decoder for each name, so no decoder state carries over from the previous name.
        QStringDecoder decoder(codec);
        table.fields.append(decoder.decode(QByteArrayView(fields[i].px_fname, qsizetype(std::strlen(fields[i].px_fname)))));
    }

    FieldReader reader(document, codec);
    // One buffer of a record's size, reused for every record.
    QByteArray record(PX_get_recordsize(doc), '\0');
    table.rows.reserve(header.recordCount());
    for (int recno = 0; recno < header.recordCount(); ++recno) {
        // A record pxlib cannot read fails the whole table with pxlib's last error.
        if (!PX_get_record(doc, recno, record.data()))
            document.fail(document.error());
        QVariantList row;
        row.reserve(fieldCount);
        // Fields lie back to back in declared order, so each starts where the previous one ended.
        int offset = 0;
        for (int i = 0; i < fieldCount; ++i) {
            row.append(reader.read(fields[i], record.data() + offset));
            offset += fields[i].px_flen;
        }
        table.rows.append(row);
    }
    return table;
}
