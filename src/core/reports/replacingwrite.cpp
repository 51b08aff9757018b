#include "replacingwrite.h"

#include "reporterror.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

void writeReplacing(const QString &path, const std::function<void(const QString &partialPath)> &write)
{
    // The library creates its file by name, following a link found there. So the partial file is
    // named inside a folder of our own beside the target, where nobody else can put anything,
    // not beside the target itself, which may be a folder that others write to.
    const QFileInfo target(path);
    QTemporaryDir folder(QStringLiteral("%1/.%2.XXXXXX").arg(target.absolutePath(), target.fileName()));
    if (!folder.isValid())
        throw ReportError::fileNotWritten(path, folder.errorString());
    const QString partial = folder.filePath(target.fileName());
    // A failed write leaves its partial file in the folder, which goes with it. Its message names
    // the file the user chose, not the partial one.
    try {
        write(partial);
    } catch (const ReportError &error) {
        throw ReportError::fileNotWritten(path, error.detail());
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0)
        throw ReportError::fileNotWritten(path, QString::fromLocal8Bit(std::strerror(errno)));
}
