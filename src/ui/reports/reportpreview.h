#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>

class ReportDocument;

// The pages of a report on screen, one under another (side by side when they are small enough,
// two in "Две страницы") on a grey desk, each a white sheet with a shadow, at a zoom the user picks or one that fits the
// window. The current page is the one navigation started from or, once the user scrolls, the
// one at the top of the view. Without pages it shows a message in their place: why there is no
// report.
class ReportPreview : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // How the zoom follows the window: not at all (a percentage), a page's width filling the
    // view, a whole page in the view, two whole pages side by side.
    enum class Fit { None, PageWidth, WholePage, TwoPages };

    explicit ReportPreview(QWidget *parent = nullptr);

    // The pages to show; nullptr shows the message instead. The document must live as long as
    // it is shown. The current page is kept where the new document has it.
    void setDocument(const ReportDocument *document);
    const ReportDocument *document() const { return m_document; }
    void setMessage(const QString &message);
    const QString &message() const { return m_message; }

    void setFit(Fit fit);
    Fit fit() const { return m_fit; }
    // A fixed zoom: 100 shows a page at its size on paper.
    void setZoomPercent(int percent);
    // The zoom in use, 1 for 100 %: the chosen one, or the one that fits the view.
    qreal zoom() const;

    int pageCount() const;
    // From 0; 0 without pages.
    int currentPage() const { return m_currentPage; }
    // Makes the page current and scrolls it to the top of the view; a page beyond either end is
    // taken as the first or the last.
    void goToPage(int page);

    // Where a page lies in the view now, in the viewport's coordinates.
    QRect pageRect(int page) const;

signals:
    void currentPageChanged(int page);
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int columns() const;
    int rows() const;
    // Screen pixels for one pixel of the report's layout.
    qreal pixelScale() const;
    QSize scaledPageSize() const;
    QSize contentSize() const;
    // A page's top left corner in the whole content, before scrolling.
    QPoint contentPosition(int page) const;
    int horizontalOffset() const;

    void layoutChanged();
    void updateScrollBars();
    void setCurrentPage(int page);
    void followScrolling();
    void paintPage(QPainter &painter, int page, const QRect &sheet);
    // The page drawn at the size of the sheet on screen; drawn once for each zoom, as laying out
    // the text of many small pages again at every step of scrolling would make it jerk.
    QImage pageImage(int page, const QSize &size);
    void paintMessage(QPainter &painter) const;

    const ReportDocument *m_document = nullptr;
    QString m_message;
    Fit m_fit = Fit::PageWidth;
    qreal m_zoom = 1;
    int m_currentPage = 0;
    bool m_scrollingToPage = false;
    QCache<int, QImage> m_pageImages;
};
