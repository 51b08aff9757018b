/*
 * Builds the ReportShape tree from ReportData. Top-level variables and every dataset form the
 * first level. Each dataset's shape is built recursively from all of its rows together with its
 * declared fields and declared nested datasets. Because of this, a name set in any row is known
 * for every row at that level.
 */
#include "reportshape.h"

#include <QStringList>

#include <vector>

namespace {

// The kind does not depend on row order: rows {A: true} then {A: "x"} give Text, and once Text a
// later bool cannot turn it back into Flag.
void addValueNames(ReportShape &shape, const QMap<QString, ReportValue> &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const bool flag = std::holds_alternative<bool>(it.value());
        const ReportShape::Kind kind = flag ? ReportShape::Kind::Flag : ReportShape::Kind::Text;
        const auto known = shape.names.constFind(it.key());
        // A field that is a flag in one row and text in another reads as text.
        shape.names.insert(it.key(), known != shape.names.cend() && *known != kind ? ReportShape::Kind::Text : kind);
    }
}

// `rows` are the rows of one dataset gathered from every parent row. Below the first nested level
// no declared nested fields are passed ({}), so deeper datasets are known only from rows that have
// them.
std::shared_ptr<const ReportShape> shapeOf(const std::vector<const ReportRow *> &rows, const QStringList &fields,
                                            const QMap<QString, QStringList> &nestedFields)
{
    auto shape = std::make_shared<ReportShape>();
    // Declared nested datasets are known even when no row has one, so a template may use their
    // section and it renders empty.
    QStringList nestedNames = nestedFields.keys();
    for (const ReportRow *row : rows) {
        addValueNames(*shape, row->values());
        for (const auto &entry : row->nested())
            nestedNames.append(entry.first);
    }
    // A declared field that no row sets is text.
    for (const QString &field : fields) {
        if (!shape->names.contains(field))
            shape->names.insert(field, ReportShape::Kind::Text);
    }
    // Each row appends its own nested names, so the same name arrives once per row.
    nestedNames.removeDuplicates();
    for (const QString &name : std::as_const(nestedNames)) {
        std::vector<const ReportRow *> nestedRows;
        for (const ReportRow *row : rows) {
            const auto found = row->nested().find(name);
            // Rows of this nested dataset under every parent row are pooled, so its shape is the
            // union of them all.
            if (found != row->nested().end()) {
                for (const ReportRow &nestedRow : found->second)
                    nestedRows.push_back(&nestedRow);
            }
        }
        shape->nested.insert(name, shapeOf(nestedRows, nestedFields.value(name), {}));
        // Inserted after the values, so a nested dataset overrides a field of the same name; a
        // Dataset name always has its entry in `nested`.
        shape->names.insert(name, ReportShape::Kind::Dataset);
    }
    return shape;
}

} // namespace

std::shared_ptr<const ReportShape> ReportShape::of(const ReportData &data)
{
    auto shape = std::make_shared<ReportShape>();
    addValueNames(*shape, data.variables());
    for (auto it = data.datasets().cbegin(); it != data.datasets().cend(); ++it) {
        std::vector<const ReportRow *> rows;
        for (const ReportRow &row : it.value().rows())
            rows.push_back(&row);
        shape->nested.insert(it.key(), shapeOf(rows, it.value().fields(), it.value().nestedFields()));
        // A dataset name replaces a top-level variable of the same name.
        shape->names.insert(it.key(), ReportShape::Kind::Dataset);
    }
    return shape;
}

