#pragma once

#include "tabledata.h"

#include <QByteArrayView>
#include <QString>

// Reads a Paradox table file (.DB) of the system this program replaces, through pxlib, from
// memory: no temporary file is written.
//
// Values by field type: alpha as text, decoded from the table's code page (Windows-1251, the
// code page of those tables, unless the header names DOS code page 866); money and number as
// Money, rounded to four places; BCD as Money from its decimal digits, never through a binary
// fraction; short, long and autoincrement integers as int; logical as bool; date as QDate, time
// as QTime, timestamp as QDateTime; bytes as QByteArray. An empty field is a null QVariant. Memo
// and BLOb fields keep their text in a separate file that backups do not carry; they read as
// null.
class ParadoxTable
{
public:
    // A table is held whole, a few dozen bytes a value, and a file of tiny records would take
    // some seventy times its size: a table of more values (records times fields) than this,
    // more than half a gigabyte held, is refused before its records are read. The largest
    // tables of that system hold a small part of it.
    static constexpr qint64 MaxValues = qint64(1) << 24;

    // Throws ArchiveError (DamagedTable, EncryptedTable, TooLarge) naming `tableName` in its
    // message.
    static TableData read(QByteArrayView bytes, const QString &tableName);
};
