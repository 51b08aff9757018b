#include "reportdocument.h"

#include "reporterror.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// The band under the text where the footer goes.
constexpr qreal FooterBandMm = 8;
constexpr qreal FooterPixelSize = 12;   // 9 points

qreal pixelsOfMm(qreal mm)
{
    return mm / 25.4 * ReportDocument::Dpi;
}

QRectF inPixels(const QRectF &inches)
{
    return QRectF(inches.topLeft() * ReportDocument::Dpi, inches.size() * ReportDocument::Dpi);
}

// Positions closer than this are the same place.
constexpr qreal Epsilon = 0.5;
// What a page draws stops this much inside its share of the strip, so that a row or a line that
// only touches the cut is not written into the page's text a second time, out of sight.
constexpr qreal DrawInset = 1.5;

// A place in the strip where a page may end; when it lies between two rows of a table, the
// table's header rows, which the next page repeats.
struct Cut
{
    qreal y = 0;
    bool forced = false;  // a page break asked for here
    qreal headerTop = 0;
    qreal headerBottom = 0;
};

bool breaksBefore(const QTextFormat &format)
{
    return format.intProperty(QTextFormat::PageBreakPolicy) & QTextFormat::PageBreak_AlwaysBefore;
}

bool breaksAfter(const QTextFormat &format)
{
    return format.intProperty(QTextFormat::PageBreakPolicy) & QTextFormat::PageBreak_AlwaysAfter;
}

// The top of a table row, its cells' padding included; nothing when a cell of a row above spans
// into it, as the row cannot be cut from that cell.
std::optional<qreal> rowTop(const QAbstractTextDocumentLayout &layout, const QTextTable &table, int row)
{
    qreal top = std::numeric_limits<qreal>::max();
    for (int column = 0; column < table.columns(); ++column) {
        const QTextTableCell cell = table.cellAt(row, column);
        if (cell.row() != row)
            return std::nullopt;
        if (cell.column() != column)
            continue;
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        const qreal padding = format.hasProperty(QTextFormat::TableCellTopPadding) ? format.topPadding()
                                                                                   : table.format().cellPadding();
        top = std::min(top, layout.blockBoundingRect(cell.firstCursorPosition().block()).top() - padding);
    }
    return top;
}

// A table may end a page before it, between any two of its rows below the first one under its
// header (a header alone at the foot of a page says nothing), and after it.
void addTableCuts(const QAbstractTextDocumentLayout &layout, const QTextTable &table, const QRectF &box,
                  std::vector<Cut> &cuts)
{
    const int headerRows = std::clamp(table.format().headerRowCount(), 0, std::max(0, table.rows() - 1));
    const qreal headerTop = box.top();
    const qreal headerBottom = headerRows > 0 ? rowTop(layout, table, headerRows).value_or(headerTop) : headerTop;
    for (int row = headerRows + 1; row < table.rows(); ++row) {
        if (const std::optional<qreal> top = rowTop(layout, table, row))
            cuts.push_back({*top, false, headerTop, headerBottom});
    }
}

// Every place of the strip where a page may end, in order: between the blocks and frames of the
// text, between the lines of a paragraph and between the rows of a table.
std::vector<Cut> cutsOf(const QTextDocument &document)
{
    const QAbstractTextDocumentLayout &layout = *document.documentLayout();
    std::vector<Cut> cuts;
    for (QTextFrame::iterator it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            const QRectF box = layout.frameBoundingRect(frame);
            cuts.push_back({box.top(), breaksBefore(frame->frameFormat())});
            if (const auto *table = qobject_cast<const QTextTable *>(frame))
                addTableCuts(layout, *table, box, cuts);
            cuts.push_back({box.bottom(), breaksAfter(frame->frameFormat())});
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QRectF box = layout.blockBoundingRect(block);
        cuts.push_back({box.top(), breaksBefore(block.blockFormat())});
        const QTextLayout *lines = block.layout();
        for (int line = 1; line < lines->lineCount(); ++line)
            cuts.push_back({lines->position().y() + lines->lineAt(line).y()});
        cuts.push_back({box.bottom(), breaksAfter(block.blockFormat())});
    }
    std::stable_sort(cuts.begin(), cuts.end(), [](const Cut &a, const Cut &b) { return a.y < b.y; });
    return cuts;
}

} // namespace

