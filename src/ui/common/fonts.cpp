/*
 * Puts fonts on widgets, either read back from a QFont::toString text or chosen by the user in the
 * standard font dialog.
 */
#include "fonts.h"

#include <QFontDialog>
#include <QWidget>

namespace Fonts {

void restore(QWidget *widget, const QString &stored)
{
    QFont font;
    // fromString returns false on text it cannot parse, and the widget's font is then left
    // unchanged.
    if (!stored.isEmpty() && font.fromString(stored))
        widget->setFont(font);
}

bool choose(QWidget *widget, QWidget *dialogParent)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, widget->font(), dialogParent, QStringLiteral("Шрифт"));
    if (ok)
        widget->setFont(chosen);
    return ok;
}

} // namespace Fonts
