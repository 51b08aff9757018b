#include "xlsxreportwriter.h"

#include "reportdocument.h"
#include "reporterror.h"
#include "replacingwrite.h"
#include "workbookfile.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace {

// Cell text on one line per paragraph, without the layout's own separators.
QString plainText(QString text)
{
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::Nbsp, u' ');
    text.remove(QChar::ObjectReplacementCharacter);
    return text.trimmed();
}

bool isBold(const QTextCharFormat &format)
{
    return format.fontWeight() >= QFont::Bold;
}

// The first character's format stands for the cell's or paragraph's.
bool startsBold(const QTextBlock &block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (!it.fragment().text().trimmed().isEmpty())
            return isBold(it.fragment().charFormat());
    }
    return false;
}

// Decimal text as written by the report formats: no grouping, no leading zeros, "." as the point,
// and no more than 15 digits, which a worksheet number holds exactly. The number of decimals, or
// -1 for text that is not such a number (a longer one stays text rather than lose digits).
int decimalsOfNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,10})(\\.([0-9]{1,4}))?$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return -1;
    return int(match.capturedLength(3));
}

QByteArray numberFormat(int decimals)
{
    return decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
}

} // namespace

XlsxReportWriter::XlsxReportWriter(const ReportDocument &document)
{
    readFrame(*document.document().rootFrame());
}

void XlsxReportWriter::readFrame(const QTextFrame &frame)
{
    for (auto it = frame.begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child))
                readTable(*table);
            else
                readFrame(*child);
        } else {
            readBlock(it.currentBlock());
        }
    }
}

void XlsxReportWriter::readBlock(const QTextBlock &block)
{
    const QString text = plainText(block.text());
    if (!text.isEmpty())
        m_rows.push_back({{text, startsBold(block)}});
}

void XlsxReportWriter::readTable(const QTextTable &table)
{
    for (int row = 0; row < table.rows(); ++row) {
        Row cells(table.columns());
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            // A spanned cell shows its text once, in its first row and column.
            if (cell.row() != row || cell.column() != column)
                continue;
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cells[column] = {plainText(cursor.selectedText()), startsBold(cell.firstCursorPosition().block())};
        }
        m_rows.push_back(std::move(cells));
    }
}

void XlsxReportWriter::write(const QString &path) const
{
    writeReplacing(path, [this](const QString &partial) { writeWorkbook(partial); });
}

void XlsxReportWriter::writeWorkbook(const QString &path) const
{
    const WorkbookFile::PointDecimals pointDecimals;
    lxw_workbook *workbook = WorkbookFile::create(path);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Отчет");

    // Formats by decimals and boldness, made once each.
    QHash<std::pair<int, bool>, lxw_format *> formats;
    const auto format = [&](int decimals, bool bold) -> lxw_format * {
        if (decimals < 0 && !bold)
            return nullptr;
        lxw_format *&made = formats[{decimals, bold}];
        if (!made) {
            made = workbook_add_format(workbook);
            if (bold)
                format_set_bold(made);
            if (decimals >= 0)
                format_set_num_format(made, numberFormat(decimals).constData());
        }
        return made;
    };

    std::vector<int> widths;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const Row &row = m_rows[r];
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c) {
            const Cell &cell = row[c];
            if (cell.text.isEmpty())
                continue;
            const auto rowIndex = static_cast<lxw_row_t>(r);
            const auto columnIndex = static_cast<lxw_col_t>(c);
            const int decimals = decimalsOfNumber(cell.text);
            if (decimals >= 0) {
                worksheet_write_number(sheet, rowIndex, columnIndex, cell.text.toDouble(), format(decimals, cell.bold));
            } else {
                const QByteArray text = WorkbookFile::cellText(cell.text);
                worksheet_write_string(sheet, rowIndex, columnIndex, text.constData(), format(-1, cell.bold));
            }
            // Paragraphs outside tables run on over the empty cells beside them: they do not widen
            // the first column.
            if (row.size() > 1) {
                const QStringList lines = cell.text.split(u'\n');
                for (const QString &line : lines)
                    widths[c] = std::max(widths[c], int(line.size()));
            }
        }
    }
    for (std::size_t c = 0; c < widths.size(); ++c) {
        const double width = std::clamp(widths[c] + 2, 6, 60);
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr);
    }

    WorkbookFile::close(workbook, path);
}
