#pragma once

#include "reportdata.h"
#include "reportdocument.h"

#include <QString>

// One printout as its caller keeps it: the template it is made from, the file that template came
// from or was last saved to, and the data the caller filled before opening the report host.
//
// The template starts as the built-in one of the printout, with the file name untitled(), and
// stays the same object's from one printout to the next: a template loaded once is what the
// object holds until another is loaded.
class ReportObject
{
public:
    // The file name of a template that came from no file.
    static QString untitled() { return QStringLiteral("Untitled"); }

    // A report object with this built-in template and page footer ("%1" for the page number).
    explicit ReportObject(const QString &builtInTemplate,
                          const QString &pageFooter = ReportDocument::defaultFooter());
    // A report object of the kind, with the kind's built-in template and page footer.
    static ReportObject ofKind(int kind);

    const QString &templateText() const { return m_templateText; }
    // The footer printed under every page, whichever template is loaded.
    const QString &pageFooter() const { return m_pageFooter; }
    void setTemplateText(const QString &text) { m_templateText = text; }
    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    bool isUntitled() const { return m_fileName == untitled(); }

    ReportData &data() { return m_data; }
    const ReportData &data() const { return m_data; }

    // Reads the template file into the object, which takes its name. False, the object unchanged,
    // when there is no such file; throws ReportError when the file is there but cannot be read.
    bool load(const QString &path);
    // Writes the object's template to the file, created or replaced whole, and takes its name.
    // Throws ReportError when it cannot be written; the object then keeps its name.
    void save(const QString &path);

private:
    QString m_templateText;
    QString m_pageFooter;
    QString m_fileName = untitled();
    ReportData m_data;
};
