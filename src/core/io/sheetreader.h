#pragma once

#include "sheetlimits.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Reads the block of data around the top-left cell of a spreadsheet's first worksheet (what
// Excel calls the current region of A1) as rows of text: the first row, the column titles,
// first; every row as wide as the block. Numbers arrive as the sheet shows them ("12.3", "1500",
// "12.30" under a format of two decimals, "." as the decimal point), dates as "dd.mm.yyyy", and
// formula cells with the result the file stores.
//
// One implementation per file format; forFile() chooses by the file's extension. Every fault,
// from an unreadable file to a hostile one, ends in a SheetError; a file whose top-left cell is
// empty gives the kind EmptyFirstCell.
class SheetReader
{
public:
    explicit SheetReader(const SheetLimits &limits) : m_limits(limits) {}
    virtual ~SheetReader() = default;

    // The reader for the file's extension: .xls, .xlsx, .ods or .csv. Throws SheetError for any
    // other.
    static std::unique_ptr<SheetReader> forFile(const QString &path, const SheetLimits &limits = SheetLimits());
    // The block of the file at path, read by the reader its extension chooses.
    static QList<QStringList> readFile(const QString &path, const SheetLimits &limits = SheetLimits());

    // Reads the file whole (within the size limit), checks that its content is of this format
    // (a renamed text file is refused) and gives its block.
    QList<QStringList> read(const QString &path) const;
    // The block of content already in memory. Safe on any bytes whatever: it is what the fuzz
    // targets call.
    virtual QList<QStringList> readContent(const QByteArray &content) const = 0;

    // The format as the user knows it: "Excel (.xlsx)".
    virtual QString formatName() const = 0;

protected:
    // Whether the content starts as a file of this format does.
    virtual bool recognizes(const QByteArray &content) const = 0;

    const SheetLimits &limits() const { return m_limits; }

private:
    SheetLimits m_limits;
};
