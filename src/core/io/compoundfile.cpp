/*
 * Reads streams out of an in-memory compound file and builds a minimal one around a single stream.
 * The constructor validates the header, then loads the regular allocation table, and only then the
 * directory, the mini stream and the mini allocation table, because reading those walks chains
 * through m_fat. Each later lookup walks a chain with chain(), which bounds every index and the
 * chain length before readSectors or readMiniSectors copies any bytes. withSingleStream is
 * independent of all this state: it writes header, stream, directory and table in a fixed layout.
 */
#include "compoundfile.h"

#include "sheeterror.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr std::uint32_t FreeSector = 0xFFFFFFFF;
constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t AllocationSector = 0xFFFFFFFD;
constexpr std::uint32_t NoEntry = 0xFFFFFFFF;

constexpr int HeaderBytes = 512;
constexpr int HeaderAllocationEntries = 109;
constexpr int EntryBytes = 128;
constexpr int MiniSectorBytes = 64;
constexpr std::uint8_t StreamEntry = 2;
constexpr std::uint8_t RootEntry = 5;

const QByteArray Signature = QByteArray::fromHex("d0cf11e0a1b11ae1");

std::uint16_t u16(const char *data)
{
    return qFromLittleEndian<std::uint16_t>(data);
}

std::uint32_t u32(const char *data)
{
    return qFromLittleEndian<std::uint32_t>(data);
}

std::uint64_t u64(const char *data)
{
    return qFromLittleEndian<std::uint64_t>(data);
}

void put16(QByteArray &data, qsizetype at, std::uint16_t value)
{
    qToLittleEndian(value, data.data() + at);
}

void put32(QByteArray &data, qsizetype at, std::uint32_t value)
{
    qToLittleEndian(value, data.data() + at);
}

SheetError broken(const QString &fault)
{
    return SheetError::damaged(QStringLiteral("Контейнер документа: %1").arg(fault));
}

} // namespace

CompoundFile::CompoundFile(const QByteArray &content) : m_content(content)
{
    // Only a major version of 3 with 2^9-byte sectors, or 4 with 2^12-byte sectors, is accepted.
    if (m_content.size() < HeaderBytes || !m_content.startsWith(Signature))
        throw broken(QStringLiteral("нет заголовка."));
    const char *header = m_content.constData();
    const std::uint16_t major = u16(header + 0x1A);
    m_sectorShift = u16(header + 0x1E);
    if (!((major == 3 && m_sectorShift == 9) || (major == 4 && m_sectorShift == 12)))
        throw broken(QStringLiteral("неизвестная версия %1 с размером сектора 2^%2.").arg(major).arg(m_sectorShift));
    // The value 6 matches MiniSectorBytes (64 = 2^6), and the cutoff must equal m_miniCutoff, so
    // these constants hold for every accepted file.
    if (u16(header + 0x20) != 6 || u32(header + 0x38) != m_miniCutoff)
        throw broken(QStringLiteral("неверные параметры малых секторов."));
    readAllocationTable();
    readDirectory();
}

std::uint32_t CompoundFile::sectorCount() const
{
    // The first sector-sized block is the header. A partial last sector still counts: with
    // 512-byte sectors, a 1500-byte file has 988 body bytes, which makes 2 sectors, the second
    // padded by sectorAt.
    const qint64 sectorBytes = qint64(1) << m_sectorShift;
    const qint64 body = m_content.size() - sectorBytes;
    return body <= 0 ? 0 : static_cast<std::uint32_t>((body + sectorBytes - 1) / sectorBytes);
}

std::vector<std::uint32_t> CompoundFile::chain(const std::vector<std::uint32_t> &table, std::uint32_t start,
                                               std::uint32_t units) const
{
    std::vector<std::uint32_t> sectors;
    // A chain with more links than the table has entries must revisit one, so counting links
    // catches a loop without a visited set. A start of EndOfChain gives an empty chain.
    for (std::uint32_t sector = start; sector != EndOfChain; sector = table[sector]) {
        if (sector >= units || sector >= table.size())
            throw broken(QStringLiteral("цепочка секторов указывает за пределы файла."));
        if (sectors.size() >= table.size())
            throw broken(QStringLiteral("цепочка секторов замкнута в кольцо."));
        sectors.push_back(sector);
    }
    return sectors;
}

