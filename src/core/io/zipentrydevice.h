#pragma once

#include "sheeterror.h"

#include <QIODevice>

#include <optional>

class ZipArchive;
struct zip_file;

// One entry of a ZipArchive as a sequential device, inflated as it is read. Reading stops with
// an error once the entry passes its allowance or the archive its total; the reader of the data
// then sees the end of it, and throwIfFailed() tells why.
class ZipEntryDevice : public QIODevice
{
public:
    ZipEntryDevice(ZipArchive &archive, zip_file *file, const QString &name, qint64 allowedBytes);
    ~ZipEntryDevice() override;

    bool isSequential() const override { return true; }
    const QString &name() const { return m_name; }
    // Throws the error that stopped reading, if any.
    void throwIfFailed() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    ZipArchive &m_archive;
    zip_file *m_file;
    QString m_name;
    qint64 m_allowedBytes;
    qint64 m_bytesRead = 0;
    std::optional<SheetError> m_failure;
};
