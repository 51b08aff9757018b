#pragma once

#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QImage;
class QPagedPaintDevice;
class QPainter;
class QTextDocument;

// The pages of a report: its HTML laid out on sheets of paper. Preview, printing and every
// export take their pages from here, so what is previewed is what is printed.
//
// The layout works in pixels of 1/96 inch on every workstation, whatever its screen, so a report
// breaks into the same pages everywhere, and widths and indentation in a template's HTML mean
// the same on paper. The text is laid out as one strip and cut into pages here, between the rows
// of a table and between the lines of a paragraph: a row is never split across two pages, unless
// it is taller than a page. A <thead> row repeats at the top of every page a table runs over, and
// a block or table that asks for a page break before it (page-break-before: always) gets it. The
// page footer ("Страница 2") is painted in a band of its own below the text, not in the HTML.
class ReportDocument
{
public:
    static constexpr qreal Dpi = 96;

    // A4 with margins of 15 mm.
    static QPageLayout defaultPageLayout(QPageLayout::Orientation orientation = QPageLayout::Portrait);

    // The page footer of most printouts.
    static QString defaultFooter() { return QStringLiteral("Страница %1"); }

    // footer: the page footer, "%1" standing for the page number from 1; empty for none.
    explicit ReportDocument(const QString &html, const QPageLayout &pageLayout = defaultPageLayout(),
                            const QString &footer = defaultFooter());
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    int pageCount() const;
    const QPageLayout &pageLayout() const { return m_pageLayout; }
    // The footer with "%1" for the page number; empty for none.
    const QString &footer() const { return m_footer; }
    // A whole sheet, margins included, in layout pixels.
    QSizeF pageSize() const;
    // The laid-out text, for the exports that read the report's paragraphs and tables.
    const QTextDocument &document() const { return *m_document; }

    // Paints one page (from 0) as a whole sheet: in layout pixels, the origin at the sheet's top
    // left corner (scale the painter for the device). Only the page's share of the text is drawn,
    // clipped to the text area so that a table's borders stay out of the margins, then the footer.
    // No background is drawn: fill it first on an image.
    void paintPage(QPainter &painter, int page) const;

    // Every page on a PDF writer or a printer, one sheet each. Throws ReportError when the device
    // cannot be painted on (a file that cannot be created, a printer that refuses).
    void print(QPagedPaintDevice &device) const { print(device, 0, pageCount() - 1); }
    // The pages from `first` to `last` (from 0), as above.
    void print(QPagedPaintDevice &device, int first, int last) const;

private:
    // A page: its share of the strip, and the header rows of the table it continues, if any.
    struct Page
    {
        qreal top = 0;
        qreal bottom = 0;
        qreal headerTop = 0;
        qreal headerBottom = 0;
    };

    QRectF textRect() const;
    QRectF footerRect() const;
    void paginate();
    void paintStrip(QPainter &painter, qreal from, qreal to, qreal atY) const;
    void paintFooter(QPainter &painter, int page) const;

    // Font metrics at 96 dots per inch, whatever the screen; declared first, as the layout uses it.
    std::unique_ptr<QImage> m_metrics;
    std::unique_ptr<QTextDocument> m_document;
    QPageLayout m_pageLayout;
    QString m_footer;
    std::vector<Page> m_pages;
};
