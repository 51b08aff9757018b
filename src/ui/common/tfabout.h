#pragma once

#include <QDialog>

// "О программе": the title, the build and the button "Закрыть".
class TfAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TfAbout(QWidget *parent = nullptr);

    // Shows the about window modally, centred on the screen.
    static void showModal(QWidget *parent);
};
