#pragma once

#include <QSortFilterProxyModel>

// The sections of a tree of sections and lines (an estimate's content, the catalog): the rows
// whose kind (LineKind::Role) is not a work or material, in their first column only, as plain
// text under the given heading.
class SectionFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    SectionFilter(const QString &heading, QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString m_heading;
};
