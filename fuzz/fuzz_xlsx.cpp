// The .xlsx reader on any bytes: a zip archive as it is, anything else as the XML of the first
// worksheet inside a package that is otherwise whole.

#include "fuzzlimits.h"
#include "zippackage.h"

#include "io/sheeterror.h"
#include "io/xlsxreader.h"

#include <cstddef>
#include <cstdint>

namespace {

// The relationships namespace used by the workbook and by every relationship type below.
const QByteArray Relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A minimal package: the root relationships point to the workbook, which lists one sheet under
// rId1, and the workbook's relationships lead to the sheet, the shared strings and the styles. The
// shared strings hold one plain string and one split into two runs; the styles define custom
// format 164 and use built-in 0 and 14, so style indices 0 to 2 resolve. A sheet can therefore
// refer to shared strings 0 and 1 and to all three styles.
QByteArray packageAround(const QByteArray &sheet)
{
    return zipInMemory({
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + Relationships
                            + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns:r=\"" + Relationships
                                + "\"><sheets><sheet name=\"1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"" + Relationships
             + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + Relationships
             + "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" + Relationships
             + "/styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", "<sst><si><t>Название</t></si><si><r><t>Це</t></r><r><t>на</t></r></si></sst>"},
        {"xl/styles.xml", "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"0.00\"/></numFmts>"
                          "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml", sheet},
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Input starting with "PK", the zip signature, is read as a whole package; anything else is
    // placed in the package as its only worksheet.
    const QByteArray content = input.startsWith("PK") ? input : packageAround(input);
    try {
        // A SheetError is the expected refusal; any other exception or a crash escapes this
        // target.
        XlsxReader(fuzzLimits()).readContent(content);
    } catch (const SheetError &) {
    }
    return 0;
}
