#include "csvreader.h"

#include "blockcollector.h"
#include "sheeterror.h"

#include <QStringDecoder>

#include <array>
#include <utility>

namespace {

// Windows-1251 from 0x80 to 0xFF; 0x98 is not a character and stays U+FFFD.
constexpr std::array<char16_t, 128> Cp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C,
    0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9,
    0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415,
    0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431,
    0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F};

QString decodeCp1251(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = QChar(code < 0x80 ? char16_t(code) : Cp1251High[code - 0x80]);
    }
    return text;
}

// Splits text into records of fields, one record at a time.
class CsvParser
{
public:
    CsvParser(QStringView text, QChar separator, int maxFields)
        : m_text(text), m_separator(separator), m_maxFields(maxFields)
    {
    }

    bool atEnd() const { return m_at >= m_text.size(); }

    // The next record; an empty line is a record of one empty field. Throws SheetError for a
    // quoted field that is never closed and for a record of more fields than allowed.
    QStringList next()
    {
        QStringList fields;
        QString field;
        for (;;) {
            if (atEnd()) {
                fields.append(field);
                return fields;
            }
            const QChar c = m_text[m_at++];
            if (c == u'"' && field.isEmpty()) {
                readQuoted(field);
            } else if (c == m_separator) {
                if (fields.size() + 1 >= m_maxFields)
                    throw SheetError::damaged(QStringLiteral("В строке больше %1 полей.").arg(m_maxFields));
                fields.append(std::exchange(field, QString()));
            } else if (c == u'\n' || c == u'\r') {
                if (c == u'\r' && !atEnd() && m_text[m_at] == u'\n')
                    ++m_at;
                fields.append(field);
                return fields;
            } else {
                field += c;
            }
        }
    }

private:
    // A field in quotes: "" stands for one quote; text after the closing quote is kept as it is.
    void readQuoted(QString &field)
    {
        const qsizetype start = m_at;
        for (;;) {
            const qsizetype quote = m_text.indexOf(u'"', m_at);
            if (quote < 0)
                throw SheetError::damaged(
                    QStringLiteral("Кавычка, открытая в знаке %1, не закрыта до конца файла.").arg(start));
            field += m_text.mid(m_at, quote - m_at);
            m_at = quote + 1;
            if (atEnd() || m_text[m_at] != u'"')
                return;
            field += u'"';
            ++m_at;
        }
    }

    QStringView m_text;
    QChar m_separator;
    int m_maxFields;
    qsizetype m_at = 0;
};

// ";" unless "," splits the first lines into an equal number of fields (more than one) and ";"
// does not: Excel with Russian settings writes ";", and decimal commas make "," unreliable
// beyond the title row.
QChar detectSeparator(QStringView text, int maxFields)
{
    constexpr int SampleRecords = 20;
    auto splitsEvenly = [text, maxFields](QChar separator) {
        CsvParser parser(text, separator, maxFields);
        qsizetype fields = -1;
        try {
            for (int i = 0; i < SampleRecords && !parser.atEnd(); ++i) {
                const qsizetype count = parser.next().size();
                if (count < 2 || (fields >= 0 && count != fields))
                    return false;
                fields = count;
            }
        } catch (const SheetError &) {
            return false;
        }
        return fields > 1;
    };
    if (splitsEvenly(u';'))
        return u';';
    if (splitsEvenly(u','))
        return u',';
    CsvParser semicolons(text, u';', maxFields);
    CsvParser commas(text, u',', maxFields);
    try {
        return commas.next().size() > semicolons.next().size() ? QChar(u',') : QChar(u';');
    } catch (const SheetError &) {
        return u';';
    }
}

} // namespace

QString CsvReader::decode(const QByteArray &content)
{
    QByteArrayView bytes(content);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeCp1251(content);
}

bool CsvReader::recognizes(const QByteArray &content) const
{
    // Text has no zero bytes; the binary formats (a renamed workbook) are full of them.
    return !content.contains('\0');
}

QList<QStringList> CsvReader::readContent(const QByteArray &content) const
{
    if (content.contains('\0'))
        throw SheetError::wrongContent(formatName(), QStringLiteral("В файле есть двоичные данные."));
    const QString text = decode(content);
    const int maxFields = limits().maxColumns;
    CsvParser parser(text, detectSeparator(text, maxFields), maxFields);
    BlockCollector block(limits());
    for (int row = 0; !parser.atEnd(); ++row) {
        const QStringList fields = parser.next();
        if (!block.startRow(row))
            break;
        for (int column = 0; column < fields.size(); ++column)
            block.addCell(column, fields.at(column));
    }
    return block.takeBlock();
}
