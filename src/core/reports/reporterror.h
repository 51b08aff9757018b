#pragma once

#include <QDir>
#include <QString>

#include <cstring>
#include <stdexcept>

// A report that cannot be made: a template with a fault, or an export that cannot be written.
// message() is the Russian text the window shows, saying what to do; detail() keeps the library's
// own words when there are any. A fault of a template carries its place, line and column from 1.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message, const QString &detail = QString(), int line = 0, int column = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail), m_line(line),
          m_column(column)
    {
    }

    // An export file that cannot be written.
    static ReportError fileNotWritten(const QString &path, const QString &detail)
    {
        return ReportError(QStringLiteral("Не удалось записать файл «%1». Проверьте, что папка существует, в нее "
                                          "можно писать и на диске достаточно места, и повторите экспорт.")
                               .arg(QDir::toNativeSeparators(path)),
                           detail);
    }
    // The same, for a workbook the spreadsheet library could not finish: its own words, and the
    // system's reason when it had one (a full disk).
    static ReportError workbookNotWritten(const QString &path, const char *libraryMessage, int systemError)
    {
        QString detail = QString::fromUtf8(libraryMessage);
        if (systemError != 0)
            detail += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(systemError));
        return fileNotWritten(path, detail);
    }

    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    QString m_message;
    QString m_detail;
    int m_line;
    int m_column;
};
