#pragma once

#include <QString>

#include <vector>

class QTextBlock;
class QTextFrame;
class QTextTable;
class ReportDocument;

// The report as a worksheet of plain cells, in the order the report shows them: a paragraph is a
// row with its text in the first column, a table row a row of cells (a cell spanning columns
// fills its first one). Text that reads as a number ("1234.50", "-5.00", "12") becomes a number
// shown with as many decimals as the text had; everything else stays text. Bold text stays bold;
// no colours, borders or merged cells are carried over.
class XlsxReportWriter
{
public:
    explicit XlsxReportWriter(const ReportDocument &document);

    // Throws ReportError when the workbook cannot be written; an existing file is replaced only
    // by a complete one.
    void write(const QString &path) const;

private:
    struct Cell
    {
        QString text;
        bool bold = false;
    };
    using Row = std::vector<Cell>;

    void readFrame(const QTextFrame &frame);
    void readTable(const QTextTable &table);
    void readBlock(const QTextBlock &block);
    void writeWorkbook(const QString &path) const;

    std::vector<Row> m_rows;
};
