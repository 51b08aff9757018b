#pragma once

#include "sheetreader.h"

// Excel 97–2003 workbooks (.xls). The compound file and the workbook stream are checked and the
// cells decoded by XlsWorkbook; FreeXL reads the shared strings from the plain workbook
// XlsWorkbook builds of them, written to a temporary file for it (the library reads only files).
class XlsReader : public SheetReader
{
public:
    explicit XlsReader(const SheetLimits &limits = SheetLimits()) : SheetReader(limits) {}

    QList<QStringList> readContent(const QByteArray &content) const override;
    QString formatName() const override { return QStringLiteral("Excel 97–2003 (.xls)"); }

protected:
    bool recognizes(const QByteArray &content) const override;
};
