#pragma once

#include <QDialog>
#include <QList>

class QFormLayout;
class QHBoxLayout;
class QPushButton;

// The keys shared by the program's dialogs: F10 confirms, Esc cancels, Enter moves to the next
// field and in the last field confirms, F1 opens the dialog's help topic.
class FormDialog : public QDialog
{
    Q_OBJECT

public:
    FormDialog(QWidget *parent, int helpTopic);

    // Validates and, when the values are good, writes and closes: F10 and the save button.
    virtual void confirm() = 0;

protected:
    // The buttons of the bottom row. Enter never presses them by itself: the keys above decide.
    QPushButton *confirmButton(const char *name, const QString &caption, const QString &hint);
    QPushButton *cancelButton(const char *name, const QString &hint);
    QPushButton *button(const char *name, const QString &caption, const QString &hint);
    // The bottom row: buttons at the left, and at the right after a stretch.
    static QHBoxLayout *buttonRow(const QList<QPushButton *> &left, const QList<QPushButton *> &right = {});
    // The whole dialog of a name and a few values: the fields, and below them "Записать" and
    // "Отмена" (actAdd, actCancel) with the hint of the cancel button.
    void layOutFields(QFormLayout *fields, const QString &cancelHint, int minimumWidth);

    // A value that cannot be saved: the message (kind 1, "Ошибка", centred on the dialog), then the
    // field to put right gets the focus.
    void refuse(const QString &text, QWidget *field);

    // Enter in this field confirms instead of moving on.
    void setLastField(QWidget *field) { m_lastField = field; }
    void keyPressEvent(QKeyEvent *event) override;

public:
    void setVisible(bool visible) override;

private:
    int m_helpTopic;
    QWidget *m_lastField = nullptr;
};
