#pragma once

#include <QVariant>

// Numbers stand at the right of their cells, and so do the captions of their columns.
inline QVariant numberAlignment()
{
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
}

// The alignment of a column's caption: at the right above numbers, as the view chooses otherwise.
inline QVariant captionAlignment(bool numbers)
{
    return numbers ? numberAlignment() : QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
}
