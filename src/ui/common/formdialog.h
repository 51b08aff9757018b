#pragma once

#include <QDialog>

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
    // Enter in this field confirms instead of moving on.
    void setLastField(QWidget *field) { m_lastField = field; }
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_helpTopic;
    QWidget *m_lastField = nullptr;
};
