#pragma once

#include "sheetreader.h"

// OpenDocument spreadsheets (.ods): the first table of content.xml, with the decimals of the
// number styles its cells use. Repeated rows and cells are expanded only as far as the block
// reaches.
class OdsReader : public SheetReader
{
public:
    explicit OdsReader(const SheetLimits &limits = SheetLimits()) : SheetReader(limits) {}

    QList<QStringList> readContent(const QByteArray &content) const override;
    QString formatName() const override { return QStringLiteral("OpenDocument (.ods)"); }

protected:
    bool recognizes(const QByteArray &content) const override;
};
