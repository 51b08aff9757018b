#pragma once

#include "storage/database.h"

#include <QString>
#include <QStringList>

#include <memory>

class AppContext;

namespace Startup {

// The program folder: the folder given by "--dir <folder>", else the current directory.
QString programDir(const QStringList &arguments);
// What is wrong with the command line (the program's name first, Qt's own options already taken
// off), in Russian; empty when nothing is. An option the program does not know, or one without
// its value, would otherwise open a program folder where none was asked for.
QString argumentsProblem(const QStringList &arguments);

// Everything before the journal opens: the settings file, the folders, the database driver and
// the database. An empty database is created only at the default place when korvena.ini names
// no database folder. On failure the user has been told what is wrong (and offered the network
// settings unless the database is only busy) and nothing is returned: the program ends.
std::unique_ptr<AppContext> openWorkplace(const QString &programDir,
                                          const QString &driverName = QStringLiteral("QSQLITE"),
                                          int busyTimeoutMs = Database::BusyTimeoutMs);

} // namespace Startup
