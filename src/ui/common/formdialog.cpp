/*
 * The base of the program's fixed-size form dialogs. It maps F10, F1 and Enter to confirming, help
 * and moving between fields, builds the bottom button row and shows refusal messages. Subclasses
 * build their fields, call layOutFields() or the button helpers, mark the last field with
 * setLastField() and implement confirm(). The size is frozen in setVisible() the first time the
 * dialog is shown.
 */
#include "formdialog.h"

#include "help.h"
#include "messages.h"
#include "placement.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

FormDialog::FormDialog(QWidget *parent, int helpTopic)
    : QDialog(parent, Placement::FixedBorder), m_helpTopic(helpTopic)
{
}

void FormDialog::setVisible(bool visible)
{
    // Laid out once, the dialog keeps its size: it is not resizable, and the window manager
    // learns that before the window appears.
    if (visible && minimumSize() != maximumSize()) {
        // A size the caller already set (WA_Resized) is kept; otherwise the layout's preferred
        // size is used.
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
        setFixedSize(size());
    }
    QDialog::setVisible(visible);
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
        // Enter with Ctrl, Shift or Alt falls through to QDialog. Keypad Enter carries
        // KeypadModifier and is treated as a plain Enter.
        if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier)
            break;
        // Until setLastField() is called, Enter only moves the focus and never confirms.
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

QPushButton *FormDialog::button(const char *name, const QString &caption, const QString &hint)
{
    auto *result = new QPushButton(caption, this);
    result->setObjectName(QLatin1String(name));
    result->setToolTip(hint);
    // With autoDefault off, QDialog does not turn Enter into a press of the focused button.
    result->setAutoDefault(false);
    return result;
}

QPushButton *FormDialog::confirmButton(const char *name, const QString &caption, const QString &hint)
{
    QPushButton *result = button(name, caption, hint);
    connect(result, &QPushButton::clicked, this, &FormDialog::confirm);
    return result;
}

QPushButton *FormDialog::cancelButton(const char *name, const QString &hint)
{
    QPushButton *result = button(name, QStringLiteral("Отмена"), hint);
    connect(result, &QPushButton::clicked, this, &QDialog::reject);
    return result;
}

QHBoxLayout *FormDialog::buttonRow(const QList<QPushButton *> &left, const QList<QPushButton *> &right)
{
    auto *row = new QHBoxLayout;
    for (QPushButton *b : left)
        row->addWidget(b);
    row->addStretch();
    for (QPushButton *b : right)
        row->addWidget(b);
    return row;
}

void FormDialog::refuse(const QString &text, QWidget *field)
{
    const QPoint centre = Placement::centreOf(this);
    // Kind 1 is the one-button warning, so its result is ignored. The field then takes the focus,
    // ready to be corrected.
    ShowMess(1, centre.x(), centre.y(), text, QStringLiteral("Ошибка"));
    field->setFocus();
}

void FormDialog::layOutFields(QFormLayout *fields, const QString &cancelHint, int minimumWidth)
{
    QHBoxLayout *buttons =
        buttonRow({confirmButton("actAdd", QStringLiteral("Записать"), QStringLiteral("Сохранить изменения")),
                   cancelButton("actCancel", cancelHint)});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setMinimumWidth(minimumWidth);
}
