#include "scratchfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QDirIterator>
#include <QRegularExpression>

#include <algorithm>

namespace {

// No backup or restore takes this long; a folder untouched for longer is nobody's.
constexpr qint64 AbandonedAfterSeconds = 6 * 60 * 60;

// The folder's newest change: its own, or that of a file in it.
QDateTime lastChange(const QString &folder)
{
    QDateTime newest = QFileInfo(folder).lastModified();
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        newest = std::max(newest, files.fileInfo().lastModified());
    }
    return newest;
}

} // namespace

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

int removeAbandonedScratchFolders(const QString &tempDir, const QDateTime &now)
{
    // The names makeScratchFolder gives: its prefixes and QTemporaryDir's six characters.
    static const QRegularExpression ownName(QStringLiteral("^(archive|restore)-[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QFileInfoList folders = QDir(tempDir).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : folders) {
        if (folder.isSymLink() || !ownName.match(folder.fileName()).hasMatch())
            continue;
        if (lastChange(folder.filePath()).secsTo(now) < AbandonedAfterSeconds)
            continue;
        if (QDir(folder.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}
