/*
 * Writes a laid-out ReportDocument as RTF. rtf() walks the root frame and writes paragraphs and
 * tables into m_body, while fontIndex and colorIndex collect every font and colour as they are
 * used. header() is built only after the body, so its tables list everything the body refers to,
 * together with the page size, margins and footer. Column positions come from the document's
 * layout, not from the table's width settings. The constructor registers the default font first so
 * that it gets index 0, which \deff0 names as the default.
 */
#include "rtfwriter.h"

#include "reportdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <limits>

namespace {

// RTF measures in twips, 1/1440 inch; the layout in pixels of 1/96 inch.
int twips(qreal pixels)
{
    // At 96 pixels per inch, 96 px gives 1440 twips and a 16 px indent gives 240.
    return qRound(pixels * 1440 / ReportDocument::Dpi);
}

int twipsOfMm(qreal mm)
{
    // An A4 width of 210 mm gives 210 / 25.4 × 1440 = 11905.5, which rounds to 11906.
    return qRound(mm / 25.4 * 1440);
}

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

// Text as RTF: the syntax characters escaped, everything beyond ASCII as \uN with "?" for
// readers that know no Unicode. The "?" is written as the escape \'3f: some readers take a
// plain character after \uN for part of the control word and lose the text after it.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (c == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (c == QChar::Nbsp) {
            out += "\\~";
        } else if (c == QChar::ObjectReplacementCharacter || u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + number(static_cast<qint16>(u)) + "\\'3f";
        }
    }
    return out;
}

QByteArray alignment(Qt::Alignment align)
{
    // The checks run in order, so a mixed flag resolves to centre first; no horizontal flag gives
    // left.
    if (align & Qt::AlignHCenter)
        return "\\qc";
    if (align & Qt::AlignRight)
        return "\\qr";
    if (align & Qt::AlignJustify)
        return "\\qj";
    return "\\ql";
}

QByteArray cellBorders()
{
    return "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
}

} // namespace

RtfWriter::RtfWriter(const ReportDocument &document) : m_document(document)
{
    fontIndex(document.document().defaultFont().family());
}

QByteArray RtfWriter::rtf()
{
    // The body is rebuilt on every call, while fonts and colours only grow, so indices handed out
    // earlier stay valid.
    m_body.clear();
    writeFrame(*m_document.document().rootFrame());
    return header() + m_body + "}\n";
}

QByteArray RtfWriter::header() const
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i)
        out += "{\\f" + number(i) + "\\fnil\\fcharset204 " + escaped(m_fonts[i]) + ";}";
    // The lone ";" is entry 0, the reader's automatic colour, which is why colorIndex adds 1.
    out += "}\n{\\colortbl;";
    for (const QColor &color : m_colors)
        out += "\\red" + number(color.red()) + "\\green" + number(color.green()) + "\\blue" + number(color.blue())
               + ';';
    out += "}\n";

    const QPageLayout &page = m_document.pageLayout();
    // fullRect is given in the layout's orientation, so a landscape sheet already has its width
    // and height swapped.
    const QSizeF sheet = page.fullRect(QPageLayout::Millimeter).size();
    const QMarginsF margins = page.margins(QPageLayout::Millimeter);
    out += "\\paperw" + number(twipsOfMm(sheet.width())) + "\\paperh" + number(twipsOfMm(sheet.height()));
    out += "\\margl" + number(twipsOfMm(margins.left())) + "\\margr" + number(twipsOfMm(margins.right()));
    out += "\\margt" + number(twipsOfMm(margins.top())) + "\\margb" + number(twipsOfMm(margins.bottom()));
    if (page.orientation() == QPageLayout::Landscape)
        out += "\\landscape";
    out += "\\viewkind1\n";

    const QString footer = m_document.footer();
    if (!footer.isEmpty()) {
        // Only the first "%1" becomes the page field: "Page %1 of" is written as "Page ", \chpgn
        // and " of".
        const qsizetype number = footer.indexOf(QStringLiteral("%1"));
        out += "{\\footer\\pard\\plain\\qc\\fs18 ";
        if (number < 0) {
            out += escaped(footer);
        } else {
            out += escaped(footer.left(number)) + "\\chpgn " + escaped(footer.mid(number + 2));
        }
        out += "\\par}\n";
    }
    return out;
}

