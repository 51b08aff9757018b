#include "reportobject.h"

#include "format/textbytes.h"
#include "format/writewhole.h"
#include "reporterror.h"
#include "reportkind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ReportObject::ReportObject(const QString &builtInTemplate, const QString &pageFooter)
    : m_templateText(builtInTemplate), m_pageFooter(pageFooter)
{
}

ReportObject ReportObject::ofKind(int kind)
{
    const ReportKind *found = ReportKind::find(kind);
    if (!found)
        return ReportObject(QString());
    return ReportObject(found->builtInTemplate(), found->pageFooter ? QString::fromUtf16(found->pageFooter)
                                                                    : ReportDocument::defaultFooter());
}

bool ReportObject::load(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    const auto unreadable = [&path, &file] {
        return ReportError(QStringLiteral("Не удалось прочитать форму отчета «%1». Проверьте, что файл доступен для "
                                          "чтения, и повторите.")
                               .arg(QDir::toNativeSeparators(path)),
                           file.errorString());
    };
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable();
    // A read that fails midway returns what it got; taken as the form, an empty or cut text would
    // be saved over the sound file.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw unreadable();
    // Our forms are saved in UTF-8; a form written by hand elsewhere may be in Windows-1251, and
    // read as UTF-8 its Russian text would be lost at the next save.
    m_templateText = textOfBytes(bytes);
    m_fileName = path;
    return true;
}

void ReportObject::save(const QString &path)
{
    const auto failed = [&path](const QString &detail) {
        return ReportError(QStringLiteral("Не удалось сохранить форму отчета в файл «%1». Проверьте, что папка "
                                          "существует и в нее можно писать, и повторите.")
                               .arg(QDir::toNativeSeparators(path)),
                           detail);
    };
    if (const std::optional<QString> reason = writeFileWhole(path, m_templateText.toUtf8()))
        throw failed(*reason);
    m_fileName = path;
}
