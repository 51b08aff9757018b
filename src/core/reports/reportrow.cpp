/*
 * Fills one row's values and nested rows; setting a field again replaces its value, and names are
 * asserted to hold no ".".
 */
#include "reportrow.h"

#include <algorithm>

void ReportRow::setText(const QString &field, const QString &text)
{
    Q_ASSERT(!field.contains(u'.'));
    m_values.insert(field, text);
}

void ReportRow::setFlag(const QString &field, bool on)
{
    Q_ASSERT(!field.contains(u'.'));
    m_values.insert(field, on);
}

void ReportRow::setIndent(int level, bool isTree)
{
    // Levels below 1 count as the top: level 0 gives "1" and indent 0, and level 3 in a tree gives
    // "3" and 32.
    const int depth = std::max(level, 1);
    setText(levelField(), QString::number(depth));
    setText(indentField(), QString::number(isTree ? 16 * (depth - 1) : 0));
}

void ReportRow::addNested(const QString &dataset, ReportRow row)
{
    Q_ASSERT(!dataset.contains(u'.'));
    m_nested[dataset].push_back(std::move(row));
}
