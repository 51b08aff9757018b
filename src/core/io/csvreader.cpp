#include "csvreader.h"

#include "blockcollector.h"
#include "format/textbytes.h"
#include "sheeterror.h"

#include <utility>

namespace {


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

bool CsvReader::recognizes(const QByteArray &content) const
{
    // Text has no zero bytes; the binary formats (a renamed workbook) are full of them.
    return !content.contains('\0');
}

QList<QStringList> CsvReader::readContent(const QByteArray &content) const
{
    if (content.contains('\0'))
        throw SheetError::wrongContent(formatName(), QStringLiteral("В файле есть двоичные данные."));
    const QString text = textOfBytes(content);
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