int RtfWriter::fontIndex(const QString &family)
{
    // Linear search; a family's position in m_fonts is its \fN number in the header.
    qsizetype index = m_fonts.indexOf(family);
    if (index < 0) {
        m_fonts.append(family);
        index = m_fonts.size() - 1;
    }
    return int(index);
}

int RtfWriter::colorIndex(const QColor &color)
{
    // Index 0 is the reader's own colour.
    qsizetype index = m_colors.indexOf(color);
    if (index < 0) {
        m_colors.append(color);
        index = m_colors.size() - 1;
    }
    return int(index) + 1;
}

void RtfWriter::writeFrame(const QTextFrame &frame)
{
    for (auto it = frame.begin(); !it.atEnd(); ++it) {
        // A table is written row by row; any other frame is written by walking its contents in
        // place.
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child))
                writeTable(*table);
            else
                writeFrame(*child);
        } else {
            writeBlock(it.currentBlock(), false, 0, "\\par");
        }
    }
}

QByteArray RtfWriter::characterControls(const QTextCharFormat &format)
{
    // Properties the fragment leaves unset are taken from the document's default font.
    const QFont font = format.font().resolve(m_document.document().defaultFont());
    // Sizes in half points; a size given in pixels is taken at the layout's 96 dots per inch.
    const qreal points = font.pixelSize() > 0 ? font.pixelSize() * 72 / ReportDocument::Dpi : font.pointSizeF();
    QByteArray controls = "\\f" + number(fontIndex(font.family())) + "\\fs" + number(qRound(points * 2));
    // Only weights from Bold upward count; DemiBold is written as regular.
    if (font.weight() >= QFont::Bold)
        controls += "\\b";
    if (font.italic())
        controls += "\\i";
    if (font.underline())
        controls += "\\ul";
    const QBrush foreground = format.foreground();
    // Black and unset colours are left to the reader's own colour, so ordinary text adds nothing
    // to the colour table.
    if (foreground.style() != Qt::NoBrush && foreground.color() != QColor(Qt::black))
        controls += "\\cf" + number(colorIndex(foreground.color()));
    return controls;
}

void RtfWriter::writeBlock(const QTextBlock &block, bool inTable, qreal extraIndent, const char *ending)
{
    const QTextBlockFormat format = block.blockFormat();
    // \pard\plain resets paragraph and character formatting, so nothing carries over from the
    // previous paragraph.
    m_body += "\\pard\\plain";
    if (inTable)
        m_body += "\\intbl";
    m_body += alignment(format.alignment());
    const int indent = twips(format.leftMargin() + extraIndent);
    // An indent of zero or less writes no \li.
    if (indent > 0)
        m_body += "\\li" + number(indent);
    m_body += ' ';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // Each fragment is its own group, so its character controls end with it.
        m_body += '{' + characterControls(fragment.charFormat()) + ' ' + escaped(fragment.text()) + '}';
    }
    m_body += ending;
    m_body += '\n';
}

// The x of every column border of a table, from the laid-out cells: the left of the first
// column, then between every two columns, then the right of the last.
std::vector<qreal> RtfWriter::columnEdges(const QTextTable &table) const
{
    const int columns = table.columns();
    const QAbstractTextDocumentLayout *layout = m_document.document().documentLayout();
    // The extreme values mark a column for which no cell has been measured yet.
    std::vector<qreal> left(columns, std::numeric_limits<qreal>::max());
    std::vector<qreal> right(columns, std::numeric_limits<qreal>::lowest());
    // The first rows are enough to find every column; rows indented on purpose move only their
    // left edge, so the smallest left of a column is its own.
    const int rows = std::min(table.rows(), 50);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            // Cells covered by a span, or spanning several columns, are skipped because their
            // rectangle does not belong to one column.
            if (cell.row() != row || cell.column() != column || cell.columnSpan() != 1)
                continue;
            // This measures the text of the cell's first paragraph, which lies inside the padding
            // and border; that is why `outside` is added at the two outer edges.
            const QRectF text = layout->blockBoundingRect(cell.firstCursorPosition().block());
            left[column] = std::min(left[column], text.left());
            right[column] = std::max(right[column], text.right());
        }
    }
    const QTextTableFormat format = table.format();
    const qreal outside = format.cellPadding() + format.border();
    std::vector<qreal> edges(columns + 1);
    const bool everyColumnFound = std::all_of(left.begin(), left.end(), [](qreal x) {
        return x != std::numeric_limits<qreal>::max();
    });
    // A column is found on its left side exactly when its right side is too, so checking `left` is
    // enough.
    if (!everyColumnFound) {
        // Only spanning cells in some column: equal columns across the table.
        const QRectF frame = layout->frameBoundingRect(const_cast<QTextTable *>(&table));
        for (int i = 0; i <= columns; ++i)
            edges[i] = frame.left() + frame.width() * i / columns;
        return edges;
    }
    // With column texts spanning 10–100 and 120–300, padding 4 and border 1, the edges are 5, 110
    // and 305.
    edges[0] = left[0] - outside;
    for (int i = 1; i < columns; ++i)
        edges[i] = (right[i - 1] + left[i]) / 2;
    edges[columns] = right[columns - 1] + outside;
    return edges;
}

