/*
 * Picks a reader by the file's extension and runs the reading steps every format shares. Those
 * steps are: open the file, enforce the byte limit, check that the content starts as the chosen
 * format does, then hand the bytes to that format's readContent. When the check refuses the file,
 * describeContent adds a sentence about what the bytes look like instead.
 */
#include "sheetreader.h"

#include "csvreader.h"
#include "odsreader.h"
#include "sheeterror.h"
#include "xlsreader.h"
#include "xlsxreader.h"

#include <QFile>
#include <QFileInfo>

namespace {

// What the content looks like, for the detail of a refusal.
QString describeContent(const QByteArray &content)
{
    // The two signature checks come before the text test, so a binary package of another kind is
    // named for what it is. Only after them does the lack of a zero byte in the first 4096 bytes
    // count as text.
    if (content.isEmpty())
        return QStringLiteral("Файл пуст.");
    if (content.startsWith("PK\x03\x04"))
        return QStringLiteral("Файл является архивом zip другого формата.");
    if (content.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return QStringLiteral("Файл является документом Microsoft Office 97–2003 другого типа.");
    if (!content.left(4096).contains('\0'))
        return QStringLiteral("Файл является текстовым.");
    return QStringLiteral("Файл имеет неизвестный формат.");
}

} // namespace

std::unique_ptr<SheetReader> SheetReader::forFile(const QString &path, const SheetLimits &limits)
{
    // The suffix is lower-cased, so "Data.XLSX" picks the xlsx reader; only the last suffix
    // counts, so "a.tar.csv" is CSV. A name without one gives an empty suffix and the refusal says
    // so.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xls")
        return std::make_unique<XlsReader>(limits);
    if (suffix == u"xlsx")
        return std::make_unique<XlsxReader>(limits);
    if (suffix == u"ods")
        return std::make_unique<OdsReader>(limits);
    if (suffix == u"csv")
        return std::make_unique<CsvReader>(limits);
    throw SheetError::unsupported(QStringLiteral("Файлы этого типа не импортируются. Выберите таблицу Excel "
                                                 "(.xls, .xlsx), OpenDocument (.ods) или CSV (.csv)."),
                                  suffix.isEmpty() ? QStringLiteral("У файла нет расширения.")
                                                   : QStringLiteral("Расширение файла: .%1.").arg(suffix));
}

QList<QStringList> SheetReader::readFile(const QString &path, const SheetLimits &limits)
{
    return forFile(path, limits)->read(path);
}

QList<QStringList> SheetReader::read(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetError::unreadable(file.errorString());
    // Refuses an oversized file from its reported size, before any of it is read.
    if (file.size() > m_limits.maxFileBytes)
        throw SheetError::tooLarge(QStringLiteral("Файл занимает %1 байт, допустимо не больше %2.")
                                       .arg(file.size())
                                       .arg(m_limits.maxFileBytes));
    // Never more than the limit, even from a file that grows while it is read.
    const QByteArray content = file.read(m_limits.maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw SheetError::unreadable(file.errorString());
    // Reading one byte past the limit is enough to tell: with a limit of 1000, a file grown to
    // 5000 bytes yields 1001 bytes and is refused here.
    if (content.size() > m_limits.maxFileBytes)
        throw SheetError::tooLarge(QStringLiteral("Файл больше %1 байт.").arg(m_limits.maxFileBytes));
    // Only the start of the content is checked, so a renamed file fails here with a clear message
    // rather than deep inside the parser.
    if (!recognizes(content))
        throw SheetError::wrongContent(formatName(), describeContent(content));
    return readContent(content);
}
