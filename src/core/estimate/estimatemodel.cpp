/*
 * Presents the estimate's lines held by ContentTree as a Qt item model. It takes its column count,
 * cell texts and captions from LineColumns, shows sections in bold and aligns number columns. It
 * hands out each line's Id and tip through IdRole and TipRole.
 */
#include "estimatemodel.h"

#include "model/alignment.h"

#include <QFont>

EstimateModel::EstimateModel(QObject *parent) : ContentTree(parent)
{
}

void EstimateModel::shiftOrdersAfter(int order, int by)
{
    // Repeats in the model the order shift that paste and move make in the database.
    reviseSilently([order, by](ContentLine &line) {
        if (line.idOrder > order)
            line.idOrder += by;
    });
}

int EstimateModel::columnCount(const QModelIndex &) const
{
    return LineColumns::Count;
}

QVariant EstimateModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has no line to show.
    if (!index.isValid())
        return {};
    const ContentLine &line = itemAt(index);
    switch (role) {
    case Qt::DisplayRole:
        return LineColumns::text(line, index.column());
    case Qt::FontRole:
        if (LineKind::isSection(line.tip)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (LineColumns::isNumber(index.column()))
            return numberAlignment();
        return {};
    case IdRole:
        return line.id;
    case TipRole:
        return line.tip;
    default:
        return {};
    }
}

QVariant EstimateModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers get no data.
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return captionAlignment(LineColumns::isNumber(section));
    return role == Qt::DisplayRole ? QVariant(LineColumns::caption(section)) : QVariant();
}
