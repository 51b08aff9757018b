#pragma once

#include <Qt>

// What the values of a list's column are, so that an export writes them as the list shows them:
// numbers and dates as such, in the list's format, not as text.
enum class CellKind {
    Text,
    Integer,  // "#0"
    Amount,   // "#0.00"
    Date,     // "dd.mm.yy"
    Percent   // "#0%": the list shows the number of percent itself with a percent sign after it
};

// The roles an export reads besides the shown text: a cell's raw value (a date, a number; none
// where the cell shows something that is not its value) and, from the horizontal header, a
// column's CellKind as an int.
namespace ExportRoles {
inline constexpr int Value = Qt::UserRole + 100;
inline constexpr int Kind = Qt::UserRole + 101;
} // namespace ExportRoles
