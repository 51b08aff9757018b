/*
 * Switches the C library's number formatting to ru_RU.UTF-8 while an object lives. The locale is
 * compiled once per process with localedef into a temporary folder, and LOCPATH points the C
 * library at it. The constructor checks that snprintf now prints 1.5 as "1,5" and keeps the reason
 * in m_error otherwise. The destructor sets LC_NUMERIC back to "C".
 */
#include "russiannumbers.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>

namespace {

// The folder the locale was built into, or the reason it could not be.
QByteArray buildLocale(QString &folder)
{
    // These statics live until the program ends. The locale is built on the first call only, and
    // later objects reuse the folder and any error from that attempt.
    static QTemporaryDir locales;
    static QByteArray error;
    static bool built = false;
    folder = locales.path();
    if (built)
        return error;
    built = true;
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                     locales.filePath(QStringLiteral("ru_RU.UTF-8"))});
    // This waits up to two minutes. Only a timeout or a crash counts as failure here; a locale
    // that was not built shows up as a setlocale failure in the constructor.
    if (!localedef.waitForFinished(120000) || localedef.exitStatus() != QProcess::NormalExit)
        error = "localedef did not finish: " + localedef.errorString().toUtf8();
    return error;
}

} // namespace

RussianNumbers::RussianNumbers()
{
    QString folder;
    m_error = buildLocale(folder);
    if (!m_error.isEmpty())
        return;
    // LOCPATH must be set before setlocale, or the C library would not find a locale built outside
    // its usual folders.
    qputenv("LOCPATH", QFile::encodeName(folder));
    char text[16];
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        m_error = "setlocale(LC_NUMERIC, ru_RU.UTF-8) failed";
    else if (std::snprintf(text, sizeof text, "%.1f", 1.5) <= 0 || QByteArray(text) != "1,5")
        m_error = "the locale writes 1.5 as " + QByteArray(text);
}

RussianNumbers::~RussianNumbers()
{
    std::setlocale(LC_NUMERIC, "C");
}
