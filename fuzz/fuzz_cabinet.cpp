// Feeds arbitrary bytes to the cabinet reader from memory: it must refuse them with ArchiveError
// or read them, never crash, leak or write a file.
#include "archive/archiveerror.h"
#include "archive/cabinet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Checksums would stop nearly every mutated data block before decompression; without them the
// fuzzer reaches the decompressor and the handling of what it yields.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("GCAB_SKIP_CHECKSUM", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const QList<ArchiveEntry> entries =
            Cabinet::readBytes(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
        // Touch every byte handed out, so a wrong size shows as an overflow.
        unsigned sum = 0;
        for (const ArchiveEntry &entry : entries) {
            for (const char byte : entry.data())
                sum += unsigned(byte);
        }
        return sum == 1 ? 0 : 0;
    } catch (const ArchiveError &) {
        return 0;
    }
}
