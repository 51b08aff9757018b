#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

// The container of Office 97–2003 documents (a compound file: sectors, an allocation table and
// a directory of streams), read from memory. Every index, chain and size the file gives is
// checked against the file before anything is read or reserved: a chain that loops, points past
// the end or is shorter than its stream claims makes the file damaged.
class CompoundFile
{
public:
    // Throws SheetError when the header, the allocation tables or the directory are broken.
    explicit CompoundFile(const QByteArray &content);

    // A stream in the root storage by its name (compared without regard to case), or nothing.
    // Throws SheetError when its chain is broken.
    std::optional<QByteArray> stream(QStringView name) const;

    // A compound file holding just the one stream, laid out plainly: 4096-byte sectors, the stream
    // first (padded with zeros to a full sector, no smaller than the mini-stream cutoff), then
    // the directory and the allocation table.
    static QByteArray withSingleStream(QStringView name, const QByteArray &stream);

private:
    struct Entry
    {
        QString name;
        std::uint8_t type = 0;
        std::uint32_t left = 0;
        std::uint32_t right = 0;
        std::uint32_t child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    std::uint32_t sectorCount() const;
    // One regular sector, zeros where the file ends before it does.
    QByteArray sectorAt(std::uint32_t sector) const;
    // The sectors of a chain in an allocation table, from start to its end mark.
    std::vector<std::uint32_t> chain(const std::vector<std::uint32_t> &table, std::uint32_t start,
                                     std::uint32_t units) const;
    // The bytes of a chain of regular sectors, cut to size.
    QByteArray readSectors(std::uint32_t start, std::uint64_t size) const;
    QByteArray readMiniSectors(std::uint32_t start, std::uint64_t size) const;
    void readAllocationTable();
    void readDirectory();

    QByteArray m_content;
    int m_sectorShift = 9;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    QByteArray m_miniStream;
    std::vector<Entry> m_entries;
    std::uint32_t m_miniCutoff = 4096;
};
