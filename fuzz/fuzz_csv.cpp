// The .csv reader on any bytes.

#include "fuzzlimits.h"

#include "io/csvreader.h"
#include "io/sheeterror.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // fromRawData wraps the fuzzer's buffer without copying; it is valid only during this call.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        // A SheetError is the expected refusal.
        CsvReader(fuzzLimits()).readContent(input);
    } catch (const SheetError &) {
    }
    return 0;
}
