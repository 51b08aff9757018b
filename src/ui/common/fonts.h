#pragma once

#include <QFont>

class QWidget;

namespace Fonts {

// The bold Arial headings of the message windows, by their height in pixels.
inline QFont heading(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

// Puts a font kept in the settings file (QFont::toString) on a widget; an empty or unreadable
// text leaves the widget's font as it is.
void restore(QWidget *widget, const QString &stored);

// "Шрифт": asks for a font for the widget, starting from its own. True when one was chosen.
bool choose(QWidget *widget, QWidget *dialogParent);

} // namespace Fonts
