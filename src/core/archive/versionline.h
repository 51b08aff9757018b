#pragma once

#include "archiveentry.h"

#include <QList>
#include <QString>

// The first entry of every backup and exchange archive: "version.txt", one line naming the
// program version that wrote the archive, ended by CR LF. A restore reads an archive only when
// that line is the one it expects.
class VersionLine
{
public:
    // The line of this program's archives, and that of the older version whose database can be
    // loaded.
    static QString current();
    static QString older();

    static QString fileName();
    // "version.txt" with the current line, in Windows-1251 like the archives of the system this
    // program replaces, so either program reads the other's line.
    static ArchiveEntry entry();

    // The first line of a version file: UTF-8 when the bytes are valid UTF-8, Windows-1251
    // otherwise.
    static QString read(QByteArrayView bytes);

    // Checks that the archive starts with "version.txt" and that its first line is exactly
    // `expected`; throws ArchiveError otherwise (NoVersion, WrongVersion) with the message the
    // user sees.
    static void check(const QList<ArchiveEntry> &entries, const QString &expected);
    // The same for the name and bytes of the first entry (no name when the archive is empty).
    static void check(const QString &firstName, QByteArrayView firstBytes, const QString &expected);
};
