#include "workbookfile.h"

#include "reporterror.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <cerrno>
#include <memory>

namespace WorkbookFile {

namespace {

// Every part of a workbook is an XML document, and a cut one does not parse to its end.
bool isWholeXml(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

QString partNotWhole(const QString &part)
{
    return QStringLiteral("Часть книги «%1» записана не полностью: проверьте, что в папке временных файлов «%2» "
                          "достаточно места.")
        .arg(part, QDir::toNativeSeparators(QDir::tempPath()));
}

void checkEveryPart(const QString &path)
{
    int openError = 0;
    const std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &openError), &zip_discard);
    if (!archive)
        throw ReportError::fileNotWritten(path, QStringLiteral("Записанная книга не читается (zip %1).").arg(openError));
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const QString name = QString::fromUtf8(zip_get_name(archive.get(), zip_uint64_t(index), 0));
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            throw ReportError::fileNotWritten(path, partNotWhole(name));
        const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(
            zip_fopen_index(archive.get(), zip_uint64_t(index), 0), &zip_fclose);
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        if (!entry || zip_fread(entry.get(), bytes.data(), stat.size) != zip_int64_t(stat.size) || !isWholeXml(bytes))
            throw ReportError::fileNotWritten(path, partNotWhole(name));
    }
}

} // namespace

PointDecimals::PointDecimals()
    : m_point(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr))),
      m_before(m_point ? uselocale(m_point) : static_cast<locale_t>(nullptr))
{
}

PointDecimals::~PointDecimals()
{
    if (m_point) {
        uselocale(m_before);
        freelocale(m_point);
    }
}

lxw_workbook *create(const QString &path)
{
    QByteArray scratchFolder = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.tmpdir = scratchFolder.data();
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!workbook)
        throw ReportError::fileNotWritten(path, QString());
    return workbook;
}

void close(lxw_workbook *workbook, const QString &path)
{
    errno = 0;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw ReportError::workbookNotWritten(path, lxw_strerror(error), errno);
    checkEveryPart(path);
}

} // namespace WorkbookFile
