#pragma once

#include <QStringList>

// Printing from scripts: "korvena [--dir FOLDER] --report KIND [--estimate ID] --pdf FILE"
// prepares one printout with the stored settings and the template the program itself would use,
// writes it as PDF and ends, without a window. It runs beside an open program on the same
// database. What goes wrong is written in Russian to standard error.
namespace BatchReport {

// Whether the arguments ask for a printout rather than the program's windows.
bool isRequested(const QStringList &arguments);

// Runs it; the process's exit status: 0 when the file was written.
int run(const QStringList &arguments);

} // namespace BatchReport
