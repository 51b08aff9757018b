#pragma once

#include <QPoint>

class QWidget;

// Dialogs are placed by a point (x, y): x = 0 centres the dialog on the main window, x = 1 on
// the screen, any other x puts the dialog's centre at (x, y).
namespace Placement {

void setMainWindow(QWidget *window);
QWidget *mainWindow();

// The centre of a window, halves rounded to the nearest integer: the point a window passes to
// the dialogs it opens.
QPoint centreOf(const QWidget *window);
// The point a dialog opened from a dialog passes: its centre moved 30 right and 20 down.
QPoint besideCentreOf(const QWidget *window);

void place(QWidget *dialog, int x, int y);
inline void place(QWidget *dialog, QPoint centre) { place(dialog, centre.x(), centre.y()); }

} // namespace Placement
