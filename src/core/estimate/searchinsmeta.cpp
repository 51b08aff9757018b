#include "searchinsmeta.h"

#include "format/collation.h"
#include "format/formats.h"
#include "storage/database.h"

namespace {

// A line's text in a column, in the list's formats.
QString cellText(const ContentLine &line, int column)
{
    switch (column) {
    case SearchInSmetaModel::ColName:
        return line.name;
    case SearchInSmetaModel::ColEdIzm:
        return line.edIzm;
    case SearchInSmetaModel::ColKol:
        return line.kol ? Formats::Quantity(*line.kol) : QString();
    case SearchInSmetaModel::ColPrice:
        return line.priceK() ? Formats::Amount(*line.priceK()) : QString();
    case SearchInSmetaModel::ColKoef:
        return line.koefValue() ? Formats::Coefficient(*line.koefValue()) : QString();
    case SearchInSmetaModel::ColSumma:
        return Formats::Amount(line.summa());
    default:
        return QString();
    }
}

} // namespace

namespace SearchInSmeta {

QList<ContentLine> load(Database &db, int smetaId)
{
    QList<ContentLine> lines;
    QSqlQuery query = db.exec(QStringLiteral("select ") + ContentLine::columns()
                                  + QStringLiteral(" from BContent where (IdSmeta = ?) and (Tip <> 1) order by Id"),
                              {smetaId});
    while (query.next())
        lines.append(ContentLine::fromQuery(query));
    Collation::sortByName(lines, [](const ContentLine &line) { return line.name; });
    return lines;
}

} // namespace SearchInSmeta

SearchInSmetaModel::SearchInSmetaModel(QList<ContentLine> lines, QObject *parent)
    : QAbstractTableModel(parent), m_lines(std::move(lines))
{
}

int SearchInSmetaModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

int SearchInSmetaModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SearchInSmetaModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(lineAt(index.row()), index.column());
    if (role == Qt::TextAlignmentRole && index.column() >= ColKol)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant SearchInSmetaModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColName: return QStringLiteral("Название");
    case ColEdIzm: return QStringLiteral("Ед.изм");
    case ColKol: return QStringLiteral("Кол-во");
    case ColPrice: return QStringLiteral("Стоимость");
    case ColKoef: return QStringLiteral("Коэф");
    case ColSumma: return QStringLiteral("Итого");
    default: return {};
    }
}
