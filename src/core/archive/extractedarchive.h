#pragma once

#include "cabinet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// An archive extracted into a scratch folder of its own under the program's Temp folder, removed
// with this object. A restore reads the table files from there, so a large database is never
// held in memory whole. Extraction makes the checks of Cabinet first.
class ExtractedArchive
{
public:
    // Throws ArchiveError.
    ExtractedArchive(const QString &filePath, const QString &tempDir);

    const QString &fileName() const { return m_fileName; }
    const QList<Cabinet::ExtractedFile> &files() const { return m_files; }
    // The entry of that name, letter case ignored; nothing when there is none.
    const Cabinet::ExtractedFile *find(const QString &name) const;

    // Checks "version.txt" first and its line (see VersionLine::check).
    void checkVersion(const QString &expected) const;

private:
    QString m_fileName;
    QTemporaryDir m_folder;
    QList<Cabinet::ExtractedFile> m_files;
};
