#pragma once

#include "reportrow.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

// A named list of rows a template walks with a section: {{#Список}}<tr>...{{Название}}...</tr>{{/Список}}.
// Its fields are declared up front, so that a template naming them is accepted, and is checked
// against them, also when there are no rows to print; a row may leave a declared field unset, it
// then reads as empty text (or as a false flag when other rows set it as a flag).
class ReportDataset
{
public:
    ReportDataset() = default;
    explicit ReportDataset(const QStringList &fields) : m_fields(fields) {}

    // The fields of the rows nested under each row by that name (ReportRow::addNested).
    void declareNested(const QString &name, const QStringList &fields) { m_nestedFields.insert(name, fields); }
    void append(ReportRow row) { m_rows.push_back(std::move(row)); }

    const std::vector<ReportRow> &rows() const { return m_rows; }
    const QStringList &fields() const { return m_fields; }
    const QMap<QString, QStringList> &nestedFields() const { return m_nestedFields; }

private:
    QStringList m_fields;
    QMap<QString, QStringList> m_nestedFields;
    std::vector<ReportRow> m_rows;
};
