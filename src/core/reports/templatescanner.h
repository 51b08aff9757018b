#pragma once

#include "reporterror.h"

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

// One Mustache tag of a template and where it starts (a byte offset into the UTF-8 text).
struct TemplateTag
{
    enum class Kind { Variable, Unescaped, Section, InvertedSection, SectionEnd, Comment, Partial, SetDelimiter };

    Kind kind = Kind::Variable;
    QString name;
    std::size_t position = 0;
};

// Reads the tags of a Mustache template the way the template engine reads them (changed
// delimiters and {{{triple}}} tags included), so that every tag can be checked against the
// report's data before rendering, and so that every fault is reported with its line and column.
class TemplateScanner
{
public:
    // Throws ReportError for a tag that is never closed and for a wrong delimiter change.
    explicit TemplateScanner(const std::string &utf8);

    const std::vector<TemplateTag> &tags() const { return m_tags; }

    // A fault of the template at a byte offset: the Russian message with line and column.
    ReportError error(std::size_t position, const QString &what, const QString &detail = QString()) const;
    // Line and column, both from 1, of a byte offset; columns count characters, not bytes.
    std::pair<int, int> place(std::size_t position) const;

private:
    void scan();
    bool changeDelimiters(const std::string &contents);

    const std::string m_text;
    std::string m_open = "{{";
    std::string m_close = "}}";
    std::vector<TemplateTag> m_tags;
};
