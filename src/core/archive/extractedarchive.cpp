#include "extractedarchive.h"

#include "archiveerror.h"
#include "versionline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// More than any version line needs.
constexpr qint64 VersionBytes = 4096;

// The scratch folder's name pattern, its parent made first where it is missing.
QString scratchPattern(const QString &tempDir)
{
    QDir().mkpath(tempDir);
    return QDir(tempDir).filePath(QStringLiteral("restore-XXXXXX"));
}

} // namespace

ExtractedArchive::ExtractedArchive(const QString &filePath, const QString &tempDir)
    : m_fileName(QFileInfo(filePath).fileName())
    , m_folder(scratchPattern(tempDir))
{
    if (!m_folder.isValid())
        throw ArchiveError(ArchiveError::Reason::CannotOpen,
                           QStringLiteral("Не удалось создать временную папку в папке Temp программы. Проверьте, что "
                                          "она доступна для записи и на диске достаточно места."),
                           m_folder.errorString());
    m_files = Cabinet::extract(filePath, m_folder.path());
}

const Cabinet::ExtractedFile *ExtractedArchive::find(const QString &name) const
{
    for (const Cabinet::ExtractedFile &file : m_files) {
        if (file.name.compare(name, Qt::CaseInsensitive) == 0)
            return &file;
    }
    return nullptr;
}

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
    VersionLine::check(m_files.isEmpty() ? QString() : m_files.first().name, line, expected);
}
