#pragma once

#include <QIcon>
#include <QStyle>

// Icons from the installed freedesktop theme, with Qt's standard icons where the theme lacks one.
namespace Icons {
QIcon get(const QString &themeName, QStyle::StandardPixmap fallback = QStyle::SP_FileIcon);
}
