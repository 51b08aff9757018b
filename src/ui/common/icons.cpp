/*
 * Looks up an icon by its freedesktop name and falls back to a Qt style icon. When no theme is
 * set, or only hicolor, breeze is selected first, which changes the theme for the whole
 * application.
 */
#include "icons.h"

#include <QApplication>

namespace Icons {

QIcon get(const QString &themeName, QStyle::StandardPixmap fallback)
{
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor")
        QIcon::setThemeName(QStringLiteral("breeze"));
    const QIcon icon = QIcon::fromTheme(themeName);
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

} // namespace Icons
