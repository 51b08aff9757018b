#pragma once

#include <QTabWidget>

class QCheckBox;
class QPushButton;

// The settings of a window: pages of check boxes and buttons on tabs. It is built hidden with
// its window and lent to the "Настройка" host window while that is open; its check boxes hold
// the window's settings.
class SettingsPanel : public QTabWidget
{
    Q_OBJECT

public:
    explicit SettingsPanel(QWidget *window);

    QWidget *addPage(const char *name, const QString &title);
    QCheckBox *addCheckBox(QWidget *page, const char *name, const QString &caption);
    QPushButton *addButton(QWidget *page, const char *name, const QString &caption);
    // Puts the free space of every page below its boxes and gives the panel its size.
    void finish(int width, int height);
};
