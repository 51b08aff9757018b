/*
 * Keeps at most one non-modal progress window through the guarded pointer theSplash. open creates
 * the window if needed and refills it, progress rewrites its bottom line, and closeCurrent
 * destroys it. The pointer turns null once the window is deleted, whether by closeCurrent or by
 * closing it, so the next open builds a new one. BusyCursor sets the wait cursor for the length of
 * a scope.
 */
#include "tfsplash.h"

#include "fonts.h"
#include "placement.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QStyle>

namespace {
QPointer<TfSplash> theSplash;
}

TfSplash::TfSplash() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TfSplash"));
    // Closing the window deletes it, which empties theSplash.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Сообщение"));
    setFixedSize(342, 138);

    auto *picture = new QLabel(this);
    picture->setGeometry(16, 20, 48, 48);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));

    m_heading = new QLabel(QStringLiteral("Сообщение"), this);
    m_heading->setObjectName(QStringLiteral("lblCaption"));
    m_heading->setFont(Fonts::heading(17));
    m_heading->setGeometry(80, 16, 249, 22);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lblText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setGeometry(80, 42, 249, 73);

    m_extra = new QLabel(this);
    m_extra->setObjectName(QStringLiteral("lblDop"));
    m_extra->setTextFormat(Qt::PlainText);
    m_extra->setGeometry(80, 114, 249, 18);
}

TfSplash *TfSplash::open(const QString &heading, const QString &text)
{
    if (!theSplash)
        theSplash = new TfSplash;
    theSplash->m_heading->setText(heading);
    theSplash->m_text->setText(text);
    // A reused window must not show the progress line of the previous work.
    theSplash->m_extra->clear();
    Placement::place(theSplash, 1, 0);
    theSplash->show();
    theSplash->repaintNow();
    return theSplash;
}

TfSplash *TfSplash::current()
{
    return theSplash;
}

void TfSplash::progress(const QString &line)
{
    // With no window open, a progress line is dropped.
    if (!theSplash)
        return;
    theSplash->m_extra->setText(line);
    theSplash->repaintNow();
}

void TfSplash::closeCurrent()
{
    if (theSplash) {
        theSplash->close();
        delete theSplash;
    }
}

QString TfSplash::heading() const
{
    return m_heading->text();
}

QString TfSplash::text() const
{
    return m_text->text();
}

QString TfSplash::progressLine() const
{
    return m_extra->text();
}

void TfSplash::repaintNow()
{
    repaint();
    // Paints now and handles pending events except user input. The window then shows during
    // blocking work, while clicks and keys wait.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}
