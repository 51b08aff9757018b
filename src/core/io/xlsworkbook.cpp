/*
 * Parses a BIFF8 workbook stream in two passes over its records. The globals substream gives the
 * date system, the number formats, the style-to-format table, the shared string table (checked and
 * kept as raw records) and the offset of the first worksheet. The worksheet substream then gives
 * the cells, with each number turned into text through its style's format. keepReach sorts the
 * cells and drops those outside the block BlockCollector finds. Shared-string cells keep only
 * their raw records, which sharedStringWorkbook puts back together with the string table into a
 * small standalone workbook.
 */
#include "xlsworkbook.h"

#include "blockcollector.h"
#include "sheeterror.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>

namespace {

// Record types of BIFF8.
enum : quint16 {
    Bof = 0x0809,
    Eof = 0x000A,
    FilePass = 0x002F,
    DateMode = 0x0022,
    Format = 0x041E,
    ExtendedFormat = 0x00E0,
    SharedStringTable = 0x00FC,
    Continue = 0x003C,
    BoundSheet = 0x0085,
    CodePage = 0x0042,
    Dimension = 0x0200,
    Number = 0x0203,
    Rk = 0x027E,
    MulRk = 0x00BD,
    LabelSst = 0x00FD,
    Label = 0x0204,
    RString = 0x00D6,
    BoolErr = 0x0205,
    Formula = 0x0006,
    FormulaString = 0x0207,
};

constexpr quint16 Biff8 = 0x0600;
constexpr quint16 Biff5 = 0x0500;
constexpr quint16 GlobalsSubstream = 0x0005;
constexpr quint16 WorksheetSubstream = 0x0010;
// The largest data length recordAt accepts for one record; a longer claim is treated as damage.
constexpr quint16 MaxRecordData = 8224;
// addText refuses any column at or past this count.
constexpr int SheetColumns = 256;

// These read little-endian values at any alignment; callers first check that the bytes lie inside
// a record.
quint16 u16(const char *data)
{
    return qFromLittleEndian<quint16>(data);
}

quint32 u32(const char *data)
{
    return qFromLittleEndian<quint32>(data);
}

double f64(const char *data)
{
    const quint64 bits = qFromLittleEndian<quint64>(data);
    double value = 0;
    // The 64 bits are copied with memcpy rather than through a pointer cast, which keeps the
    // reinterpretation well defined.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void append16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void append32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendRecord(QByteArray &out, quint16 type, const QByteArray &data)
{
    append16(out, type);
    // The length field is 16 bits; every record built in this file is far shorter than that.
    append16(out, static_cast<quint16>(data.size()));
    out += data;
}

// An RK number: a 30-bit integer or the high half of a double, maybe in hundredths.
double rkValue(quint32 rk)
{
    double value = 0;
    // Bit 1 marks an integer held in the upper 30 bits; the signed shift keeps the sign, so
    // 0xFFFFFFFE gives -1. Otherwise the upper 30 bits are the top of a double whose low 32 bits
    // are zero. Bit 0 then divides by 100: 0x196 gives 101, and 0x197 gives 1.01.
    if (rk & 0x02) {
        value = static_cast<double>(static_cast<qint32>(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

// A string written whole inside one record: a count of characters, a flags byte (bit 0: two bytes
// a character, bit 2: phonetic data follows, bit 3: formatting runs follow), then the characters.
// Nothing when the characters do not fit in the bytes available.
std::optional<QString> unicodeString(const char *data, qsizetype available)
{
    if (available < 3)
        return std::nullopt;
    const quint16 characters = u16(data);
    const auto flags = static_cast<quint8>(data[2]);
    // The optional counts come in this order after the flags byte: two bytes of run count, then
    // four of phonetic size. Only these headers are passed over, because the run and phonetic data
    // lie after the characters, which are all that is read.
    qsizetype at = 3;
    if (flags & 0x08)
        at += 2;
    if (flags & 0x04)
        at += 4;
    const bool wide = flags & 0x01;
    const qsizetype bytes = qsizetype(characters) * (wide ? 2 : 1);
    // For example, 3 wide characters need 3 + 6 = 9 bytes available. The product is taken in
    // qsizetype, so 65535 wide characters cannot overflow it.
    if (at + bytes > available)
        return std::nullopt;
    if (wide)
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(data + at), characters);
    return QString::fromLatin1(data + at, characters);
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    // Codes outside the table all show as #ERROR!.
    default: return QStringLiteral("#ERROR!");
    }
}

QString booleanText(bool value)
{
    // The Russian words for true and false, as the sheet shows a boolean.
    return value ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
}

SheetError broken(const QString &fault)
{
    return SheetError::damaged(QStringLiteral("Книга Excel: %1").arg(fault));
}

quint32 cellKey(int row, int column)
{
    // The row goes in the high 16 bits and the column in the low: row 2, column 3 gives
    // 0x00020003. Rows come from 16-bit fields and columns are below 256, so two cells never share
    // a key.
    return quint32(row) << 16 | quint32(column);
}

// Reads across a record and its continuations as one run of bytes, where a string's characters
// carry a fresh flags byte at the start of each continuation.
class ContinuedReader
{
public:
    // Each segment is the data of one record, with its length; the first is the SST record and the
    // rest are its continuations. Reading past the last segment throws.
    explicit ContinuedReader(std::vector<std::pair<const char *, qsizetype>> segments)
        : m_segments(std::move(segments))
    {
    }

    quint64 readNumber(int bytes)
    {
        quint64 value = 0;
        // Assembles the value byte by byte, so a number split across two records still reads
        // correctly.
        for (int i = 0; i < bytes; ++i)
            value |= quint64(static_cast<quint8>(nextByte())) << (8 * i);
        return value;
    }

    void skip(quint64 bytes)
    {
        while (bytes > 0) {
            const qsizetype available = left();
            // An exhausted segment, including one of size zero, moves the reader on to the next.
            if (available == 0) {
                nextSegment();
                continue;
            }
            const qsizetype step = static_cast<qsizetype>(std::min<quint64>(bytes, quint64(available)));
            m_at += step;
            bytes -= quint64(step);
        }
    }

    // The characters of a string, in one or two bytes each as the flags say.
    void skipCharacters(quint32 characters, bool wide)
    {
        while (characters > 0) {
            qsizetype available = left();
            // At a record boundary inside a string, the next record starts with a fresh flags
            // byte, and its bit 0 sets the width of the remaining characters.
            if (available == 0) {
                nextSegment();
                wide = static_cast<quint8>(nextByte()) & 0x01;
                continue;
            }
            const qsizetype fit = std::min<qsizetype>(characters, available / (wide ? 2 : 1));
            // A wide character cannot be split: with 5 wide characters and 7 bytes left, 3 fit, 1
            // byte remains, and the next pass finds room for none.
            if (fit == 0)
                throw broken(QStringLiteral("символ общей строки разорван между записями."));
            m_at += fit * (wide ? 2 : 1);
            characters -= static_cast<quint32>(fit);
        }
    }

private:
    qsizetype left() const { return m_segments[m_segment].second - m_at; }

    // Throws rather than leaving the vector, so every overrun of the table ends as a damage error.
    void nextSegment()
    {
        if (m_segment + 1 >= m_segments.size())
            throw broken(QStringLiteral("таблица общих строк короче, чем заявлено."));
        ++m_segment;
        m_at = 0;
    }

    char nextByte()
    {
        // The loop passes over any number of empty continuations before reading.
        while (left() == 0)
            nextSegment();
        return m_segments[m_segment].first[m_at++];
    }

    std::vector<std::pair<const char *, qsizetype>> m_segments;
    std::size_t m_segment = 0;
    qsizetype m_at = 0;
};

} // namespace

XlsWorkbook::XlsWorkbook(const QByteArray &stream, const SheetLimits &limits) : m_stream(stream), m_limits(limits)
{
    // The order matters: readGlobals sets the sheet offset, formats and date system that readSheet
    // needs, and keepReach needs every cell in place.
    readGlobals();
    readSheet(m_sheetAt);
    keepReach();
}

XlsWorkbook::Record XlsWorkbook::recordAt(qsizetype at) const
{
    // The header needs 4 bytes. After these checks, record.data is guaranteed to have record.size
    // readable bytes: a record starting 3 bytes before the end, or claiming more than remains,
    // throws instead.
    if (at < 0 || at + 4 > m_stream.size())
        throw broken(QStringLiteral("записи обрываются до конца листа."));
    Record record;
    record.type = u16(m_stream.constData() + at);
    record.size = u16(m_stream.constData() + at + 2);
    record.at = at;
    record.data = m_stream.constData() + at + 4;
    if (record.size > MaxRecordData || at + 4 + record.size > m_stream.size())
        throw broken(QStringLiteral("запись 0x%1 заявляет %2 байт, больше, чем есть в файле.")
                         .arg(record.type, 4, 16, QChar(u'0'))
                         .arg(record.size));
    return record;
}

void XlsWorkbook::readGlobals()
{
    const Record bof = recordAt(0);
    // The version is 0 unless this is a BOF of at least 4 bytes. The substream type at data + 2 is
    // read only when the version matched, which implies that size.
    const quint16 version = bof.type == Bof && bof.size >= 4 ? u16(bof.data) : 0;
    if (version == Biff5)
        throw SheetError::excel95();
    if (version != Biff8 || u16(bof.data + 2) != GlobalsSubstream)
        throw broken(QStringLiteral("поток не начинается с описания книги."));

    // Each step moves past the 4-byte header plus the data. The loop ends only at EOF, or by
    // recordAt throwing when the stream runs out first.
    for (qsizetype at = 4 + bof.size;;) {
        const Record record = recordAt(at);
        at += 4 + record.size;
        switch (record.type) {
        case Eof:
            if (m_sheetAt < 0)
                throw broken(QStringLiteral("в книге нет ни одного рабочего листа."));
            return;
        case FilePass:
            throw SheetError::passwordProtected();
        case DateMode:
            // A value of 1 selects the 1904 system; any other value keeps the default.
            if (record.size >= 2 && u16(record.data) == 1)
                m_dateSystem = SheetNumberFormat::DateSystem::From1904;
            break;
        case Format:
            // The first two bytes are the format id and the code follows. A code that does not fit
            // its record is skipped, leaving that id to the built-in meanings.
            if (record.size >= 2) {
                if (const std::optional<QString> code = unicodeString(record.data + 2, record.size - 2))
                    m_formatCodes.insert(u16(record.data), SheetNumberFormat::fromExcelCode(*code));
            }
            break;
        case ExtendedFormat:
            // A style number in a cell is the position of its XF record in file order, so these
            // are appended in order. Bytes 2 and 3 hold the number format id.
            if (record.size >= 4)
                m_styleFormats.push_back(u16(record.data + 2));
            break;
        case SharedStringTable:
            checkSharedStrings(record);
            break;
        case BoundSheet:
            // The first sheet of type worksheet (0) in the workbook's order.
            if (record.size >= 6 && record.data[5] == 0 && m_sheetAt < 0)
                m_sheetAt = u32(record.data);
            break;
        default:
            break;
        }
    }
}

void XlsWorkbook::checkSharedStrings(const Record &first)
{
    if (!m_sharedStringRecords.isEmpty())
        throw broken(QStringLiteral("две таблицы общих строк."));
    // The header is two 32-bit counts; the one at offset 4 is the number of strings stored.
    if (first.size < 8)
        throw broken(QStringLiteral("таблица общих строк без заголовка."));
    std::vector<std::pair<const char *, qsizetype>> segments;
    qsizetype bytes = 0;
    for (Record record = first;;) {
        segments.emplace_back(record.data, record.size);
        bytes += record.size;
        m_sharedStringRecords += m_stream.mid(record.at, 4 + record.size);
        const qsizetype next = record.at + 4 + record.size;
        // The next header is peeked at without recordAt, so a stream ending right after the table
        // just ends it; a real continuation is then validated by recordAt. Every record is also
        // copied raw for sharedStringWorkbook.
        if (next + 4 > m_stream.size() || u16(m_stream.constData() + next) != Continue)
            break;
        record = recordAt(next);
    }

    // Every string takes at least three bytes (its count and flags), so the count the table
    // claims can be checked before anything is reserved for it.
    const quint32 count = u32(first.data + 4);
    // For example, a table of 108 bytes has 100 after the header and holds at most 33 strings, so
    // a claim of 34 (102 bytes) is refused. bytes - 8 is never negative, since the first record
    // has at least 8 bytes.
    if (quint64(count) * 3 > quint64(bytes - 8))
        throw broken(QStringLiteral("таблица общих строк заявляет %1 строк в %2 байтах.").arg(count).arg(bytes));
    ContinuedReader reader(std::move(segments));
    reader.skip(8);
    // Walks every string only to prove the claimed count fits the data; nothing is decoded, and a
    // shortfall throws from ContinuedReader. The texts themselves are read later by FreeXL.
    for (quint32 i = 0; i < count; ++i) {
        const auto characters = static_cast<quint32>(reader.readNumber(2));
        const auto flags = static_cast<quint8>(reader.readNumber(1));
        const quint64 runs = (flags & 0x08) ? reader.readNumber(2) : 0;
        const quint64 phonetic = (flags & 0x04) ? reader.readNumber(4) : 0;
        reader.skipCharacters(characters, flags & 0x01);
        // Computed in 64 bits, so even the largest run count and phonetic size cannot overflow.
        reader.skip(runs * 4 + phonetic);
    }
    // The count is stored only after the walk succeeds; LabelSst indexes are checked against it.
    m_sharedStringCount = count;
}

void XlsWorkbook::readSheet(qsizetype at)
{
    // The offset came from BoundSheet, so it is checked to land on a BIFF8 worksheet BOF.
    const Record bof = recordAt(at);
    if (bof.type != Bof || bof.size < 4 || u16(bof.data) != Biff8 || u16(bof.data + 2) != WorksheetSubstream)
        throw broken(QStringLiteral("первый лист не начинается там, где указано в книге."));

    // A chart inside the sheet is a substream of its own, from its BOF to its EOF.
    int depth = 1;
    // Holds the cell of the last Formula with a string result until a FormulaString record
    // supplies its text. A new Formula record or any FormulaString clears it.
    std::optional<std::pair<int, int>> formulaAwaitingString;
    for (at += 4 + bof.size;;) {
        const Record record = recordAt(at);
        at += 4 + record.size;
        if (record.type == Bof) {
            ++depth;
            continue;
        }
        if (record.type == Eof) {
            if (--depth == 0)
                return;
            continue;
        }
        // Records of a nested substream such as a chart are ignored, apart from the BOF and EOF
        // counting above.
        if (depth > 1)
            continue;
        if (record.type == FormulaString) {
            if (formulaAwaitingString) {
                const auto [formulaRow, formulaColumn] = *formulaAwaitingString;
                if (const std::optional<QString> text = unicodeString(record.data, record.size))
                    addText(formulaRow, formulaColumn, *text);
            }
            formulaAwaitingString.reset();
            continue;
        }
        // Every cell record starts with row, column and style, two bytes each; shorter records
        // carry no cell and are skipped.
        if (record.size < 6)
            continue;

        const char *data = record.data;
        const int row = u16(data);
        const int column = u16(data + 2);
        const int style = u16(data + 4);
        switch (record.type) {
        case Number:
            // The double follows the 6-byte cell header, hence 14 bytes.
            if (record.size >= 14)
                addNumber(row, column, style, f64(data + 6));
            break;
        case Rk:
            if (record.size >= 10)
                addNumber(row, column, style, rkValue(u32(data + 6)));
            break;
        case MulRk: {
            // The row, the first column, six bytes (style and number) a cell, the last column.
            if (record.size < 12 || (record.size - 6) % 6 != 0)
                throw broken(QStringLiteral("неверная длина записи нескольких чисел."));
            // For example, a size of 18 gives 2 cells, and the last-column field at data + 16 must
            // equal the first column plus 1.
            const int cells = (record.size - 6) / 6;
            if (u16(data + record.size - 2) != column + cells - 1)
                throw broken(QStringLiteral("запись нескольких чисел противоречит себе."));
            for (int i = 0; i < cells; ++i)
                addNumber(row, column + i, u16(data + 4 + 6 * i), rkValue(u32(data + 6 + 6 * i)));
            break;
        }
        case LabelSst: {
            if (record.size < 10)
                break;
            const quint32 index = u32(data + 6);
            // Refusing an out-of-range index here means every kept reference points into the table
            // walked above.
            if (index >= m_sharedStringCount)
                throw broken(QStringLiteral("ячейка ссылается на общую строку %1, а всего их %2.")
                                 .arg(index)
                                 .arg(m_sharedStringCount));
            // An empty placeholder marked as a shared string; its raw record is kept under the
            // cell's key for sharedStringWorkbook, and FreeXL fills in the text later.
            addText(row, column, QString());
            m_cells.back().sharedString = true;
            m_sharedStringCells.insert(cellKey(row, column), m_stream.mid(record.at, 4 + record.size));
            break;
        }
        case Label:
        case RString: {
            // Both start with the string after the 6-byte cell header; any formatting runs after
            // it are ignored.
            const std::optional<QString> text = unicodeString(data + 6, record.size - 6);
            if (!text)
                throw broken(QStringLiteral("текст ячейки выходит за пределы своей записи."));
            addText(row, column, *text);
            break;
        }
        case BoolErr:
            if (record.size >= 8)
                addText(row, column, data[7] ? errorText(static_cast<quint8>(data[6])) : booleanText(data[6] != 0));
            break;
        case Formula: {
            if (record.size < 20)
                break;
            // The stored result: a number, or a marker 0xFFFF in its top bytes and its kind in
            // the first byte (a string in the record that follows, a boolean, an error, empty).
            const char *result = data + 6;
            // Clearing first means a string formula whose FormulaString never came is dropped once
            // the next Formula arrives. u16(result + 6) is the top two bytes of the 8-byte value.
            // Kinds other than 0 to 2 add no cell.
            formulaAwaitingString.reset();
            if (u16(result + 6) != 0xFFFF)
                addNumber(row, column, style, f64(result));
            else if (result[0] == 0)
                formulaAwaitingString = std::pair(row, column);
            else if (result[0] == 1)
                addText(row, column, booleanText(result[2] != 0));
            else if (result[0] == 2)
                addText(row, column, errorText(static_cast<quint8>(result[2])));
            break;
        }
        default:
            break;
        }
    }
}

void XlsWorkbook::addNumber(int row, int column, int style, double value)
{
    // An infinite or NaN value yields empty text, and keepReach later drops such a cell.
    addText(row, column, formatOf(style).text(value, m_dateSystem));
}

void XlsWorkbook::addText(int row, int column, const QString &text)
{
    // Only the column needs a bound here; rows come from 16-bit fields.
    if (column >= SheetColumns)
        throw broken(QStringLiteral("ячейка за последним столбцом листа (столбец %1).").arg(column + 1));
    // Every added cell counts toward the limit, including empty ones and ones that keepReach later
    // drops.
    if (qint64(m_cells.size()) >= m_limits.maxCells)
        throw SheetError::tooLarge(QStringLiteral("Больше %1 заполненных ячеек.").arg(m_limits.maxCells));
    m_cells.push_back({row, column, text, false});
}

SheetNumberFormat XlsWorkbook::formatOf(int style) const
{
    // A style number with no XF record gives General.
    if (style < 0 || static_cast<std::size_t>(style) >= m_styleFormats.size())
        return SheetNumberFormat();
    const int id = m_styleFormats[static_cast<std::size_t>(style)];
    const auto custom = m_formatCodes.constFind(id);
    // A code read from a Format record takes precedence over the built-in meaning of the same id.
    return custom != m_formatCodes.constEnd() ? *custom : SheetNumberFormat::fromExcelId(id);
}

void XlsWorkbook::keepReach()
{
    // The sort is stable, so two records for the same cell stay in file order.
    std::stable_sort(m_cells.begin(), m_cells.end(), [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // Shared strings are not read yet: taken as filled, they make the reach no smaller than the
    // block, and a filled cell outside the reach cannot touch the block.
    BlockCollector reach(m_limits);
    // Any non-empty text would do: it only marks the cell as filled for BlockCollector.
    const QString filled(1, u'*');
    int row = -1;
    for (const Cell &cell : m_cells) {
        if (cell.row != row) {
            row = cell.row;
            if (!reach.startRow(row))
                break;
        }
        reach.addCell(cell.column, cell.sharedString ? filled : cell.text);
    }
    // The block's size counted from the top-left cell, so a cell is inside only if its row is
    // below m_reachRows and its column below m_reachColumns.
    std::tie(m_reachRows, m_reachColumns) = reach.blockSize();
    std::erase_if(m_cells, [this](const Cell &cell) {
        // Also drops empty cells that are not shared strings, such as numbers that gave no text.
        return cell.row >= m_reachRows || cell.column >= m_reachColumns || (cell.text.isEmpty() && !cell.sharedString);
    });
}

bool XlsWorkbook::hasSharedStrings() const
{
    return std::any_of(m_cells.begin(), m_cells.end(), [](const Cell &cell) { return cell.sharedString; });
}

QByteArray XlsWorkbook::sharedStringWorkbook() const
{
    // The BOF data of a BIFF8 globals substream; the sheet's BOF below reuses it.
    QByteArray bof;
    append16(bof, Biff8);
    append16(bof, GlobalsSubstream);
    append16(bof, 0x0DBB);  // build and year of the writer, as Excel 97 writes them
    append16(bof, 0x07CC);
    append32(bof, 0);
    append32(bof, Biff8);

    QByteArray codePage;
    append16(codePage, 1200);  // UTF-16, as BIFF8 keeps its strings

    QByteArray sheet;
    append32(sheet, 0);  // where the sheet starts, filled in below
    sheet.append("\0\0\x01\0A", 5);  // visible worksheet named "A"

    QByteArray out;
    appendRecord(out, Bof, bof);
    appendRecord(out, CodePage, codePage);
    // Marks where BoundSheet's data begins; its first four bytes hold the sheet's offset, patched
    // once the globals end is known, because the worksheet BOF is written right after the globals
    // EOF.
    const qsizetype sheetOffsetAt = out.size() + 4;
    appendRecord(out, BoundSheet, sheet);
    // The original table records, continuations included, are written unchanged, so the LABELSST
    // indexes below keep pointing at the same strings.
    out += m_sharedStringRecords;
    appendRecord(out, Eof, QByteArray());
    qToLittleEndian(static_cast<quint32>(out.size()), out.data() + sheetOffsetAt);

    QByteArray sheetBof = bof;
    qToLittleEndian(WorksheetSubstream, sheetBof.data() + 2);
    QByteArray dimension;
    // The sheet's extent: rows from 0 to m_reachRows and columns from 0 to m_reachColumns, the
    // same block keepReach found.
    append32(dimension, 0);
    append32(dimension, static_cast<quint32>(m_reachRows));
    append16(dimension, 0);
    append16(dimension, static_cast<quint16>(m_reachColumns));
    append16(dimension, 0);
    appendRecord(out, Bof, sheetBof);
    appendRecord(out, Dimension, dimension);
    // m_cells is sorted by row and column, so the copied records come in ascending order; only
    // shared-string cells are written, each with its own original record.
    for (const Cell &cell : m_cells) {
        if (cell.sharedString)
            out += m_sharedStringCells.value(cellKey(cell.row, cell.column));
    }
    appendRecord(out, Eof, QByteArray());
    return out;
}
