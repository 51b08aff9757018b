/*
 * Builds and checks the version line that opens each archive. entry() encodes the current line
 * with CR LF in Windows-1251. read() takes the bytes up to the first CR or LF and decodes them
 * with textOfBytes. check() requires the first entry to be named "version.txt" in any letter case
 * and its line to equal the expected text, and throws NoVersion or WrongVersion otherwise.
 */
#include "versionline.h"

#include "archiveerror.h"
#include "format/textbytes.h"

#include <QStringEncoder>

namespace {

// A hostile file could hold a line of any length; the message shows its start.
constexpr qsizetype ShownLineLength = 100;

} // namespace

QString VersionLine::current()
{
    return QStringLiteral("Корвена 3.0");
}

QString VersionLine::older()
{
    return QStringLiteral("Корвена 2.5");
}

QString VersionLine::fileName()
{
    return QStringLiteral("version.txt");
}

ArchiveEntry VersionLine::entry()
{
    QStringEncoder encoder("windows-1251");
    const QByteArray line = encoder.encode(current() + QStringLiteral("\r\n"));
    return ArchiveEntry(fileName(), line);
}

QString VersionLine::read(QByteArrayView bytes)
{
    qsizetype end = 0;
    // Stops at the first CR or LF, whichever comes first. Bytes with no line end give the whole
    // input as the line, and empty bytes give an empty line.
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    return textOfBytes(bytes.first(end));
}

void VersionLine::check(const QList<ArchiveEntry> &entries, const QString &expected)
{
    // An empty archive is checked under an empty name, which never equals the file name, so it
    // always ends in NoVersion.
    if (entries.isEmpty())
        check(QString(), QByteArrayView(), expected);
    else
        check(entries.first().name(), entries.first().data(), expected);
}

void VersionLine::check(const QString &firstName, QByteArrayView firstBytes, const QString &expected)
{
    if (firstName.compare(fileName(), Qt::CaseInsensitive) != 0)
        throw ArchiveError(ArchiveError::Reason::NoVersion,
                           QStringLiteral("Загрузка отменена. Не определена версия программы, создавшей этот файл."));
    const QString line = read(firstBytes);
    // The comparison is exact, so trailing spaces or another letter case count as a different
    // version. Only the first ShownLineLength characters go into the message.
    if (line != expected)
        throw ArchiveError(ArchiveError::Reason::WrongVersion,
                           QStringLiteral("Это данные от ") + line.left(ShownLineLength) + u'.');
}
