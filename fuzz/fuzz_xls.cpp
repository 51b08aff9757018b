// The .xls reader, FreeXL included, on any bytes: a compound file as it is, anything else as the
// workbook stream of a compound file that is otherwise whole, so the records themselves are
// fuzzed.

#include "fuzzlimits.h"

#include "io/compoundfile.h"
#include "io/sheeterror.h"
#include "io/xlsreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const QByteArray content = input.startsWith(QByteArray::fromHex("d0cf11e0"))
                                       ? input
                                       : CompoundFile::withSingleStream(u"Workbook", input);
        XlsReader(fuzzLimits()).readContent(content);
    } catch (const SheetError &) {
    }
    return 0;
}
