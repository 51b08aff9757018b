#pragma once

#include <QString>

struct GridTable;

// A list written to a file as its window shows it: the captions as a header row, then every row,
// each column in the list's format. An existing file is replaced only by a complete one; a file
// that cannot be written throws ReportError.
namespace GridExport {

// An .xlsx workbook of one worksheet named after the title: amounts, numbers and dates are
// numbers and dates of the worksheet with the list's formats ("0.00", "0", "dd.mm.yy", "0%" on
// the fraction a percentage is in a worksheet), text is text.
void writeXlsx(const GridTable &table, const QString &path);

// A web page in UTF-8: the title, and a table with the captions as its header row and the shown
// texts, escaped, numbers at the right.
void writeHtml(const GridTable &table, const QString &path);

} // namespace GridExport
