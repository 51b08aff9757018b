#pragma once

#include "sheetlimits.h"

#include <QByteArray>
#include <QString>

#include <memory>

class ZipEntryDevice;
struct zip;

// A zip container held in memory (.xlsx, .ods), read through libzip. Entries are read as
// streams that stop at the limits: an entry may inflate to no more than the fixed size and the
// compression ratio allow, whatever its header claims, and all entries together to no more than
// the total.
class ZipArchive
{
public:
    // Throws SheetError when the content is not a readable zip archive.
    ZipArchive(const QByteArray &content, const SheetLimits &limits);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Entry names compare without regard to case, as the package formats define them.
    bool contains(const QString &name) const;
    // The entry open for reading, within the limits. Throws SheetError when it is missing,
    // cannot be opened or claims sizes past the limits. The device must not outlive the archive.
    std::unique_ptr<ZipEntryDevice> open(const QString &name);
    // A small entry read whole (no more than maxBytes).
    QByteArray read(const QString &name, qint64 maxBytes);

private:
    friend class ZipEntryDevice;

    QByteArray m_content;  // libzip reads from this buffer
    SheetLimits m_limits;
    zip *m_zip = nullptr;
    qint64 m_bytesRead = 0;  // by every entry so far
};
