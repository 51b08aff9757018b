#pragma once

#include <QString>

class IniFile;
class ReportObject;
class TemplatePaths;

// How a printout finds its template file. A kind outside the table of report kinds is left to
// its report object's own template in every step.

// Run right before the report host opens: loads the kind's template file into the report
// object. With no template path the object stays as it is. A path naming no file (a deleted one,
// or the mark ReportObject::untitled()) becomes that mark, so that the host writes the object's
// template to the kind's default file. The object then takes the path as its file name. Throws
// ReportError when the file is there but cannot be read; the object is then unchanged.
void LoadReportTemplate(ReportObject &report, int kind, TemplatePaths &paths);

// The host's step for a report object that holds a template from no file: creates the kind's
// folder under `formsDir`, writes the template to the kind's default file (replacing it) and
// makes that file the object's file name and the kind's template path, for this run only; the
// settings file is not written. Nothing for an object that has a file. Throws ReportError when
// the folder or the file cannot be written; the object and the path are then unchanged.
void WriteDefaultTemplate(ReportObject &report, int kind, const QString &formsDir, TemplatePaths &paths);

// After the designer: the object's file name (it may have been saved under a new one) becomes
// the kind's template path and is written to the kind's key of [Forms]. A template that has no
// file is not written as a path. Throws StoreError when the settings file cannot be written.
void RememberDesignedTemplate(const ReportObject &report, int kind, TemplatePaths &paths, IniFile &ini);
