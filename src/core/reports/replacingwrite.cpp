#include "replacingwrite.h"

#include "reporterror.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

void writeReplacing(const QString &path, const std::function<void(const QString &partialPath)> &write)
{
    // The placeholder only reserves the name: the file is created afresh, with the permissions of
    // any new file.
    const QFileInfo target(path);
    QString partial;
    {
        QTemporaryFile placeholder(QStringLiteral("%1/.%2.XXXXXX").arg(target.absolutePath(), target.fileName()));
        if (!placeholder.open())
            throw ReportError::fileNotWritten(path, placeholder.errorString());
        partial = placeholder.fileName();
    }
    try {
        write(partial);
    } catch (const ReportError &) {
        QFile::remove(partial);
        throw;
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partial);
        throw ReportError::fileNotWritten(path, reason);
    }
}
