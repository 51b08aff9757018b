#pragma once

#include <QMap>
#include <QString>

#include <map>
#include <variant>
#include <vector>

// A value of a report: text a template shows, already formatted, or a flag a template tests with
// a section ({{#Раздел}}...{{/Раздел}}).
using ReportValue = std::variant<QString, bool>;

// One row of a dataset: its fields by name, and rows that belong to it and that a template lists
// in a section of their own inside the row's section (the coefficients under an estimate line).
// Field names may be Russian and may hold spaces, but no "." (a template reads "a.b" as a path).
class ReportRow
{
public:
    // The field that setIndent() fills: the indentation of a tree row in pixels.
    static QString indentField() { return QStringLiteral("Отступ"); }
    // The field that setIndent() fills with the depth itself.
    static QString levelField() { return QStringLiteral("Уровень"); }

    void setText(const QString &field, const QString &text);
    void setFlag(const QString &field, bool on);
    // The place of a row of a tree printout at depth `level` (1 for the top): "Уровень" is the
    // depth, "Отступ" 16 pixels for every level below the first when the printout is a tree, else
    // 0. A template indents with style="padding-left: {{Отступ}}px".
    void setIndent(int level, bool isTree);
    void addNested(const QString &dataset, ReportRow row);

    const QMap<QString, ReportValue> &values() const { return m_values; }
    const std::map<QString, std::vector<ReportRow>> &nested() const { return m_nested; }

private:
    QMap<QString, ReportValue> m_values;
    std::map<QString, std::vector<ReportRow>> m_nested;
};
