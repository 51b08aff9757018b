#pragma once

#include "archiveerror.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// A folder of its own under the program's Temp folder (made first where it is missing), named
// after prefix and removed with the returned object. Archives are written and read through such
// a folder, so that a large database never sits in memory whole. Throws ArchiveError of the
// given reason, with the advice to check the Temp folder, when it cannot be made.
QTemporaryDir makeScratchFolder(const QString &tempDir, const QString &prefix, ArchiveError::Reason reason);

// Scratch folders that a backup or a restore left in Temp when the program was stopped midway
// (killed, or the computer shut down during the backup on exit): each about the size of the
// database, and nothing else would ever remove them. Removed at start when nothing in them changed
// for some hours, so that a backup still running in another copy of the program keeps its own.
// Other files and folders in Temp are left alone. Returns the number removed.
int removeAbandonedScratchFolders(const QString &tempDir, const QDateTime &now = QDateTime::currentDateTime());
