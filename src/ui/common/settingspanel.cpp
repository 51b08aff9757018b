/*
 * Builds a tabbed settings panel one page at a time. addPage gives each page a vertical layout,
 * and addCheckBox and addButton append to it. finish, called once every widget is in, pushes the
 * free space to the bottom and sizes the panel.
 */
#include "settingspanel.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

SettingsPanel::SettingsPanel(QWidget *window) : QTabWidget(window)
{
    setObjectName(QStringLiteral("pSettings"));
    hide();
}

QWidget *SettingsPanel::addPage(const char *name, const QString &title)
{
    auto *page = new QWidget(this);
    page->setObjectName(QLatin1String(name));
    new QVBoxLayout(page);
    addTab(page, title);
    return page;
}

QCheckBox *SettingsPanel::addCheckBox(QWidget *page, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, page);
    box->setObjectName(QLatin1String(name));
    page->layout()->addWidget(box);
    return box;
}

QPushButton *SettingsPanel::addButton(QWidget *page, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, page);
    button->setObjectName(QLatin1String(name));
    // Not an auto-default button, so it never becomes the default button of the dialog that hosts
    // the panel.
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    page->layout()->addWidget(button);
    return button;
}

void SettingsPanel::finish(int width, int height)
{
    // The cast holds only for pages made by addPage. The stretch lands after whatever was added,
    // so finish must come after the last box.
    for (int i = 0; i < count(); ++i)
        static_cast<QVBoxLayout *>(widget(i)->layout())->addStretch();
    resize(width, height);
}
