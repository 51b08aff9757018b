/*
 * Turns a report template and its data into HTML. renderReport converts the template once to a
 * UTF-8 string that both the scanner and the kainjow engine read, so their byte offsets agree. It
 * then builds the data's shape and runs TemplateCheck, which throws on structural or name faults
 * with a line and column. Only after that does the engine parse the text and render a data tree
 * that valuesData builds from the shape and the rows. Faults the engine still finds are mapped
 * back to a place by engineError.
 */
#include "reportrender.h"

#include "reporterror.h"
#include "reportshape.h"
#include "templatecheck.h"
#include "templatescanner.h"

#include <kainjow/mustache.hpp>

#include <QRegularExpression>

#include <memory>

namespace {

namespace mustache = kainjow::mustache;

// Gives valuesData the nested datasets of one row, in the same form as the top-level lookup in
// templateData. The closure holds the row by reference, so it is used only while that row lives.
auto nestedOf(const ReportRow &row)
{
    return [&row](const QString &name) -> const std::vector<ReportRow> * {
        const auto found = row.nested().find(name);
        return found != row.nested().end() ? &found->second : nullptr;
    };
}

// Every row gets every field of its dataset, so that a field a row leaves unset reads as empty
// rather than as a variable of the same name further out. nestedRows(name) gives the rows of a
// dataset nested at this level, or nullptr.
template<typename NestedRows>
mustache::data valuesData(const QMap<QString, ReportValue> &values, const NestedRows &nestedRows,
                          const ReportShape &shape)
{
    mustache::data object{mustache::data::type::object};
    for (auto it = shape.names.cbegin(); it != shape.names.cend(); ++it) {
        const std::string key = it.key().toStdString();
        const auto value = values.constFind(it.key());
        switch (it.value()) {
        case ReportShape::Kind::Text: {
            // Under a field that is a flag in some rows and text in others the shape says Text, so
            // a row holding a bool there renders as empty.
            const QString *text = value != values.cend() ? std::get_if<QString>(&*value) : nullptr;
            object.set(key, text ? text->toStdString() : std::string());
            break;
        }
        case ReportShape::Kind::Flag:
            object.set(key, value != values.cend() && std::get<bool>(*value));
            break;
        case ReportShape::Kind::Dataset: {
            mustache::data list{mustache::data::type::list};
            const ReportShape &rowShape = *shape.nested.value(it.key());
            // A dataset that another row has but this one lacks becomes an empty list, so its
            // section shows nothing instead of reaching an outer name.
            if (const std::vector<ReportRow> *rows = nestedRows(it.key())) {
                for (const ReportRow &row : *rows)
                    list.push_back(valuesData(row.values(), nestedOf(row), rowShape));
            }
            object.set(key, list);
            break;
        }
        }
    }
    return object;
}

mustache::data templateData(const ReportData &data, const ReportShape &shape)
{
    const auto datasetRows = [&data](const QString &name) -> const std::vector<ReportRow> * {
        const auto found = data.datasets().constFind(name);
        return found != data.datasets().cend() ? &found->rows() : nullptr;
    };
    return valuesData(data.variables(), datasetRows, shape);
}

// The engine's own message ends with the byte offset of the fault ("Unclosed section "x" at 42").
ReportError engineError(const TemplateScanner &scanner, const std::string &engineMessage)
{
    const QString detail = QString::fromStdString(engineMessage);
    static const QRegularExpression offset(QStringLiteral(" at (\\d+)$"));
    const QRegularExpressionMatch match = offset.match(detail);
    // With no offset in the message the fault is placed at the start of the template; otherwise "…
    // at 42" gives byte 42 of the same UTF-8 text the scanner holds.
    const std::size_t position = match.hasMatch() ? match.captured(1).toULongLong() : 0;
    return scanner.error(position, QStringLiteral("шаблон не разобран."), detail);
}

} // namespace

QString renderReport(const QString &templateText, const ReportData &data)
{
    const std::string text = templateText.toStdString();
    const TemplateScanner scanner(text);
    const std::shared_ptr<const ReportShape> shape = ReportShape::of(data);
    TemplateCheck(scanner, *shape).run();

    mustache::mustache engine(text);
    if (!engine.is_valid())
        throw engineError(scanner, engine.error_message());
    const std::string html = engine.render(templateData(data, *shape));
    // Rendering can fail as well as parsing, so the engine is asked again afterwards.
    if (!engine.is_valid())
        throw engineError(scanner, engine.error_message());
    return QString::fromStdString(html);
}
