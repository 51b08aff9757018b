#include "formdialog.h"

#include "help.h"

#include <QKeyEvent>

FormDialog::FormDialog(QWidget *parent, int helpTopic)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_helpTopic(helpTopic)
{
}

void FormDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F10:
        confirm();
        return;
    case Qt::Key_F1:
        Help::showTopic(m_helpTopic);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier)
            break;
        if (m_lastField && focusWidget() == m_lastField)
            confirm();
        else
            focusNextChild();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}
