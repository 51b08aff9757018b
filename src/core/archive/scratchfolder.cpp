#include "scratchfolder.h"

#include <QDir>

QTemporaryDir makeScratchFolder(const QString &tempDir, const QString &prefix, ArchiveError::Reason reason)
{
    QDir().mkpath(tempDir);
    QTemporaryDir folder(QDir(tempDir).filePath(prefix + QStringLiteral("-XXXXXX")));
    if (!folder.isValid())
        throw ArchiveError(reason,
                           QStringLiteral("Не удалось создать временную папку в папке Temp программы. Проверьте, что "
                                          "она доступна для записи и на диске достаточно места."),
                           folder.errorString());
    return folder;
}
