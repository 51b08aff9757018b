#include "placement.h"

#include "settings/inifile.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
QPointer<QWidget> theMainWindow;
const char *const PlacementKey = "Placement";

// The windows the user has worked in, the latest last. Just after a dialog closes no window is
// active until the window manager gives the focus back, and a message shown then belongs to the
// window the user was in, not to the main window.
QList<QPointer<QWidget>> theRecentWindows;

void rememberWindow(QWidget *, QWidget *now)
{
    if (!now)
        return;
    QWidget *window = now->window();
    theRecentWindows.removeIf([window](const QPointer<QWidget> &seen) { return !seen || seen == window; });
    theRecentWindows.append(window);
}

void trackFocusedWindows()
{
    static bool tracking = false;
    if (tracking || !qApp)
        return;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, &rememberWindow);
    tracking = true;
}

int halfRounded(int length)
{
    return static_cast<int>(std::lround(length / 2.0));
}
} // namespace

namespace Placement {

void setMainWindow(QWidget *window)
{
    theMainWindow = window;
    trackFocusedWindows();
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
    for (auto seen = theRecentWindows.crbegin(); seen != theRecentWindows.crend(); ++seen) {
        if (*seen && (*seen)->isVisible())
            return *seen;
    }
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
    QPoint topLeft(centre.x() - halfRounded(size.width()), centre.y() - halfRounded(size.height()));
    QScreen *screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - size.width())));
        topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - size.height())));
    }
    dialog->move(topLeft);
}

void resizeWithinScreen(QWidget *window, QSize wanted)
{
    // The margins leave room for the window's frame and title bar, which it does not yet have.
    if (const QScreen *screen = window->screen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() - QSize(40, 80));
    window->resize(wanted);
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
