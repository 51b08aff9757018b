#include "singleinstance.h"

#include <QDir>
#include <QStandardPaths>

SingleInstance::SingleInstance() : m_lock(lockFilePath())
{
}

QString SingleInstance::lockFilePath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("MapOfKorvena2009.lock"));
}

bool SingleInstance::acquire()
{
    // A lock left by a copy that died is taken over (QLockFile checks the owner's process).
    return m_lock.tryLock(0);
}

bool SingleInstance::release()
{
    m_lock.unlock();
    return !m_lock.isLocked();
}
