/*
 * Hosts a caller's panel in a white fixed-border dialog. takePanel records the panel's parent and
 * size, moves it into the host's layout and starts filtering keys for the whole application. The
 * finished signal runs returnPanel, which stops the filtering and gives the panel back, hidden, to
 * its former parent at its former size. handleKey serves both the application-wide filter and the
 * host's own key presses.
 */
#include "tftempdialog.h"

#include "placement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

// Off except while a caller sets it around execWith, and it applies to every host.
bool TfTempDialog::EnterCloses = false;

TfTempDialog::TfTempDialog(QWidget *parent)
    : QDialog(parent, Placement::FixedBorder)
{
    setObjectName(QStringLiteral("TfTempDialog"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(this, &QDialog::finished, this, &TfTempDialog::returnPanel);
}

void TfTempDialog::takePanel(QWidget *panel, const QString &caption, QPoint centre, int extraHeight)
{
    m_panel = panel;
    m_panelParent = panel->parentWidget();
    m_panelSize = panel->size();
    setWindowTitle(caption);
    layout()->addWidget(panel);
    panel->show();
    // Sized from the panel as taken, before the host's layout changed it: the panel's width, and
    // its height plus extraHeight.
    setFixedSize(m_panelSize.width(), m_panelSize.height() + extraHeight);
    Placement::place(this, centre);
    // Application-wide, because keys go to whatever control has focus inside the panel;
    // eventFilter keeps only the keys meant for this host.
    qApp->installEventFilter(this);
}

void TfTempDialog::returnPanel()
{
    qApp->removeEventFilter(this);
    // A second finished, or one with no panel taken, only removes the filter.
    if (!m_panel)
        return;
    layout()->removeWidget(m_panel);
    m_panel->hide();
    m_panel->setParent(m_panelParent);
    m_panel->resize(m_panelSize);
    m_panel = nullptr;
}

int TfTempDialog::execWith(QWidget *panel, const QString &caption, QPoint centre, int extraHeight)
{
    takePanel(panel, caption, centre, extraHeight);
    return exec();
}

void TfTempDialog::showWith(QWidget *panel, const QString &caption, QPoint centre, int extraHeight)
{
    takePanel(panel, caption, centre, extraHeight);
    setModal(true);
    show();
}

bool TfTempDialog::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (EnterCloses)
            reject();
        else
            focusNextChild();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return false;
    }
}

bool TfTempDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys meant for this host or the controls inside it.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && (watched == this || isAncestorOf(static_cast<QWidget *>(watched)))
        && handleKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfTempDialog::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event->key()))
        QDialog::keyPressEvent(event);
}
