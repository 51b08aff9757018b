#pragma once

#include "contentline.h"

#include <QString>

// The columns in which an estimate's lines are shown, in the editor and in the search window:
// "Название", "Ед.изм", "Кол-во", "Стоимость", "Коэф", "Итого".
namespace LineColumns {

enum Column { Name, EdIzm, Kol, PriceK, KoefValue, Summa, Count };

QString caption(int column);
// The line's value in the column, in the column's format.
QString text(const ContentLine &line, int column);
// Numbers stand at the right of their cells.
inline bool isNumber(int column) { return column >= Kol; }

} // namespace LineColumns