void RtfWriter::writeTable(const QTextTable &table)
{
    const std::vector<qreal> edges = columnEdges(table);
    const QTextTableFormat format = table.format();
    const bool bordered = format.border() > 0;
    const int headerRows = format.headerRowCount();
    for (int row = 0; row < table.rows(); ++row) {
        // RTF defines every row on its own, so the row settings are repeated for each one.
        m_body += "\\trowd\\trgaph" + number(twips(format.cellPadding())) + "\\trleft" + number(twips(edges[0]));
        if (row < headerRows)
            m_body += "\\trhdr";
        std::vector<QTextTableCell> cells;
        // One definition per cell, not per grid column: a cell at column 1 spanning 2 moves
        // `column` to 3 and ends at edges[3].
        for (int column = 0; column < table.columns();) {
            const QTextTableCell cell = table.cellAt(row, column);
            // A cell that began in an earlier row continues a vertical merge; the first row of a
            // taller cell starts one.
            if (cell.row() != row)
                m_body += "\\clvmrg";
            else if (cell.rowSpan() > 1)
                m_body += "\\clvmgf";
            if (bordered)
                m_body += cellBorders();
            const QBrush background = cell.format().background();
            if (background.style() != Qt::NoBrush)
                m_body += "\\clcbpat" + number(colorIndex(background.color()));
            // Taking at least 1 ensures that the loop always advances.
            column += std::max(cell.columnSpan(), 1);
            // The clamp keeps a span that reaches past the last column at the table's right edge.
            m_body += "\\cellx" + number(twips(edges[std::min(column, table.columns())]));
            cells.push_back(cell);
        }
        m_body += '\n';
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].row() != row)
                m_body += "\\pard\\plain\\intbl\\cell\n";
            else
                writeCell(cells[i]);
        }
        m_body += "\\row\n";
    }
    // Ends the table, so the next paragraph does not take \intbl settings.
    m_body += "\\pard\n";
}

void RtfWriter::writeCell(const QTextTableCell &cell)
{
    // Indentation written as the cell's left padding (a tree row) moves its paragraphs.
    const QTextTableCellFormat format = cell.format().toTableCellFormat();
    // Only a left padding set on the cell itself counts as indentation; the table's usual padding
    // is already in \trgaph.
    const qreal indent = format.hasProperty(QTextFormat::TableCellLeftPadding) ? format.leftPadding() : 0;
    std::vector<QTextBlock> blocks;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *nested = it.currentFrame()) {
            // A table inside a cell is written as its paragraphs.
            for (QTextBlock block = nested->firstCursorPosition().block();
                 block.isValid() && block.position() < nested->lastPosition(); block = block.next())
                blocks.push_back(block);
        } else {
            blocks.push_back(it.currentBlock());
        }
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        writeBlock(blocks[i], true, indent, i + 1 == blocks.size() ? "\\cell" : "\\par");
    // An empty cell still needs its \cell, so that the number of cells matches the \cellx
    // definitions of the row.
    if (blocks.empty())
        m_body += "\\pard\\plain\\intbl\\cell\n";
}
