/*
 * Builds ArchiveEntry objects. The first constructor copies a QByteArray into a shared heap array
 * that the entry owns; the second adopts a view and the owner the caller supplies.
 */
#include "archiveentry.h"

ArchiveEntry::ArchiveEntry(const QString &name, const QByteArray &data)
{
    auto owner = std::make_shared<const QByteArray>(data);
    m_name = name;
    // The view points into the heap copy, not into the caller's `data`, so it stays valid after
    // the caller's array is gone.
    m_data = QByteArrayView(*owner);
    m_owner = std::move(owner);
}

ArchiveEntry::ArchiveEntry(const QString &name, QByteArrayView data, std::shared_ptr<const void> owner)
    : m_name(name), m_data(data), m_owner(std::move(owner))
{
}