QPageLayout ReportDocument::defaultPageLayout(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

ReportDocument::ReportDocument(const QString &html, const QPageLayout &pageLayout, const QString &footer)
    : m_metrics(std::make_unique<QImage>(1, 1, QImage::Format_RGB32)), m_document(std::make_unique<QTextDocument>()),
      m_pageLayout(pageLayout), m_footer(footer)
{
    const int dotsPerMeter = qRound(Dpi / 0.0254);
    m_metrics->setDotsPerMeterX(dotsPerMeter);
    m_metrics->setDotsPerMeterY(dotsPerMeter);
    m_document->documentLayout()->setPaintDevice(m_metrics.get());
    // The page margins are the only margins.
    m_document->setDocumentMargin(0);
    m_document->setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    // One strip as wide as the text; paginate() cuts it into pages. The width is set before the
    // text, so that a long report is laid out once, at its width, and not a second time.
    m_document->setTextWidth(textRect().width());
    m_document->setHtml(html);
    paginate();
}

ReportDocument::~ReportDocument() = default;

int ReportDocument::pageCount() const
{
    return static_cast<int>(m_pages.size());
}

// Each page ends at the last place a page may end that still fits below its top (and below the
// header rows it repeats), or at a page break asked for before that. A row taller than a page is
// cut where the page ends.
void ReportDocument::paginate()
{
    const std::vector<Cut> cuts = cutsOf(*m_document);
    const qreal height = textRect().height();
    const qreal end = m_document->documentLayout()->documentSize().height();
    m_pages.clear();
    Page page;
    size_t next = 0;
    for (;;) {
        if (page.headerBottom - page.headerTop >= height / 2)
            page.headerTop = page.headerBottom = 0;  // a header of half a page or more is not repeated
        const qreal limit = page.top + height - (page.headerBottom - page.headerTop);
        while (next < cuts.size() && cuts[next].y <= page.top + Epsilon)
            ++next;
        const Cut *chosen = nullptr;
        for (size_t i = next; i < cuts.size() && cuts[i].y <= limit + Epsilon; ++i) {
            if (cuts[i].y >= end - Epsilon)
                break;
            chosen = &cuts[i];
            if (chosen->forced)
                break;
        }
        if (end <= limit + Epsilon && !(chosen && chosen->forced)) {
            page.bottom = std::max(end, page.top);
            m_pages.push_back(page);
            return;
        }
        Page following;
        if (chosen) {
            page.bottom = chosen->y;
            following = {chosen->y, 0, chosen->headerTop, chosen->headerBottom};
        } else {
            page.bottom = limit;
            following = {limit, 0, page.headerTop, page.headerBottom};
        }
        m_pages.push_back(page);
        page = following;
    }
}

QSizeF ReportDocument::pageSize() const
{
    return inPixels(m_pageLayout.fullRect(QPageLayout::Inch)).size();
}

QRectF ReportDocument::textRect() const
{
    QRectF text = inPixels(m_pageLayout.paintRect(QPageLayout::Inch));
    if (!m_footer.isEmpty())
        text.setBottom(text.bottom() - pixelsOfMm(FooterBandMm));
    return text;
}

QRectF ReportDocument::footerRect() const
{
    QRectF band = inPixels(m_pageLayout.paintRect(QPageLayout::Inch));
    band.setTop(band.bottom() - pixelsOfMm(FooterBandMm));
    return band;
}

void ReportDocument::paintPage(QPainter &painter, int page) const
{
    if (page < 0 || page >= pageCount())
        return;
    const Page &share = m_pages[static_cast<size_t>(page)];
    qreal y = textRect().top();
    if (share.headerBottom > share.headerTop) {
        paintStrip(painter, share.headerTop, share.headerBottom, y);
        y += share.headerBottom - share.headerTop;
    }
    paintStrip(painter, share.top, share.bottom, y);
    paintFooter(painter, page);
}

// The strip from `from` to `to`, with its top at atY of the sheet, and nothing of the text
// around it.
void ReportDocument::paintStrip(QPainter &painter, qreal from, qreal to, qreal atY) const
{
    const QRectF text = textRect();
    painter.save();
    painter.translate(text.left(), atY - from);
    const QRectF view(0, from, text.width(), to - from);
    painter.setClipRect(view, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view.adjusted(0, DrawInset, 0, -DrawInset);
    context.palette.setColor(QPalette::Text, Qt::black);
    m_document->documentLayout()->draw(&painter, context);
    painter.restore();
}

void ReportDocument::paintFooter(QPainter &painter, int page) const
{
    if (m_footer.isEmpty())
        return;
    painter.save();
    QFont font = m_document->defaultFont();
    // In layout pixels, so that the painter's scale sizes it like the text.
    font.setPixelSize(FooterPixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(footerRect(), Qt::AlignHCenter | Qt::AlignBottom, m_footer.arg(page + 1));
    painter.restore();
}

void ReportDocument::print(QPagedPaintDevice &device, int first, int last) const
{
    first = std::max(first, 0);
    last = std::min(last, pageCount() - 1);
    // Whole sheets: the page's own margins are painted by paintPage. A printer that cannot print
    // to the edge refuses margins below its own; its origin then lies inside the sheet, and the
    // pages are moved back by as much.
    device.setPageSize(m_pageLayout.pageSize());
    device.setPageOrientation(m_pageLayout.orientation());
    device.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&device)) {
        throw ReportError(QStringLiteral("Не удалось начать печать отчета. Проверьте, что файл можно записать "
                                         "или что принтер доступен, и повторите."));
    }
    const QPointF origin = device.pageLayout().paintRect(QPageLayout::Inch).topLeft() * Dpi;
    for (int page = first; page <= last; ++page) {
        if (page > first && !device.newPage()) {
            throw ReportError(QStringLiteral("Печать отчета прервана на странице %1. Проверьте принтер или место "
                                             "на диске и повторите.")
                                  .arg(page + 1));
        }
        painter.save();
        painter.scale(device.logicalDpiX() / Dpi, device.logicalDpiY() / Dpi);
        painter.translate(-origin);
        paintPage(painter, page);
        painter.restore();
    }
    painter.end();
}
