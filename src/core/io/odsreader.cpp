#include "odsreader.h"

#include "blockcollector.h"
#include "format/formats.h"
#include "sheeterror.h"
#include "sheetnumberformat.h"
#include "sheetxmlreader.h"
#include "ziparchive.h"
#include "zipentrydevice.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr char MimeType[] = "application/vnd.oasis.opendocument.spreadsheet";
// The rows of the format; a repeat running past them ends the sheet.
constexpr int MaxRows = 1048576;
// A run of spaces written as one element (<text:s text:c="..."/>) is taken up to this length.
constexpr int MaxSpaceRun = 1024;

// A repeat count from number-rows-repeated or number-columns-repeated: at least one, and never
// more than the limit.
int repeatCount(QStringView text, int limit)
{
    if (text.isEmpty())
        return 1;
    bool ok = false;
    const qlonglong count = text.toLongLong(&ok);
    if (!ok || count < 1)
        return 1;
    return static_cast<int>(std::min<qlonglong>(count, limit));
}

// The number styles of the document and the cell styles that use them.
class NumberStyles
{
public:
    // Reads a number style element and what it holds (the reader on its start).
    void readDataStyle(SheetXmlReader &xml)
    {
        const QString element = xml.name().toString();
        const QString name = xml.attribute(u"name").toString();
        SheetNumberFormat format;
        bool plain = element == u"number-style" || element == u"currency-style";
        while (xml.next()) {
            if (xml.isEnd(element))
                break;
            if (xml.isStart(u"number") && plain && !xml.attribute(u"decimal-places").isEmpty()) {
                // Without decimal places the application decides, as for a number in General.
                const int places = xml.attribute(u"decimal-places").toInt();
                const QStringView minimum = xml.attribute(u"min-decimal-places");
                format = SheetNumberFormat::decimals(minimum.isEmpty() ? places : minimum.toInt(), places);
            } else if (xml.isStart(u"scientific-number") || xml.isStart(u"fraction")) {
                plain = false;
                format = SheetNumberFormat();
            }
        }
        m_dataStyles.insert(name, format);
    }

    void readCellStyle(SheetXmlReader &xml)
    {
        const QStringView dataStyle = xml.attribute(u"data-style-name");
        if (!dataStyle.isEmpty())
            m_cellStyles.insert(xml.attribute(u"name").toString(), dataStyle.toString());
    }

    SheetNumberFormat formatOf(const QString &cellStyle) const
    {
        return m_dataStyles.value(m_cellStyles.value(cellStyle));
    }

private:
    QHash<QString, SheetNumberFormat> m_dataStyles;
    QHash<QString, QString> m_cellStyles;
};

bool isDataStyle(QStringView element)
{
    return element == u"number-style" || element == u"currency-style" || element == u"percentage-style"
           || element == u"date-style" || element == u"time-style";
}

// "PT10H30M00S" as "10:30".
QString durationText(QStringView duration)
{
    static const QRegularExpression pattern(QStringLiteral("^-?PT?(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)(?:[.,]\\d+)?S)?$"));
    const QRegularExpressionMatch match = pattern.match(duration.toString());
    if (!match.hasMatch())
        return duration.toString();
    const int hours = match.capturedView(1).toInt();
    const int minutes = match.capturedView(2).toInt();
    const int seconds = match.capturedView(3).toInt();
    QString text = QStringLiteral("%1:%2").arg(hours, 2, 10, QChar(u'0')).arg(minutes, 2, 10, QChar(u'0'));
    if (seconds != 0)
        text += QStringLiteral(":%1").arg(seconds, 2, 10, QChar(u'0'));
    return text;
}

// "2009-05-01" or "2009-05-01T10:30:00" as "01.05.2009" and "01.05.2009 10:30".
QString dateText(QStringView value)
{
    const QDate date = QDate::fromString(value.left(10), Qt::ISODate);
    if (!date.isValid())
        return value.toString();
    QString text = Formats::longDate(date);
    if (value.size() > 11 && value[10] == u'T') {
        const QTime time = QTime::fromString(value.mid(11, 8).toString(), Qt::ISODate);
        if (time.isValid() && time != QTime(0, 0))
            text += u' ' + time.toString(time.second() == 0 ? QStringLiteral("hh:mm") : QStringLiteral("hh:mm:ss"));
    }
    return text;
}

class ContentParser
{
public:
    ContentParser(SheetXmlReader &xml, const SheetLimits &limits) : m_xml(xml), m_limits(limits), m_block(limits) {}

    QList<QStringList> read()
    {
        while (m_xml.next()) {
            if (m_xml.isStart() && isDataStyle(m_xml.name())) {
                m_styles.readDataStyle(m_xml);
            } else if (m_xml.isStart(u"style")) {
                m_styles.readCellStyle(m_xml);
            } else if (m_xml.isStart(u"table")) {
                readTable();
                break;
            }
        }
        return m_block.takeBlock();
    }

private:
    // The rows of the first table (the reader on its start), also those inside row groups and
    // header rows, until the block is complete.
    void readTable()
    {
        while (m_xml.next()) {
            if (m_xml.isEnd(u"table"))
                return;
            if (m_xml.isStart(u"table-row") && !readRow())
                return;
        }
    }

