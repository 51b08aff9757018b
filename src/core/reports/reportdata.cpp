/*
 * Each setter asserts the name has no dot, drops that name from the other map, then inserts it,
 * replacing any earlier value of the same kind.
 */
#include "reportdata.h"

void ReportData::setText(const QString &name, const QString &text)
{
    Q_ASSERT(!name.contains(u'.'));
    m_datasets.remove(name);
    m_variables.insert(name, text);
}

void ReportData::setFlag(const QString &name, bool on)
{
    Q_ASSERT(!name.contains(u'.'));
    m_datasets.remove(name);
    m_variables.insert(name, on);
}

void ReportData::setDataset(const QString &name, ReportDataset dataset)
{
    Q_ASSERT(!name.contains(u'.'));
    m_variables.remove(name);
    m_datasets.insert(name, std::move(dataset));
}
