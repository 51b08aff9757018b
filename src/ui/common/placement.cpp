#include "placement.h"

#include "settings/inifile.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {
QPointer<QWidget> theMainWindow;
const char *const PlacementKey = "Placement";

int halfRounded(int length)
{
    return static_cast<int>(std::lround(length / 2.0));
}
} // namespace

namespace Placement {

void setMainWindow(QWidget *window)
{
    theMainWindow = window;
}

QWidget *mainWindow()
{
    return theMainWindow;
}

QWidget *activeOwner()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return theMainWindow;
}

QPoint centreOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    return {frame.left() + halfRounded(frame.width()), frame.top() + halfRounded(frame.height())};
}

QPoint besideCentreOf(const QWidget *window)
{
    return centreOf(window) + QPoint(30, 20);
}

void place(QWidget *dialog, int x, int y)
{
    if (!dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    QPoint centre(x, y);
    if (x == 0 && theMainWindow) {
        centre = centreOf(theMainWindow);
    } else if (x == 0 || x == 1) {
        QScreen *screen = QGuiApplication::primaryScreen();
        centre = screen ? screen->availableGeometry().center() : QPoint(0, 0);
    }
    const QSize size = dialog->frameGeometry().size();
    dialog->move(centre.x() - halfRounded(size.width()), centre.y() - halfRounded(size.height()));
}

bool restore(QWidget *window, const IniFile &ini, const char *section)
{
    const QByteArray geometry = ini.readBytes(section, PlacementKey);
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void store(const QWidget *window, IniFile &ini, const char *section)
{
    ini.writeBytes(section, PlacementKey, window->saveGeometry());
}

} // namespace Placement
