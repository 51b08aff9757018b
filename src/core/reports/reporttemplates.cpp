/*
 * Keeps a kind's template path in TemplatePaths and the report object's file name in step across
 * the printout: LoadReportTemplate before the host opens, WriteDefaultTemplate when the object has
 * no file, and RememberDesignedTemplate after the designer. The mark ReportObject::untitled()
 * stands for "no file" in both places.
 */
#include "reporttemplates.h"

#include "reporterror.h"
#include "reportkind.h"
#include "reportobject.h"
#include "templatepaths.h"

#include <QDir>

void LoadReportTemplate(ReportObject &report, int kind, TemplatePaths &paths)
{
    const QString path = paths.path(kind);
    if (path.isEmpty())
        return;
    // "Untitled" is a mark, never a file, whatever the current folder holds.
    if (path == ReportObject::untitled() || !report.load(path))
        paths.setPath(kind, ReportObject::untitled());
    // Read back from paths, so after a missing file the object is untitled and
    // WriteDefaultTemplate will act on it.
    report.setFileName(paths.path(kind));
}

void WriteDefaultTemplate(ReportObject &report, int kind, const QString &formsDir, TemplatePaths &paths)
{
    const ReportKind *found = ReportKind::find(kind);
    if (!found || !report.isUntitled())
        return;
    const QString folder = found->folder(formsDir);
    if (!QDir().mkpath(folder)) {
        throw ReportError(QStringLiteral("Не удалось создать папку форм «%1». Проверьте права на папку программы и "
                                         "повторите.")
                              .arg(QDir::toNativeSeparators(folder)));
    }
    // save throws before the path is set, so a failed write leaves the kind's path as it was.
    report.save(found->defaultFile(formsDir));
    paths.setPath(kind, report.fileName());
}

void RememberDesignedTemplate(const ReportObject &report, int kind, TemplatePaths &paths, IniFile &ini)
{
    paths.setPath(kind, report.fileName());
    // The untitled mark is never written to the settings file.
    if (!report.isUntitled())
        paths.store(kind, ini);
}