    // False once nothing further can join the block.
    bool readRow()
    {
        const int repeat = repeatCount(m_xml.attribute(u"number-rows-repeated"), MaxRows);
        std::vector<std::pair<int, QString>> cells;
        int column = 0;
        while (m_xml.next()) {
            if (m_xml.isEnd(u"table-row"))
                break;
            if (!m_xml.isStart(u"table-cell") && !m_xml.isStart(u"covered-table-cell")) {
                if (m_xml.isStart())
                    m_xml.skipElement();
                continue;
            }
            const int span = repeatCount(m_xml.attribute(u"number-columns-repeated"), m_limits.maxColumns);
            const QString text = readCell();
            if (!text.isEmpty()) {
                if (column + span > m_limits.maxColumns)
                    m_xml.fail(QStringLiteral("ячейка за последним допустимым столбцом (%1).").arg(column + span));
                for (int i = 0; i < span; ++i)
                    cells.emplace_back(column + i, text);
            }
            column = std::min(column + span, m_limits.maxColumns);
        }

        if (!cells.empty()) {
            for (int i = 0; i < repeat && m_row + i < MaxRows; ++i) {
                if (!m_block.startRow(m_row + i))
                    return false;
                for (const auto &[cellColumn, text] : cells)
                    m_block.addCell(cellColumn, text);
            }
        }
        m_row += repeat;
        return m_row < MaxRows;
    }

    // The cell's value as text (the reader on the cell's start, left on its end).
    QString readCell()
    {
        const QString type = m_xml.attribute(u"value-type").toString();
        const QString value = m_xml.attribute(u"value").toString();
        const QString dateValue = m_xml.attribute(u"date-value").toString();
        const QString timeValue = m_xml.attribute(u"time-value").toString();
        const QString booleanValue = m_xml.attribute(u"boolean-value").toString();
        const QString style = m_xml.attribute(u"style-name").toString();
        const QString shown = readParagraphs();

        if (type == u"float" || type == u"currency" || type == u"percentage") {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok)
                return shown;
            const SheetNumberFormat format = type == u"percentage" ? SheetNumberFormat() : m_styles.formatOf(style);
            return format.kind() == SheetNumberFormat::Kind::Decimals ? format.text(number)
                                                                      : SheetNumberFormat().text(number);
        }
        if (type == u"date")
            return dateText(dateValue);
        if (type == u"time")
            return durationText(timeValue);
        if (type == u"boolean")
            return booleanValue == u"true" ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
        return shown;
    }

    // The paragraphs of the cell joined by line breaks; notes and drawings left out.
    QString readParagraphs()
    {
        QString text;
        bool first = true;
        while (m_xml.next()) {
            if (m_xml.isEnd(u"table-cell") || m_xml.isEnd(u"covered-table-cell"))
                break;
            if (m_xml.isStart(u"p")) {
                if (!first)
                    text += u'\n';
                first = false;
                readParagraph(text);
            } else if (m_xml.isStart()) {
                m_xml.skipElement();
            }
        }
        return text;
    }

    // The text of one paragraph (the reader on its start, left on its end): spans and links with
    // their text, spaces, tabs and line breaks as characters, notes left out.
    void readParagraph(QString &text)
    {
        int depth = 0;
        while (m_xml.nextWithText()) {
            if (m_xml.isText()) {
                text += m_xml.textView();
            } else if (m_xml.isStart(u"s")) {
                const int run = repeatCount(m_xml.attribute(u"c"), MaxSpaceRun);
                // A run is a few bytes of the file and up to a thousand spaces of text: the spaces
                // made from runs are held to what one entry may inflate to, or a file of a
                // megabyte could ask for gigabytes.
                m_spaceRunBytes += qint64(run) * qint64(sizeof(QChar));
                if (m_spaceRunBytes > m_limits.maxEntryBytes)
                    throw SheetError::tooLarge(
                        QStringLiteral("Пробелы, записанные повторами, занимают больше %1 байт.").arg(m_limits.maxEntryBytes));
                text += QString(run, u' ');
            } else if (m_xml.isStart(u"tab")) {
                text += u'\t';
            } else if (m_xml.isStart(u"line-break")) {
                text += u'\n';
            } else if (m_xml.isStart(u"note") || m_xml.isStart(u"annotation")) {
                m_xml.skipElement();
                continue;
            }
            if (m_xml.isStart()) {
                ++depth;
            } else if (m_xml.isEnd()) {
                if (depth == 0)
                    return;
                --depth;
            }
        }
    }

    SheetXmlReader &m_xml;
    const SheetLimits &m_limits;
    NumberStyles m_styles;
    BlockCollector m_block;
    int m_row = 0;
    qint64 m_spaceRunBytes = 0;
};

} // namespace

bool OdsReader::recognizes(const QByteArray &content) const
{
    return content.startsWith("PK\x03\x04");
}

QList<QStringList> OdsReader::readContent(const QByteArray &content) const
{
    ZipArchive zip(content, limits());
    const QByteArray mimeType = zip.contains(QStringLiteral("mimetype"))
                                    ? zip.read(QStringLiteral("mimetype"), 256).trimmed()
                                    : QByteArray();
    if (mimeType != MimeType)
        throw SheetError::wrongContent(formatName(), QStringLiteral("Это архив zip, но не таблица OpenDocument."));
    std::unique_ptr<ZipEntryDevice> device = zip.open(QStringLiteral("content.xml"));
    SheetXmlReader xml(*device);
    return ContentParser(xml, limits()).read();
}
