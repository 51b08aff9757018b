#pragma once

#include "messages.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The message dialog: a heading, a text and one or two buttons, with keys of its own that act
// before the buttons see them.
class TfMessage : public QDialog
{
    Q_OBJECT

public:
    explicit TfMessage(const Message &message, QWidget *parent = nullptr);

    bool hasYesButton() const;
    // "Да" when it is the default, else "Отмена" or "ОК".
    QPushButton *defaultButton() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool handleKey(int key);
    void setYesDefault(bool yesDefault);

    Message m_message;
    QLabel *m_heading;
    QLabel *m_text;
    QPushButton *m_yes;
    QPushButton *m_cancel;
    bool m_yesDefault = false;
};
