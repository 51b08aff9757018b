/*
 * Writes a GridTable either as an .xlsx workbook through libxlsxwriter or as an HTML page.
 * writeXlsx lets writeReplacing choose a partial path and hands it to writeWorkbook. writeWorkbook
 * writes the bold caption row and then each cell by its column's kind, sets the column widths,
 * freezes the caption row and closes the workbook. writeHtml builds the whole page in memory with
 * pageOf, writes it in one go and throws ReportError with the reason when the write fails.
 */
#include "gridexport.h"

#include "format/writewhole.h"
#include "gridtable.h"
#include "replacingwrite.h"
#include "reporterror.h"
#include "workbookfile.h"

#include <xlsxwriter.h>

#include <QDate>

#include <algorithm>

namespace GridExport {

namespace {

// A sheet's name holds at most 31 characters and none of []:*?/\.
QByteArray sheetName(const QString &title)
{
    QString name = title;
    for (const QChar c : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        name.replace(c, u' ');
    // Trimming after the cut drops the spaces that replaced forbidden characters, so "Смета [1]"
    // becomes "Смета  1". A title made only of such characters ends up empty and falls back to
    // "Лист1".
    name = name.left(31).trimmed();
    return (name.isEmpty() ? QStringLiteral("Лист1") : name).toUtf8();
}

const char *numberFormat(CellKind kind)
{
    switch (kind) {
    case CellKind::Integer: return "0";
    case CellKind::Amount: return "0.00";
    case CellKind::Date: return "dd.mm.yy";
    case CellKind::Percent: return "0%";
    case CellKind::Text: break;
    }
    // Text columns get no number format, so their cells keep the library's default format.
    return nullptr;
}

bool isNumber(CellKind kind)
{
    return kind == CellKind::Integer || kind == CellKind::Amount || kind == CellKind::Percent;
}

void writeCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, CellKind kind, const GridTable::Cell &cell,
               lxw_format *format)
{
    // The checks run in order: a valid date, then a number, then the shown text. A cell with no
    // usable value and empty text is left blank.
    const QVariant &value = cell.value;
    // A workbook counts its days from 1 January 1900: an earlier date is written as the list's text.
    if (kind == CellKind::Date && value.typeId() == QMetaType::QDate && value.toDate().isValid()
        && value.toDate() >= QDate(1900, 1, 1)) {
        const QDate date = value.toDate();
        // Only the date is written; the time part is midnight.
        lxw_datetime when = {date.year(), date.month(), date.day(), 0, 0, 0.0};
        worksheet_write_datetime(sheet, row, column, &when, format);
    } else if (isNumber(kind) && value.isValid() && !value.isNull() && value.canConvert<double>()) {
        // A worksheet keeps a percentage as its fraction: 10% is 0.1 shown with "0%".
        const double number = kind == CellKind::Percent ? value.toDouble() / 100.0 : value.toDouble();
        worksheet_write_number(sheet, row, column, number, format);
    } else if (!cell.text.isEmpty()) {
        // What the list shows in place of a value (a total that cannot be read) stays text.
        const QByteArray text = WorkbookFile::cellText(cell.text);
        // Text is written without the column's number format, since "0.00" or "0%" means nothing
        // for it.
        worksheet_write_string(sheet, row, column, text.constData(), nullptr);
    }
}

void writeWorkbook(const GridTable &table, const QString &path)
{
    // This object lives until the workbook is closed at the end of the function.
    const WorkbookFile::PointDecimals pointDecimals;
    lxw_workbook *workbook = WorkbookFile::create(path);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName(table.title).constData());
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);

    QList<lxw_format *> formats;
    QList<int> widths;
    for (qsizetype c = 0; c < table.columns.size(); ++c) {
        const GridTable::Column &column = table.columns.at(c);
        lxw_format *format = nullptr;
        if (const char *picture = numberFormat(column.kind)) {
            format = workbook_add_format(workbook);
            format_set_num_format(format, picture);
        }
        formats.append(format);
        // A column's width starts at its caption's length and grows to its longest shown text. The
        // result is then padded by 2 and clamped to 6..60. For example, "Дата" (4) with "12.03.24"
        // (8) gives 10.
        widths.append(int(column.caption.size()));
        const QByteArray caption = WorkbookFile::cellText(column.caption);
        worksheet_write_string(sheet, 0, lxw_col_t(c), caption.constData(), bold);
    }
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QList<GridTable::Cell> &cells = table.rows.at(r);
        // Cells beyond the table's columns are dropped, and a short row leaves its remaining cells
        // blank.
        for (qsizetype c = 0; c < cells.size() && c < table.columns.size(); ++c) {
            // Worksheet row 0 holds the captions, so list row r goes to row r + 1.
            writeCell(sheet, lxw_row_t(r + 1), lxw_col_t(c), table.columns.at(c).kind, cells.at(c), formats.at(c));
            widths[c] = std::max(widths[c], int(cells.at(c).text.size()));
        }
    }
    for (qsizetype c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::clamp(widths[c] + 2, 6, 60), nullptr);
    // Freezes the caption row so it stays visible while scrolling.
    worksheet_freeze_panes(sheet, 1, 0);

    WorkbookFile::close(workbook, path);
}

QString pageOf(const GridTable &table)
{
    QString html;
    // A size hint only: about 40 characters per cell plus 1024 for the page frame.
    html.reserve(int(table.rows.size()) * table.columns.size() * 40 + 1024);
    const QString title = table.title.toHtmlEscaped();
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") + title
        + QStringLiteral("</title>\n<style>\n"
                         "body { font-family: Arial, sans-serif; font-size: 10pt; }\n"
                         "table { border-collapse: collapse; }\n"
                         "th, td { border: 1px solid #808080; padding: 2px 4px; }\n"
                         "th { background-color: #e4e4e4; }\n"
                         ".n { text-align: right; }\n"
                         "</style>\n</head>\n<body>\n<h3>")
        + title + QStringLiteral("</h3>\n<table>\n<thead>\n<tr>");
    QList<bool> right;
    for (const GridTable::Column &column : table.columns) {
        right.append(isNumber(column.kind));
        html += (right.last() ? QStringLiteral("<th class=\"n\">") : QStringLiteral("<th>")) + column.caption.toHtmlEscaped()
            + QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (const QList<GridTable::Cell> &cells : table.rows) {
        html += QStringLiteral("<tr>");
        // Like the workbook, this drops cells past the column count and leaves short rows short.
        for (qsizetype c = 0; c < cells.size() && c < right.size(); ++c) {
            html += (right.at(c) ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>"))
                + cells.at(c).text.toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    return html;
}

} // namespace

void writeXlsx(const GridTable &table, const QString &path)
{
    // writeWorkbook writes to the partial path that writeReplacing supplies, not to path itself.
    writeReplacing(path, [&table](const QString &partial) { writeWorkbook(table, partial); });
}

void writeHtml(const GridTable &table, const QString &path)
{
    // writeFileWhole returns a reason only on failure; an empty optional means the page was
    // written.
    if (const std::optional<QString> reason = writeFileWhole(path, pageOf(table).toUtf8()))
        throw ReportError::fileNotWritten(path, *reason);
}

} // namespace GridExport
