#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// Which columns of a price list give a catalog item its name, its unit and its price. Columns are
// counted from 1; 0 stands for none. A column serves one target at most: a second target asking
// for it is refused until the first lets it go.
class ImportMapping
{
public:
    enum Target { Name, Unit, Price };
    static constexpr int TargetCount = 3;

    int column(Target target) const { return m_columns[target]; }
    bool isMapped(Target target) const { return m_columns[target] > 0; }
    // The target that takes the column, if any.
    std::optional<Target> targetOf(int column) const;

    // Maps the target to the column, or to nothing for 0, freeing the column it had. Refused
    // (false, nothing changes) when another target takes the column.
    bool choose(Target target, int column);
    void clear() { m_columns = {}; }
    // After the sheet was read again: a mapping keeps its column when the sheet still has it.
    void keepWithin(int columnCount);

    // The colour of a column mapped to the target in the preview of the sheet.
    static QColor colour(Target target);
    // The target as the wizard names it beside its choice: "Название", "Ед.измерения", "Стоимость".
    static QString caption(Target target);

private:
    std::array<int, TargetCount> m_columns{};
};
