#pragma once

#include "archiveerror.h"

#include <QString>
#include <QTemporaryDir>

// A folder of its own under the program's Temp folder (made first where it is missing), named
// after prefix and removed with the returned object. Archives are written and read through such
// a folder, so that a large database never sits in memory whole. Throws ArchiveError of the
// given reason, with the advice to check the Temp folder, when it cannot be made.
QTemporaryDir makeScratchFolder(const QString &tempDir, const QString &prefix, ArchiveError::Reason reason);
