#pragma once

#include <QLineEdit>

// A text box with a list button at its right; the button and Ctrl+Enter ask for a pick list.
class PickLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit PickLineEdit(QWidget *parent = nullptr);

    QAction *listButton() const { return m_button; }

signals:
    void pickRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAction *m_button;
};
