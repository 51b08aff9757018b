#pragma once

#include "reportdataset.h"
#include "reportrow.h"

#include <QMap>
#include <QString>

// What a report template reads: report variables (text already formatted, or flags) at the top
// level, and named datasets. Variables and datasets share one set of names: setting one removes
// the other of the same name.
class ReportData
{
public:
    void setText(const QString &name, const QString &text);
    void setFlag(const QString &name, bool on);
    void setDataset(const QString &name, ReportDataset dataset);

    const QMap<QString, ReportValue> &variables() const { return m_variables; }
    const QMap<QString, ReportDataset> &datasets() const { return m_datasets; }

private:
    QMap<QString, ReportValue> m_variables;
    QMap<QString, ReportDataset> m_datasets;
};
