#include "writewhole.h"

#include <QSaveFile>

bool writeWhole(QIODevice &device, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 count = device.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

std::optional<QString> writeFileWhole(const QString &path, const QByteArray &bytes)
{
    // Without Qt's buffer: the write that meets a full disk fails with the system's reason. Bytes
    // left in the buffer would be written only as the file is put in place, and Qt then puts a
    // file cut short in the place of the old one and says it succeeded.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !writeWhole(file, bytes) || !file.commit())
        return file.errorString();
    return std::nullopt;
}
