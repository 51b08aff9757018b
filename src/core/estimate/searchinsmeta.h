#pragma once

#include "contentline.h"
#include "linecolumns.h"

#include <QAbstractTableModel>
#include <QList>

class Database;

namespace SearchInSmeta {
// The lines of an estimate but its root, in the order of their names as a Russian reader expects.
QList<ContentLine> load(Database &db, int smetaId);
} // namespace SearchInSmeta

// The lines offered by "Поиск в смете", flat, in the window's columns. Read-only.
class SearchInSmetaModel : public QAbstractTableModel
{
    Q_OBJECT

public:

    explicit SearchInSmetaModel(QList<ContentLine> lines, QObject *parent = nullptr);

    const ContentLine &lineAt(int row) const { return m_lines.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ContentLine> m_lines;
};