QByteArray CompoundFile::sectorAt(std::uint32_t sector) const
{
    // The last sector of a file may be cut short; what is missing reads as zeros.
    const qint64 sectorBytes = qint64(1) << m_sectorShift;
    // Sector n begins after the header block, at (n + 1) sector sizes.
    QByteArray bytes = m_content.mid((qint64(sector) + 1) * sectorBytes, sectorBytes);
    bytes.append(sectorBytes - bytes.size(), '\0');
    return bytes;
}

QByteArray CompoundFile::readSectors(std::uint32_t start, std::uint64_t size) const
{
    const std::vector<std::uint32_t> sectors = chain(m_fat, start, sectorCount());
    const qint64 sectorBytes = qint64(1) << m_sectorShift;
    // The claimed size is checked against the chain before anything is reserved, so a huge size in
    // a small file throws instead of allocating.
    if (size > sectors.size() * static_cast<std::uint64_t>(sectorBytes))
        throw broken(QStringLiteral("поток длиннее своей цепочки секторов."));
    QByteArray data;
    data.reserve(static_cast<qsizetype>(size));
    for (const std::uint32_t sector : sectors) {
        // Stops copying once enough bytes are held, even when the chain has spare sectors.
        if (static_cast<std::uint64_t>(data.size()) >= size)
            break;
        data += sectorAt(sector);
    }
    data.truncate(static_cast<qsizetype>(size));
    return data;
}

QByteArray CompoundFile::readMiniSectors(std::uint32_t start, std::uint64_t size) const
{
    // Only whole mini sectors present in the mini stream are valid indexes, so mid below never
    // reads past it.
    const auto miniSectors = static_cast<std::uint32_t>(m_miniStream.size() / MiniSectorBytes);
    const std::vector<std::uint32_t> sectors = chain(m_miniFat, start, miniSectors);
    if (size > sectors.size() * std::uint64_t(MiniSectorBytes))
        throw broken(QStringLiteral("малый поток длиннее своей цепочки."));
    QByteArray data;
    data.reserve(static_cast<qsizetype>(size));
    for (const std::uint32_t sector : sectors)
        data += m_miniStream.mid(qsizetype(sector) * MiniSectorBytes, MiniSectorBytes);
    data.truncate(static_cast<qsizetype>(size));
    return data;
}

void CompoundFile::readAllocationTable()
{
    const char *header = m_content.constData();
    const std::uint32_t sectors = sectorCount();
    const std::uint32_t tableSectors = u32(header + 0x2C);
    if (tableSectors > sectors)
        throw broken(QStringLiteral("таблица размещения больше файла."));

    // Where the table's sectors are: the first 109 in the header, the rest in a chain of its own.
    std::vector<std::uint32_t> tableAt;
    // The header holds up to 109 table sector numbers; any more come from the extra chain that
    // starts at the number read next.
    for (int i = 0; i < HeaderAllocationEntries && tableAt.size() < tableSectors; ++i)
        tableAt.push_back(u32(header + 0x4C + 4 * i));
    const qint64 sectorBytes = qint64(1) << m_sectorShift;
    std::uint32_t next = u32(header + 0x44);
    // visited bounds the walk by the number of sectors, so a looping chain throws instead of
    // running forever.
    for (std::uint32_t visited = 0; tableAt.size() < tableSectors; ++visited) {
        if (next >= sectors || visited >= sectors)
            throw broken(QStringLiteral("цепочка таблицы размещения нарушена."));
        const QByteArray sector = sectorAt(next);
        // The last four bytes of each extra sector hold the next sector of this chain, not a table
        // sector.
        const int entries = static_cast<int>(sectorBytes / 4) - 1;
        for (int i = 0; i < entries && tableAt.size() < tableSectors; ++i)
            tableAt.push_back(u32(sector.constData() + 4 * i));
        next = u32(sector.constData() + 4 * entries);
    }

    m_fat.reserve(tableAt.size() * static_cast<std::size_t>(sectorBytes / 4));
    for (const std::uint32_t at : tableAt) {
        if (at >= sectors)
            throw broken(QStringLiteral("сектор таблицы размещения за пределами файла."));
        const QByteArray sector = sectorAt(at);
        for (qsizetype i = 0; i + 4 <= sector.size(); i += 4)
            m_fat.push_back(u32(sector.constData() + i));
    }
}

