/*
 * A proxy that shows a content tree without its Work lines and with only its first column. The
 * column is headed by the given text, and the source's fonts are dropped.
 */
#include "sectionfilter.h"

#include "estimate/contentline.h"

SectionFilter::SectionFilter(const QString &heading, QObject *parent)
    : QSortFilterProxyModel(parent), m_heading(heading)
{
}

bool SectionFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Any other kind passes. The test runs at every level of the tree, so sections nested inside
    // sections stay.
    return sourceModel()->index(sourceRow, 0, sourceParent).data(LineKind::Role).toInt() != LineKind::Work;
}

bool SectionFilter::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    return sourceColumn == 0;
}

QVariant SectionFilter::data(const QModelIndex &index, int role) const
{
    // Returning an empty variant lets the view use its default font for every row.
    if (role == Qt::FontRole)
        return {};
    return QSortFilterProxyModel::data(index, role);
}

QVariant SectionFilter::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_heading;
    return QSortFilterProxyModel::headerData(section, orientation, role);
}
