// The .ods reader on any bytes: a zip archive as it is, anything else as the content.xml of a
// package that is otherwise whole.

#include "fuzzlimits.h"
#include "zippackage.h"

#include "io/odsreader.h"
#include "io/sheeterror.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QByteArray content = input.startsWith("PK")
                                   ? input
                                   : zipInMemory({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                                  {"content.xml", input}});
    try {
        OdsReader(fuzzLimits()).readContent(content);
    } catch (const SheetError &) {
    }
    return 0;
}