void CompoundFile::readDirectory()
{
    const char *header = m_content.constData();
    const std::uint32_t directoryStart = u32(header + 0x30);
    // The directory's length is its whole chain, so every entry in its sectors is read.
    const std::size_t directorySectors = chain(m_fat, directoryStart, sectorCount()).size();
    const QByteArray directory = readSectors(directoryStart, directorySectors * (std::uint64_t(1) << m_sectorShift));
    for (qsizetype at = 0; at + EntryBytes <= directory.size(); at += EntryBytes) {
        const char *data = directory.constData() + at;
        Entry entry;
        // The name length is in bytes and includes the terminating character, capped at 64 bytes:
        // "Root Entry" has 22 bytes, which gives 10 characters.
        const int nameBytes = std::min<int>(u16(data + 0x40), 64);
        if (nameBytes >= 2)
            entry.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(data), nameBytes / 2 - 1);
        entry.type = static_cast<std::uint8_t>(data[0x42]);
        entry.left = u32(data + 0x44);
        entry.right = u32(data + 0x48);
        entry.child = u32(data + 0x4C);
        entry.start = u32(data + 0x74);
        entry.size = u64(data + 0x78);
        if (m_sectorShift == 9)
            entry.size &= 0xFFFFFFFFu;  // version 3 leaves the high half undefined
        m_entries.push_back(entry);
    }
    if (m_entries.empty() || m_entries.front().type != RootEntry)
        throw broken(QStringLiteral("нет корневого каталога."));

    const Entry &root = m_entries.front();
    // The root entry's start and size locate the mini stream in regular sectors; small streams are
    // sliced out of it later.
    if (root.size > 0)
        m_miniStream = readSectors(root.start, root.size);
    const std::uint32_t miniTableStart = u32(header + 0x3C);
    if (miniTableStart != EndOfChain) {
        const std::vector<std::uint32_t> sectors = chain(m_fat, miniTableStart, sectorCount());
        const QByteArray table = readSectors(miniTableStart, sectors.size() * (std::uint64_t(1) << m_sectorShift));
        m_miniFat.reserve(static_cast<std::size_t>(table.size() / 4));
        for (qsizetype i = 0; i + 4 <= table.size(); i += 4)
            m_miniFat.push_back(u32(table.constData() + i));
    }
}

std::optional<QByteArray> CompoundFile::stream(QStringView name) const
{
    // The entries of the root storage form a tree through their left and right links.
    std::vector<bool> visited(m_entries.size(), false);
    // Only the tree under the root's child is walked; children of nested storages are never
    // pushed, so only streams placed directly in the root are found. visited turns a link cycle or
    // a shared node into an error.
    std::vector<std::uint32_t> pending{m_entries.front().child};
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id == NoEntry)
            continue;
        if (id >= m_entries.size() || visited[id])
            throw broken(QStringLiteral("каталог ссылается на несуществующий элемент или замкнут в кольцо."));
        visited[id] = true;
        const Entry &entry = m_entries[id];
        // Storage entries with a matching name are skipped. A stream under the 4096-byte cutoff
        // lives in the mini stream, any other in regular sectors.
        if (entry.type == StreamEntry && name.compare(entry.name, Qt::CaseInsensitive) == 0)
            return entry.size < m_miniCutoff ? readMiniSectors(entry.start, entry.size)
                                             : readSectors(entry.start, entry.size);
        pending.push_back(entry.left);
        pending.push_back(entry.right);
    }
    return std::nullopt;
}

