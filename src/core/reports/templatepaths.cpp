/*
 * Keeps one template path per report kind, keyed by the kind's number and filled from that kind's
 * forms key; setting and storing skip kinds that ReportKind::find does not know.
 */
#include "templatepaths.h"

#include "reportkind.h"
#include "settings/inifile.h"

TemplatePaths TemplatePaths::read(const IniFile &ini)
{
    TemplatePaths paths;
    for (const ReportKind &kind : ReportKind::all())
        paths.m_paths.insert(kind.number, ini.read(*kind.formsKey));
    return paths;
}

void TemplatePaths::setPath(int kind, const QString &path)
{
    if (ReportKind::find(kind))
        m_paths.insert(kind, path);
}

void TemplatePaths::store(int kind, IniFile &ini) const
{
    if (const ReportKind *found = ReportKind::find(kind))
        ini.write(*found->formsKey, path(kind));
}
