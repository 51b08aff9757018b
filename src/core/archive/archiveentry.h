#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// One file of an archive: its name and its bytes. An entry read from an archive shares the
// memory the archive library decompressed into, so reading copies no bytes; data() stays valid
// as long as this entry or a copy of it lives.
class ArchiveEntry
{
public:
    // An entry to write; shares the bytes (no copy).
    ArchiveEntry(const QString &name, const QByteArray &data);
    // An entry over memory that `owner` keeps alive.
    ArchiveEntry(const QString &name, QByteArrayView data, std::shared_ptr<const void> owner);

    const QString &name() const { return m_name; }
    QByteArrayView data() const { return m_data; }
    qsizetype size() const { return m_data.size(); }

private:
    QString m_name;
    QByteArrayView m_data;
    std::shared_ptr<const void> m_owner;  // keeps the memory behind m_data alive
};
