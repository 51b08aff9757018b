#pragma once

#include <QSplitter>

// A splitter whose first pane can be closed and opened again by a click on the handle. While the
// pane is closed the handle shows a hint.
class CollapsibleSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit CollapsibleSplitter(QWidget *parent = nullptr);

    bool isOpen() const;
    void setOpen(bool open);
    void toggle() { setOpen(!isOpen()); }
    // The width of the first pane when it opens.
    void setOpenWidth(int width) { m_openWidth = width; }
    int openWidth() const;
    // "Показать древо разделов" while closed, nothing while open.
    void setClosedHint(const QString &hint);

signals:
    void openChanged(bool open);

protected:
    QSplitterHandle *createHandle() override;

private:
    void updateHint();

    int m_openWidth = 200;
    bool m_wasOpen = true;
    bool m_placed = false;  // setOpen() has run once
    QString m_closedHint;
};
