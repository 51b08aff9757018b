#pragma once

#include "sheetreader.h"

// Excel workbooks of 2007 and later (.xlsx): the package's relationships lead to the first
// worksheet, read as a stream with the shared strings and the number formats of the styles.
class XlsxReader : public SheetReader
{
public:
    explicit XlsxReader(const SheetLimits &limits = SheetLimits()) : SheetReader(limits) {}

    QList<QStringList> readContent(const QByteArray &content) const override;
    QString formatName() const override { return QStringLiteral("Excel (.xlsx)"); }

protected:
    bool recognizes(const QByteArray &content) const override;
};
