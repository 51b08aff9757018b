#include "reportrender.h"

#include "reporterror.h"
#include "templatescanner.h"

#include <kainjow/mustache.hpp>

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

namespace mustache = kainjow::mustache;

enum class NameKind { Text, Flag, Dataset };

// The names a template may use inside the section of a dataset (or at the top level), with what
// each of them is, and the shapes of the datasets nested in its rows.
struct DatasetShape
{
    QHash<QString, NameKind> names;
    QHash<QString, std::shared_ptr<const DatasetShape>> nested;
};

void addValueNames(DatasetShape &shape, const QMap<QString, ReportValue> &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const NameKind kind = std::holds_alternative<bool>(it.value()) ? NameKind::Flag : NameKind::Text;
        const auto known = shape.names.constFind(it.key());
        // A field that is a flag in one row and text in another reads as text.
        shape.names.insert(it.key(), known != shape.names.cend() && *known != kind ? NameKind::Text : kind);
    }
}

std::shared_ptr<const DatasetShape> shapeOf(const std::vector<const ReportRow *> &rows, const QStringList &fields,
                                            const QMap<QString, QStringList> &nestedFields)
{
    auto shape = std::make_shared<DatasetShape>();
    QStringList nestedNames = nestedFields.keys();
    for (const ReportRow *row : rows) {
        addValueNames(*shape, row->values());
        for (const auto &entry : row->nested())
            nestedNames.append(entry.first);
    }
    // A declared field that no row sets is text.
    for (const QString &field : fields) {
        if (!shape->names.contains(field))
            shape->names.insert(field, NameKind::Text);
    }
    nestedNames.removeDuplicates();
    for (const QString &name : std::as_const(nestedNames)) {
        std::vector<const ReportRow *> nestedRows;
        for (const ReportRow *row : rows) {
            const auto found = row->nested().find(name);
            if (found != row->nested().end()) {
                for (const ReportRow &nestedRow : found->second)
                    nestedRows.push_back(&nestedRow);
            }
        }
        shape->nested.insert(name, shapeOf(nestedRows, nestedFields.value(name), {}));
        shape->names.insert(name, NameKind::Dataset);
    }
    return shape;
}

std::shared_ptr<const DatasetShape> shapeOf(const ReportData &data)
{
    auto shape = std::make_shared<DatasetShape>();
    addValueNames(*shape, data.variables());
    for (auto it = data.datasets().cbegin(); it != data.datasets().cend(); ++it) {
        std::vector<const ReportRow *> rows;
        for (const ReportRow &row : it.value().rows())
            rows.push_back(&row);
        shape->nested.insert(it.key(), shapeOf(rows, it.value().fields(), it.value().nestedFields()));
        shape->names.insert(it.key(), NameKind::Dataset);
    }
    return shape;
}

// ---- checking the tags against the data

// A section open at some point of the template. The section of a dataset brings the names of
// its rows into reach; the section of a flag or a text brings nothing new.
struct OpenSection
{
    QString name;
    std::size_t position = 0;
    const DatasetShape *rows = nullptr;
    bool overText = false;   // {{.}} is that text
};

class TemplateCheck
{
public:
    TemplateCheck(const TemplateScanner &scanner, const DatasetShape &top) : m_scanner(scanner), m_top(top) {}

    void run()
    {
        for (const TemplateTag &tag : m_scanner.tags())
            checkTag(tag);
        if (!m_open.empty()) {
            const OpenSection &last = m_open.back();
            throw m_scanner.error(last.position, QStringLiteral("раздел «%1» не закрыт: нет тега {{/%1}}.").arg(last.name));
        }
    }

private:
    void checkTag(const TemplateTag &tag)
    {
        switch (tag.kind) {
        case TemplateTag::Kind::Comment:
        case TemplateTag::Kind::SetDelimiter:
            return;
        case TemplateTag::Kind::Partial:
            throw m_scanner.error(tag.position, QStringLiteral("вставка другого шаблона {{>%1}} не поддерживается: "
                                                               "перенесите нужный текст в этот шаблон.")
                                                    .arg(tag.name));
        case TemplateTag::Kind::Variable:
        case TemplateTag::Kind::Unescaped:
            checkValue(tag);
            return;
        case TemplateTag::Kind::Section:
        case TemplateTag::Kind::InvertedSection:
            openSection(tag);
            return;
        case TemplateTag::Kind::SectionEnd:
            closeSection(tag);
            return;
        }
    }

    void checkValue(const TemplateTag &tag)
    {
        if (tag.name == u".") {
            if (m_open.empty() || !m_open.back().overText) {
                throw m_scanner.error(tag.position, QStringLiteral("тег {{.}} выводит текст раздела и допустим только "
                                                                   "внутри раздела текстовой переменной."));
            }
            return;
        }
        const NameKind kind = resolve(tag);
        if (kind == NameKind::Flag) {
            throw m_scanner.error(tag.position, QStringLiteral("«%1» — признак (да или нет): его не выводят, а проверяют "
                                                               "разделом {{#%1}}...{{/%1}}.")
                                                    .arg(tag.name));
        }
        if (kind == NameKind::Dataset) {
            throw m_scanner.error(tag.position, QStringLiteral("«%1» — набор строк: его строки выводят разделом "
                                                               "{{#%1}}...{{/%1}}.")
                                                    .arg(tag.name));
        }
    }

