/*
 * Extracts a cabinet into a scratch folder and lets callers find its entries by name and check its
 * version line. The constructor makes the folder before extraction. The QTemporaryDir member
 * removes it with the object, also when extraction throws.
 */
#include "extractedarchive.h"

#include "archiveerror.h"
#include "scratchfolder.h"
#include "versionline.h"

#include <QFile>
#include <QFileInfo>

namespace {

// More than any version line needs.
constexpr qint64 VersionBytes = 4096;

} // namespace

ExtractedArchive::ExtractedArchive(const QString &filePath, const QString &tempDir)
    : m_fileName(QFileInfo(filePath).fileName())
    , m_folder(makeScratchFolder(tempDir, QStringLiteral("restore"), ArchiveError::Reason::CannotOpen))
{
    // m_folder is declared before m_files, so its path is ready here. When extract throws, the
    // constructor throws too.
    m_files = Cabinet::extract(filePath, m_folder.path());
}

const Cabinet::ExtractedFile *ExtractedArchive::find(const QString &name) const
{
    // This is a linear search that returns the first match. Cabinet refuses two names that differ
    // only in case, so at most one entry can match.
    for (const Cabinet::ExtractedFile &file : m_files) {
        if (file.name.compare(name, Qt::CaseInsensitive) == 0)
            return &file;
    }
    return nullptr;
}

// The version line is taken from the first entry, and at most VersionBytes of it are read.
void ExtractedArchive::checkVersion(const QString &expected) const
{
    QByteArray line;
    if (!m_files.isEmpty()) {
        QFile file(m_files.first().path);
        if (!file.open(QIODevice::ReadOnly))
            throw ArchiveError(ArchiveError::Reason::CannotOpen,
                               QStringLiteral("Не удалось прочитать файл «%1», извлечённый из архива, в папке Temp "
                                              "программы. Проверьте доступ к этой папке.")
                                   .arg(m_files.first().name),
                               file.errorString());
        line = file.read(VersionBytes);
    }
    // An empty archive passes an empty name and an empty line, which leaves the refusal to
    // VersionLine::check.
    VersionLine::check(m_files.isEmpty() ? QString() : m_files.first().name, line, expected);
}