QByteArray CompoundFile::withSingleStream(QStringView name, const QByteArray &stream)
{
    constexpr qsizetype SectorBytes = 4096;
    constexpr std::uint32_t EntriesPerSector = SectorBytes / 4;

    QByteArray data = stream;
    // The stream grows to at least 4096 bytes, so its declared size never falls under the cutoff
    // and no mini stream is needed. A 100-byte stream becomes one zero-padded sector, declared as
    // 4096 bytes.
    const qsizetype size = std::max<qsizetype>(data.size(), SectorBytes);
    data.append((size + SectorBytes - 1) / SectorBytes * SectorBytes - data.size(), '\0');
    const auto streamSectors = static_cast<std::uint32_t>(data.size() / SectorBytes);
    const std::uint32_t directorySector = streamSectors;
    std::uint32_t tableSectors = 1;
    // The table must have an entry for every sector, its own included: a 10-sector stream needs 10
    // + 1 + 1 = 12 entries, which fit in one sector of 1024 entries.
    while (streamSectors + 1 + tableSectors > tableSectors * EntriesPerSector)
        ++tableSectors;
    // All table sectors must be listed in the header's 109 slots, because no extra chain is
    // written.
    if (tableSectors > HeaderAllocationEntries)
        throw SheetError::tooLarge(QStringLiteral("Поток книги больше, чем можно передать для чтения."));

    QByteArray header(SectorBytes, '\0');
    header.replace(0, Signature.size(), Signature);
    put16(header, 0x18, 0x003E);
    put16(header, 0x1A, 4);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 12);
    put16(header, 0x20, 6);
    put32(header, 0x28, 1);  // sectors of the directory
    put32(header, 0x2C, tableSectors);
    put32(header, 0x30, directorySector);
    put32(header, 0x38, 4096);
    put32(header, 0x3C, EndOfChain);
    put32(header, 0x44, EndOfChain);
    // The table sectors follow the directory sector directly.
    for (int i = 0; i < HeaderAllocationEntries; ++i)
        put32(header, 0x4C + 4 * i, std::uint32_t(i) < tableSectors ? directorySector + 1 + i : FreeSector);

    QByteArray directory(SectorBytes, '\0');
    // One directory sector holds 32 entries; the unused ones get NoEntry links, so a reader finds
    // no extra nodes.
    for (qsizetype at = 0; at < SectorBytes; at += EntryBytes) {
        put32(directory, at + 0x44, NoEntry);
        put32(directory, at + 0x48, NoEntry);
        put32(directory, at + 0x4C, NoEntry);
    }
    auto putEntry = [&directory](int index, QStringView entryName, std::uint8_t type, std::uint32_t child,
                                 std::uint32_t start, std::uint32_t entrySize) {
        const qsizetype at = qsizetype(index) * EntryBytes;
        // 31 characters plus the terminator fill the 64 bytes a name may use, and the length field
        // counts that terminator.
        const qsizetype characters = std::min<qsizetype>(entryName.size(), 31);
        for (qsizetype i = 0; i < characters; ++i)
            put16(directory, at + 2 * i, entryName[i].unicode());
        put16(directory, at + 0x40, static_cast<std::uint16_t>((characters + 1) * 2));
        directory[at + 0x42] = static_cast<char>(type);
        directory[at + 0x43] = 1;  // black, as a tree of one node is
        put32(directory, at + 0x4C, child);
        put32(directory, at + 0x74, start);
        put32(directory, at + 0x78, entrySize);
    };
    // The root's EndOfChain start and zero size mean no mini stream; the stream entry starts at
    // sector 0, where the stream is placed.
    putEntry(0, u"Root Entry", RootEntry, 1, EndOfChain, 0);
    putEntry(1, name, StreamEntry, NoEntry, 0, static_cast<std::uint32_t>(size));

    QByteArray table(tableSectors * SectorBytes, '\0');
    // Stream sectors link one to the next, with the last and the single directory sector ending
    // their chains. The table's own sectors carry the allocation mark, and every other entry is
    // free.
    for (std::uint32_t i = 0; i < tableSectors * EntriesPerSector; ++i) {
        std::uint32_t next = FreeSector;
        if (i + 1 < streamSectors)
            next = i + 1;
        else if (i + 1 == streamSectors || i == directorySector)
            next = EndOfChain;
        else if (i > directorySector && i <= directorySector + tableSectors)
            next = AllocationSector;
        put32(table, qsizetype(i) * 4, next);
    }
    // Matches what the reader expects: header block first, then stream sectors from 0, the
    // directory at streamSectors, and the table after it.
    return header + data + directory + table;
}
