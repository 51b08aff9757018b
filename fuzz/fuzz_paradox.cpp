// Feeds arbitrary bytes to the Paradox table reader, which reads from memory: it must refuse
// them with ArchiveError or read them, never crash or hang. No temporary file is involved.
#include "archive/archiveerror.h"
#include "archive/paradoxtable.h"
#include "archive/tablefile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        TableFile::detect(bytes);
        const TableData table = ParadoxTable::read(bytes, QStringLiteral("fuzz.DB"));
        return table.rows.size() < 0 ? 1 : 0;
    } catch (const ArchiveError &) {
        return 0;
    }
}
