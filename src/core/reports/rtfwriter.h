#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class QTextBlock;
class QTextCharFormat;
class QTextFrame;
class QTextTable;
class QTextTableCell;
class ReportDocument;

// The report as an RTF document that word processors open: its paragraphs with their alignment,
// bold, italic, underline and sizes, and its tables with the column widths of the laid-out
// report, cell borders, shaded cells and the header rows repeated on every page; the page size,
// the margins and the footer with the page number. The text is written as Unicode escapes, so
// Cyrillic reads right whatever the reader's code page.
class RtfWriter
{
public:
    explicit RtfWriter(const ReportDocument &document);

    QByteArray rtf();

private:
    void writeFrame(const QTextFrame &frame);
    void writeTable(const QTextTable &table);
    void writeCell(const QTextTableCell &cell);
    // A paragraph: `ending` is "\par" outside tables and between the paragraphs of a cell,
    // "\cell" after its last.
    void writeBlock(const QTextBlock &block, bool inTable, qreal extraIndent, const char *ending);
    QByteArray characterControls(const QTextCharFormat &format);
    std::vector<qreal> columnEdges(const QTextTable &table) const;

    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);
    QByteArray header() const;

    const ReportDocument &m_document;
    QStringList m_fonts;
    QList<QColor> m_colors;
    QByteArray m_body;
};
