#include "reportdocument.h"

#include "reporterror.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>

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
    m_document->setHtml(html);
    m_document->setPageSize(textRect().size());
}

ReportDocument::~ReportDocument() = default;

int ReportDocument::pageCount() const
{
    return m_document->pageCount();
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
    const QRectF text = textRect();
    painter.save();
    // The document is one long strip cut into pages of the text's height: move the page's share
    // of it into the text area and draw only that.
    painter.translate(text.left(), text.top() - page * text.height());
    const QRectF view(0, page * text.height(), text.width(), text.height());
    painter.setClipRect(view, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    context.palette.setColor(QPalette::Text, Qt::black);
    m_document->documentLayout()->draw(&painter, context);
    painter.restore();
    paintFooter(painter, page);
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
