#pragma once

#include "sheetreader.h"

// Text tables (.csv): UTF-8 (with or without its byte order mark) or, when the bytes are not
// UTF-8, Windows-1251; fields separated by ";" (as Excel writes them with Russian settings) or
// ","; fields in double quotes may hold separators, line breaks and doubled quotes. The cells
// are taken as written.
class CsvReader : public SheetReader
{
public:
    explicit CsvReader(const SheetLimits &limits = SheetLimits()) : SheetReader(limits) {}

    QList<QStringList> readContent(const QByteArray &content) const override;
    QString formatName() const override { return QStringLiteral("CSV (.csv)"); }

protected:
    bool recognizes(const QByteArray &content) const override;
};
