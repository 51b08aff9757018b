#pragma once

#include <QPoint>
#include <QSize>
#include <Qt>

class IniFile;
class QWidget;

// Dialogs are placed by a point (x, y): x = 0 centres the dialog on the main window, x = 1 on
// the screen, any other x puts the dialog's centre at (x, y).
namespace Placement {

// The frame of the program's small dialogs: a title and a close box, no minimise or maximise; their
// size is fixed once laid out.
inline constexpr Qt::WindowFlags FixedBorder = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                                               | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Also starts following which window has the focus, for activeOwner().
void setMainWindow(QWidget *window);
QWidget *mainWindow();
// The window the user works in now (the active one, else the topmost modal one, else the shown
// window that last had the focus, else the main window): the owner of a message that names no
// owner.
QWidget *activeOwner();

// The centre of a window, halves rounded to the nearest integer: the point a window passes to
// the dialogs it opens.
QPoint centreOf(const QWidget *window);
// The point a dialog opened from a dialog passes: its centre moved 30 right and 20 down.
QPoint besideCentreOf(const QWidget *window);

// Puts the dialog at the point, kept on the screen: a dialog larger than the screen shows its
// title bar and its top left.
void place(QWidget *dialog, int x, int y);
// Gives a window its first size, no larger than its screen: past the edge its buttons and totals
// could not be reached.
void resizeWithinScreen(QWidget *window, QSize wanted);

// A window's position and size kept in its section of the settings file.
bool restore(QWidget *window, const IniFile &ini, const char *section);
void store(const QWidget *window, IniFile &ini, const char *section);
inline void place(QWidget *dialog, QPoint centre) { place(dialog, centre.x(), centre.y()); }

} // namespace Placement
