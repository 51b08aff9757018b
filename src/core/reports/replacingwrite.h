#pragma once

#include <QString>

#include <functional>

// Writes a file through a library that takes a file name (a workbook writer): write() gets a name
// beside the target, and the target is replaced only by the complete file, so a failed write
// leaves no half written file and an existing one as it was. write() throws ReportError when it
// fails; the same is thrown here, as is one for a target that cannot be replaced.
void writeReplacing(const QString &path, const std::function<void(const QString &partialPath)> &write);
