/*
 * Checks a scanned template against the data's shape before the engine sees it. run() goes through
 * the tags in order while m_open holds the sections still open. A section over a dataset records
 * its row shape, so a name is resolved first against the innermost dataset rows and then outward
 * to the top level, in the order Mustache looks names up. Every fault throws a ReportError from
 * the scanner at the tag's position, so only the first fault found is reported.
 */
#include "templatecheck.h"

#include "reporterror.h"
#include "templatescanner.h"

#include <QStringList>

#include <algorithm>

void TemplateCheck::run()
{
    for (const TemplateTag &tag : m_scanner.tags())
        checkTag(tag);
    // A section left open at the end is reported at the innermost one, the last that was opened.
    if (!m_open.empty()) {
        const OpenSection &last = m_open.back();
        throw m_scanner.error(last.position, QStringLiteral("раздел «%1» не закрыт: нет тега {{/%1}}.").arg(last.name));
    }
}

void TemplateCheck::checkTag(const TemplateTag &tag)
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

void TemplateCheck::checkValue(const TemplateTag &tag)
{
    // {{.}} stands for the section's own text, so it is allowed only when the innermost section is
    // a non-inverted section over a text value.
    if (tag.name == u".") {
        if (m_open.empty() || !m_open.back().overText) {
            throw m_scanner.error(tag.position, QStringLiteral("тег {{.}} выводит текст раздела и допустим только "
                                                               "внутри раздела текстовой переменной."));
        }
        return;
    }
    // resolve throws for an unknown name, so only Text gets past these checks.
    const ReportShape::Kind kind = resolve(tag);
    if (kind == ReportShape::Kind::Flag) {
        throw m_scanner.error(tag.position, QStringLiteral("«%1» — признак (да или нет): его не выводят, а проверяют "
                                                           "разделом {{#%1}}...{{/%1}}.")
                                                .arg(tag.name));
    }
    if (kind == ReportShape::Kind::Dataset) {
        throw m_scanner.error(tag.position, QStringLiteral("«%1» — набор строк: его строки выводят разделом "
                                                           "{{#%1}}...{{/%1}}.")
                                                .arg(tag.name));
    }
}

void TemplateCheck::openSection(const TemplateTag &tag)
{
    // The template engine renders a section inside a section by recursion: a template of many
    // thousands of nested sections would overflow the stack. Real ones nest three or four deep.
    constexpr size_t MaxNesting = 64;
    // The check comes before push_back, so the 65th open section is the one rejected.
    if (m_open.size() == MaxNesting)
        throw m_scanner.error(tag.position, QStringLiteral("разделы вложены друг в друга больше чем на %1 уровня: "
                                                           "упростите шаблон.")
                                                .arg(MaxNesting));
    const ReportShape::Kind kind = resolve(tag);
    OpenSection section;
    section.name = tag.name;
    section.position = tag.position;
    // An inverted section shows only when there is nothing to show, so it brings no rows.
    const bool inverted = tag.kind == TemplateTag::Kind::InvertedSection;
    // Only a non-inverted dataset section adds a scope; inside flag, text or inverted sections,
    // names resolve against the scopes outside them.
    if (kind == ReportShape::Kind::Dataset && !inverted)
        section.rows = datasetShape(tag.name);
    section.overText = kind == ReportShape::Kind::Text && !inverted;
    m_open.push_back(section);
}

void TemplateCheck::closeSection(const TemplateTag &tag)
{
    if (m_open.empty()) {
        throw m_scanner.error(tag.position, QStringLiteral("закрывающий тег {{/%1}} без открывающего {{#%1}}.")
                                                .arg(tag.name));
    }
    const OpenSection &open = m_open.back();
    if (open.name != tag.name) {
        // The message gives both places: where the mismatched section opened and where the wrong
        // closing tag stands.
        const auto [line, column] = m_scanner.place(open.position);
        throw m_scanner.error(tag.position, QStringLiteral("раздел «%1» (строка %2, столбец %3) закрыт тегом {{/%4}}; "
                                                           "ожидается {{/%1}}.")
                                                .arg(open.name, QString::number(line), QString::number(column), tag.name));
    }
    m_open.pop_back();
}

std::vector<const ReportShape *> TemplateCheck::scopes() const
{
    std::vector<const ReportShape *> result;
    // Innermost first, so a row's field hides a variable or outer field of the same name.
    for (auto it = m_open.rbegin(); it != m_open.rend(); ++it) {
        if (it->rows)
            result.push_back(it->rows);
    }
    result.push_back(&m_top);
    return result;
}

ReportShape::Kind TemplateCheck::resolve(const TemplateTag &tag) const
{
    if (tag.name.isEmpty())
        throw m_scanner.error(tag.position, QStringLiteral("в теге нет имени."));
    if (tag.name.contains(u'.')) {
        throw m_scanner.error(tag.position, QStringLiteral("в имени «%1» есть точка: имена полей и переменных "
                                                           "пишутся без точек.")
                                                .arg(tag.name));
    }
    // The first scope that knows the name decides its kind; later scopes are not consulted.
    for (const ReportShape *scope : scopes()) {
        const auto found = scope->names.constFind(tag.name);
        if (found != scope->names.cend())
            return *found;
    }
    throw m_scanner.error(tag.position, QStringLiteral("«%1» нет среди данных отчета. Здесь доступны: %2.")
                                            .arg(tag.name, reachableNames()));
}

const ReportShape *TemplateCheck::datasetShape(const QString &name) const
{
    // Searches in the same order as resolve, so it finds the same scope where resolve found the
    // dataset.
    for (const ReportShape *scope : scopes()) {
        if (scope->names.contains(name))
            return scope->nested.value(name).get();
    }
    return nullptr;
}

QString TemplateCheck::reachableNames() const
{
    // Every name from every scope in reach: top {Итого} with rows {Название, Цена} gives «Итого»,
    // «Название», «Цена».
    QStringList names;
    for (const ReportShape *scope : scopes())
        names += scope->names.keys();
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    if (names.isEmpty())
        return QStringLiteral("ничего");
    return u'«' + names.join(QStringLiteral("», «")) + u'»';
}
