#pragma once

#include <QDialog>

class QLabel;

// The non-modal message window of long operations: a heading, a text and one progress line.
// Use TfSplash::open() at the start of the work, progress() during it and close() at its end;
// the next use creates the window anew.
class TfSplash : public QDialog
{
    Q_OBJECT

public:
    static TfSplash *open(const QString &heading, const QString &text);
    static TfSplash *current();
    static void progress(const QString &line);
    static void closeCurrent();

    QString heading() const;
    QString text() const;
    QString progressLine() const;

private:
    TfSplash();
    void repaintNow();

    QLabel *m_heading;
    QLabel *m_text;
    QLabel *m_extra;
};

// While it lives the busy cursor shows; it is restored also when the work fails.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
