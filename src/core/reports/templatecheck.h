#pragma once

#include "reportshape.h"

#include <QString>

#include <cstddef>
#include <vector>

class TemplateScanner;
struct TemplateTag;

// Walks the tags of a template as the template engine will meet them and checks each against
// the report's data: every section closed by its own name, and every name one the data has where
// the tag stands, looked up from the innermost section outwards as the engine does. Throws
// ReportError at the first fault, with its line and column.
class TemplateCheck
{
public:
    TemplateCheck(const TemplateScanner &scanner, const ReportShape &top) : m_scanner(scanner), m_top(top) {}

    void run();

private:
    // A section open at some point of the template. The section of a dataset brings the names of
    // its rows into reach; the section of a flag or a text brings nothing new.
    struct OpenSection
    {
        QString name;
        std::size_t position = 0;
        const ReportShape *rows = nullptr;
        bool overText = false;   // {{.}} is that text
    };

    void checkTag(const TemplateTag &tag);
    void checkValue(const TemplateTag &tag);
    void openSection(const TemplateTag &tag);
    void closeSection(const TemplateTag &tag);
    // The levels a name is looked up in, the innermost first.
    std::vector<const ReportShape *> scopes() const;
    ReportShape::Kind resolve(const TemplateTag &tag) const;
    const ReportShape *datasetShape(const QString &name) const;
    QString reachableNames() const;

    const TemplateScanner &m_scanner;
    const ReportShape &m_top;
    std::vector<OpenSection> m_open;
};
