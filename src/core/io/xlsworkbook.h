#pragma once

#include "sheetlimits.h"
#include "sheetnumberformat.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// The first worksheet of an Excel 97–2003 workbook stream (BIFF8), checked record by record: every
// record must lie inside the stream, every string inside its record, every shared-string index
// inside the table, every column inside the sheet's 256.
//
// The cells are decoded here with the number formats of their styles (dates included), formula
// cells with the results the file stores, booleans and error values. Only the shared strings are
// left to FreeXL, which never sees the file itself: sharedStringWorkbook() builds a plain workbook
// of the checked shared-string table and the string cells the block can reach, so the library's
// allocations and loops follow sizes checked here.
class XlsWorkbook
{
public:
    struct Cell
    {
        int row = 0;
        int column = 0;
        QString text;
        bool sharedString = false;  // the text is still to come from the shared strings
    };

    // Throws SheetError for a stream that is not a BIFF8 workbook, is protected, or is broken.
    XlsWorkbook(const QByteArray &stream, const SheetLimits &limits);

    // The filled cells of the block's reach, row by row and left to right: what can belong to the
    // block around A1 when every shared string is taken as filled.
    const std::vector<Cell> &cells() const { return m_cells; }
    std::vector<Cell> takeCells() { return std::move(m_cells); }
    bool hasSharedStrings() const;

    // A BIFF8 workbook stream of one worksheet holding the shared-string table and the cells of
    // cells() that refer to it, within a dimension of the reach.
    QByteArray sharedStringWorkbook() const;

private:
    struct Record
    {
        quint16 type = 0;
        qsizetype at = 0;    // of the record's header in the stream
        quint16 size = 0;    // of its data
        const char *data = nullptr;
    };

    Record recordAt(qsizetype at) const;
    void readGlobals();
    void checkSharedStrings(const Record &first);
    void readSheet(qsizetype at);
    void addNumber(int row, int column, int style, double value);
    void addText(int row, int column, const QString &text);
    SheetNumberFormat formatOf(int style) const;
    void keepReach();

    QByteArray m_stream;
    SheetLimits m_limits;
    SheetNumberFormat::DateSystem m_dateSystem = SheetNumberFormat::DateSystem::From1900;
    QHash<int, SheetNumberFormat> m_formatCodes;  // custom formats by their id
    std::vector<int> m_styleFormats;               // the format id of each cell style
    qsizetype m_sheetAt = -1;
    QByteArray m_sharedStringRecords;              // the table and its continuations, as in the file
    quint32 m_sharedStringCount = 0;
    std::vector<Cell> m_cells;
    QHash<quint32, QByteArray> m_sharedStringCells;  // LABELSST records by row << 16 | column
    int m_reachRows = 0;
    int m_reachColumns = 0;
};
