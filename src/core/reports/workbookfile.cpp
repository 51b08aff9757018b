#include "workbookfile.h"

#include "reporterror.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cerrno>
#include <memory>

namespace WorkbookFile {

namespace {

// Every part of a workbook is an XML document, and a cut one does not parse to its end. Empty
// when the part is whole, else what is wrong with it.
QString problemOfPart(const QString &part, const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return QString();
    if (bytes.isEmpty() || reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return QStringLiteral("Часть книги «%1» записана не полностью: проверьте, что в папке временных файлов «%2» "
                              "достаточно места.")
            .arg(part, QDir::toNativeSeparators(QDir::tempPath()));
    return QStringLiteral("Часть книги «%1» не читается: %2").arg(part, reader.errorString());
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
        QByteArray bytes;
        if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(
                zip_fopen_index(archive.get(), zip_uint64_t(index), 0), &zip_fclose);
            bytes.resize(qsizetype(stat.size));
            if (!entry || zip_fread(entry.get(), bytes.data(), stat.size) != zip_int64_t(stat.size))
                bytes.clear();
        }
        const QString problem = problemOfPart(name, bytes);
        if (!problem.isEmpty())
            throw ReportError::fileNotWritten(path, problem);
    }
}

// The thread's locale with the numbers of "C": the messages and the rest stay the user's.
locale_t pointLocale()
{
    const locale_t base = duplocale(uselocale(static_cast<locale_t>(nullptr)));
    if (!base)
        return static_cast<locale_t>(nullptr);
    const locale_t point = newlocale(LC_NUMERIC_MASK, "C", base);
    if (!point)
        freelocale(base);
    return point;
}

} // namespace

PointDecimals::PointDecimals()
    : m_point(pointLocale()), m_before(m_point ? uselocale(m_point) : static_cast<locale_t>(nullptr))
{
}

PointDecimals::~PointDecimals()
{
    if (m_point) {
        uselocale(m_before);
        freelocale(m_point);
    }
}

QByteArray cellText(const QString &text)
{
    // The format writes characters it cannot carry as _xHHHH_, and readers take any such text
    // for one: "_x0041_" typed by the user would read back as "A". The underscore that opens it
    // is written as the escape of an underscore, so the letters stay as typed.
    static const QRegularExpression readsAsEscape(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    const auto escaped = [](QString text) { return text.replace(readsAsEscape, QStringLiteral("_x005F_")); };
    QString typed = text;
    typed.remove(QChar(0xFFFE));
    typed.remove(QChar(0xFFFF));
    // Cut whole typed characters, never an escape in two: each one cut takes at least one
    // written character off.
    QString written = escaped(typed);
    while (written.size() > CellTextLimit) {
        typed.chop(written.size() - CellTextLimit);
        written = escaped(typed);
    }
    return written.toUtf8();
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
