#pragma once

#include "archiveentry.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

// Cabinet archives (MS-ZIP) of the backup and the catalog exchange: a thin layer over the
// archive library that keeps the entries in archive order and refuses whatever could hurt the
// program. Every refusal throws ArchiveError.
//
// Reading refuses, before anything is decompressed: a file that is no cabinet or is cut short;
// a folder compressed otherwise than MS-ZIP or not at all (LZX, Quantum); an entry name that is
// empty or absolute, holds "/", "..", a drive colon or a control character; two entries under
// one name (letter case ignored, as on the system that writes such archives); and declared sizes
// that the file cannot hold (see MaxExpansion). A name may lie in subfolders ("Архив\BSmeta.DB"):
// the backups of the database folder hold its subfolders' tables so; they are listed, never
// extracted under their names, and whoever reads the archive looks for the names it knows.
// Entry names flagged as UTF-8 are read as UTF-8, all others as Windows-1251.
class Cabinet
{
public:
    // DEFLATE, which MS-ZIP uses, expands its input at most about 1032 times; an archive whose
    // entries declare more than MaxExpansion times its own size is damaged or hostile.
    static constexpr qint64 MaxExpansion = 1100;
    // All entries of an archive are held in memory together. No database of this program comes
    // near 1 GiB; a larger total is refused before any memory is taken.
    static constexpr qint64 MaxTotalSize = qint64(1) << 30;

    // Writes the entries, in the given order, into one MS-ZIP folder of a new cabinet at
    // filePath. The file is written beside the target and moved over it only when complete, so
    // a failure leaves an existing file as it was. More than MaxTotalSize bytes are refused.
    static void write(const QString &filePath, const QList<ArchiveEntry> &entries);

    // All entries of the cabinet at filePath, in archive order.
    static QList<ArchiveEntry> read(const QString &filePath);

    // An entry extracted into a folder: its name in the archive and the file that holds it.
    struct ExtractedFile
    {
        QString name;
        QString path;
    };
    // Extracts all entries of the cabinet at filePath into the existing folder, with the same
    // checks as read() made first; for archives too large to hold in memory. The files are named
    // by their position ("entry1" ...), never by the names the archive stores. Returns them in
    // archive order.
    static QList<ExtractedFile> extract(const QString &filePath, const QString &folder);
    // The same from a cabinet already in memory; the result does not refer to `archive`.
    static QList<ArchiveEntry> readBytes(QByteArrayView archive);

    // True for a file name, or one in subfolders joined by "\", that stays inside whatever
    // folder it is put in.
    static bool isSafeName(const QString &name);
};
