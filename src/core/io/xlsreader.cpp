/*
 * Reads a .xls workbook. The compound file must hold a Workbook stream, which XlsWorkbook parses
 * into cells. Cells that refer to the shared string table get their text from FreeXL, which runs
 * over a small workbook rebuilt from those strings and written to a temporary file. The cells, in
 * XlsWorkbook's row order, are then fed row by row to BlockCollector, which yields the block.
 */
#include "xlsreader.h"

#include "blockcollector.h"
#include "compoundfile.h"
#include "sheeterror.h"
#include "xlsworkbook.h"
#include "format/writewhole.h"

#include <QDir>
#include <QTemporaryFile>

#include <freexl.h>

#include <optional>

namespace {

// step names the FreeXL call that failed, and code is the status it returned.
SheetError freexlError(const char *step, int code)
{
    return SheetError::damaged(QStringLiteral("FreeXL: %1, код ошибки %2.").arg(QLatin1String(step)).arg(code));
}

// Closes a FreeXL handle on every way out.
class FreeXlHandle
{
public:
    ~FreeXlHandle()
    {
        // The handle stays null when freexl_open fails, and then nothing is closed.
        if (m_handle)
            freexl_close(m_handle);
    }
    const void **address() { return &m_handle; }
    const void *get() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

// Puts the text of every shared-string cell in place, read by FreeXL from the workbook given.
void readSharedStrings(const QByteArray &workbook, std::vector<XlsWorkbook::Cell> &cells)
{
    // QTemporaryFile replaces the XXXXXX and keeps the .xls ending; by default it deletes the file
    // when it goes out of scope, after FreeXL is done. The flush makes every byte visible to
    // FreeXL, which opens the file by name.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/korvena-import-XXXXXX.xls"));
    if (!file.open() || !writeWhole(file, CompoundFile::withSingleStream(u"Workbook", workbook)) || !file.flush())
        throw SheetError::unreadable(QStringLiteral("Временный файл для чтения книги: %1").arg(file.errorString()));

    FreeXlHandle handle;
    int status = freexl_open(QFile::encodeName(file.fileName()).constData(), handle.address());
    if (status != FREEXL_OK)
        throw freexlError("open", status);
    // The rebuilt workbook has exactly one sheet, so index 0 is the sheet that holds the
    // shared-string cells.
    status = freexl_select_active_worksheet(handle.get(), 0);
    if (status != FREEXL_OK)
        throw freexlError("select", status);
    for (XlsWorkbook::Cell &cell : cells) {
        if (!cell.sharedString)
            continue;
        FreeXL_CellValue value;
        // The narrowing casts keep their values: rows come from 16-bit fields, and XlsWorkbook
        // refuses columns of 256 or more.
        status = freexl_get_cell_value(handle.get(), static_cast<unsigned>(cell.row),
                                       static_cast<unsigned short>(cell.column), &value);
        if (status != FREEXL_OK)
            throw freexlError("cell", status);
        // A cell whose value is of any other type, or has no text pointer, keeps the empty text it
        // was given.
        if ((value.type == FREEXL_CELL_SST_TEXT || value.type == FREEXL_CELL_TEXT) && value.value.text_value)
            cell.text = QString::fromUtf8(value.value.text_value);
    }
}

} // namespace

bool XlsReader::recognizes(const QByteArray &content) const
{
    return content.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"));
}

QList<QStringList> XlsReader::readContent(const QByteArray &content) const
{
    const CompoundFile file(content);
    const std::optional<QByteArray> stream = file.stream(u"Workbook");
    if (!stream) {
        // A stream named Book without a Workbook stream is reported as the Excel 95 case; any
        // other compound file is simply not a workbook.
        if (file.stream(u"Book"))
            throw SheetError::excel95();
        throw SheetError::wrongContent(formatName(), QStringLiteral("Это документ Office 97–2003, но не книга Excel."));
    }

    XlsWorkbook workbook(*stream, limits());
    // Built before takeCells, from the cell list the workbook holds at that point. It stays empty
    // when no kept cell uses a shared string, and then FreeXL is never run.
    const QByteArray sharedStrings = workbook.hasSharedStrings() ? workbook.sharedStringWorkbook() : QByteArray();
    std::vector<XlsWorkbook::Cell> cells = workbook.takeCells();
    if (!sharedStrings.isEmpty())
        readSharedStrings(sharedStrings, cells);

    BlockCollector block(limits());
    // Starting at -1 makes the first cell open a row. When startRow refuses a row, reading stops
    // and the block gathered so far is returned.
    int row = -1;
    for (XlsWorkbook::Cell &cell : cells) {
        if (cell.row != row) {
            row = cell.row;
            if (!block.startRow(row))
                break;
        }
        block.addCell(cell.column, cell.text);
    }
    return block.takeBlock();
}
