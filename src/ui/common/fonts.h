#pragma once

#include <QFont>

namespace Fonts {

// The bold Arial headings of the message windows, by their height in pixels.
inline QFont heading(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

} // namespace Fonts
