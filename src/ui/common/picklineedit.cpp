/*
 * Adds a list button at the trailing end of the line edit. A click on it and Ctrl+Enter both
 * become pickRequested, and every other key goes to the ordinary line edit.
 */
#include "picklineedit.h"

#include "icons.h"

#include <QAction>
#include <QKeyEvent>

PickLineEdit::PickLineEdit(QWidget *parent) : QLineEdit(parent)
{
    m_button = addAction(Icons::get(QStringLiteral("view-list-details"), QStyle::SP_FileDialogListView),
                         QLineEdit::TrailingPosition);
    m_button->setObjectName(QStringLiteral("btnList"));
    m_button->setToolTip(QStringLiteral("Выбрать из списка (Ctrl+Enter)"));
    // The button only raises the signal. The window that owns the box decides what list to open.
    connect(m_button, &QAction::triggered, this, &PickLineEdit::pickRequested);
}

void PickLineEdit::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers().testFlag(Qt::ControlModifier)) {
        // While the list button is disabled there is no list to pick from.
        if (m_button->isEnabled())
            emit pickRequested();
        // Ctrl+Enter is consumed even while the button is disabled, so the line edit never sees it
        // and nothing happens.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
