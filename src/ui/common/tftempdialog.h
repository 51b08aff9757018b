#pragma once

#include <QDialog>

// The settings host: an empty white modal window into which a caller moves a panel of its own.
// Keys typed anywhere in it are seen by the host first: Esc closes; Enter moves the focus to
// the next control, or closes the host while EnterCloses is on.
class TfTempDialog : public QDialog
{
    Q_OBJECT

public:
    static bool EnterCloses;

    explicit TfTempDialog(QWidget *parent = nullptr);

    // Shows the panel in the host, modally, with the caption, at the point (see Placement), the
    // host as large as the panel plus extraHeight. The panel returns to its former parent,
    // hidden and with its former size, when the host closes.
    int execWith(QWidget *panel, const QString &caption, QPoint centre, int extraHeight = 0);
    // The same without waiting, for tests: the panel returns when the host closes.
    void showWith(QWidget *panel, const QString &caption, QPoint centre, int extraHeight = 0);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handleKey(int key);
    void takePanel(QWidget *panel, const QString &caption, QPoint centre, int extraHeight);
    void returnPanel();

    QWidget *m_panel = nullptr;
    QWidget *m_panelParent = nullptr;
    QSize m_panelSize;
};