    void openSection(const TemplateTag &tag)
    {
        const NameKind kind = resolve(tag);
        OpenSection section;
        section.name = tag.name;
        section.position = tag.position;
        // An inverted section shows only when there is nothing to show, so it brings no rows.
        const bool inverted = tag.kind == TemplateTag::Kind::InvertedSection;
        if (kind == NameKind::Dataset && !inverted)
            section.rows = datasetShape(tag.name);
        section.overText = kind == NameKind::Text && !inverted;
        m_open.push_back(section);
    }

    void closeSection(const TemplateTag &tag)
    {
        if (m_open.empty()) {
            throw m_scanner.error(tag.position, QStringLiteral("закрывающий тег {{/%1}} без открывающего {{#%1}}.")
                                                    .arg(tag.name));
        }
        const OpenSection &open = m_open.back();
        if (open.name != tag.name) {
            const auto [line, column] = m_scanner.place(open.position);
            throw m_scanner.error(tag.position, QStringLiteral("раздел «%1» (строка %2, столбец %3) закрыт тегом {{/%4}}; "
                                                               "ожидается {{/%1}}.")
                                                    .arg(open.name)
                                                    .arg(line)
                                                    .arg(column)
                                                    .arg(tag.name));
        }
        m_open.pop_back();
    }

    // The scopes a name is looked up in, the innermost first, as the template engine does.
    std::vector<const DatasetShape *> scopes() const
    {
        std::vector<const DatasetShape *> result;
        for (auto it = m_open.rbegin(); it != m_open.rend(); ++it) {
            if (it->rows)
                result.push_back(it->rows);
        }
        result.push_back(&m_top);
        return result;
    }

    NameKind resolve(const TemplateTag &tag) const
    {
        if (tag.name.isEmpty())
            throw m_scanner.error(tag.position, QStringLiteral("в теге нет имени."));
        if (tag.name.contains(u'.')) {
            throw m_scanner.error(tag.position, QStringLiteral("в имени «%1» есть точка: имена полей и переменных "
                                                               "пишутся без точек.")
                                                    .arg(tag.name));
        }
        for (const DatasetShape *scope : scopes()) {
            const auto found = scope->names.constFind(tag.name);
            if (found != scope->names.cend())
                return *found;
        }
        throw m_scanner.error(tag.position, QStringLiteral("«%1» нет среди данных отчета. Здесь доступны: %2.")
                                                .arg(tag.name, reachableNames()));
    }

    const DatasetShape *datasetShape(const QString &name) const
    {
        for (const DatasetShape *scope : scopes()) {
            if (scope->names.contains(name))
                return scope->nested.value(name).get();
        }
        return nullptr;
    }

    QString reachableNames() const
    {
        QStringList names;
        for (const DatasetShape *scope : scopes())
            names += scope->names.keys();
        names.removeDuplicates();
        std::sort(names.begin(), names.end());
        if (names.isEmpty())
            return QStringLiteral("ничего");
        return u'«' + names.join(QStringLiteral("», «")) + u'»';
    }

    const TemplateScanner &m_scanner;
    const DatasetShape &m_top;
    std::vector<OpenSection> m_open;
};

// ---- filling the template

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
                          const DatasetShape &shape)
{
    mustache::data object{mustache::data::type::object};
    for (auto it = shape.names.cbegin(); it != shape.names.cend(); ++it) {
        const std::string key = it.key().toStdString();
        const auto value = values.constFind(it.key());
        switch (it.value()) {
        case NameKind::Text: {
            const QString *text = value != values.cend() ? std::get_if<QString>(&*value) : nullptr;
            object.set(key, text ? text->toStdString() : std::string());
            break;
        }
        case NameKind::Flag:
            object.set(key, value != values.cend() && std::get<bool>(*value));
            break;
        case NameKind::Dataset: {
            mustache::data list{mustache::data::type::list};
            const DatasetShape &rowShape = *shape.nested.value(it.key());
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

mustache::data templateData(const ReportData &data, const DatasetShape &shape)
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
    const std::size_t position = match.hasMatch() ? match.captured(1).toULongLong() : 0;
    return scanner.error(position, QStringLiteral("шаблон не разобран."), detail);
}

} // namespace

void checkReportTemplate(const QString &templateText, const ReportData &data)
{
    const std::string text = templateText.toStdString();
    const TemplateScanner scanner(text);
    TemplateCheck(scanner, *shapeOf(data)).run();
}

QString renderReport(const QString &templateText, const ReportData &data)
{
    const std::string text = templateText.toStdString();
    const TemplateScanner scanner(text);
    const std::shared_ptr<const DatasetShape> shape = shapeOf(data);
    TemplateCheck(scanner, *shape).run();

    mustache::mustache engine(text);
    if (!engine.is_valid())
        throw engineError(scanner, engine.error_message());
    const std::string html = engine.render(templateData(data, *shape));
    if (!engine.is_valid())
        throw engineError(scanner, engine.error_message());
    return QString::fromStdString(html);
}
