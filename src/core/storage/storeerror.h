#pragma once

#include <QString>

#include <stdexcept>

// A statement the store rejected, or a store that cannot be reached. Carries what the user is told
// (in Russian, with what to do) and, as a detail line, the store's own message.
class StoreError : public std::runtime_error
{
public:
    enum class Kind {
        Other,
        Busy,         // another workstation holds the database longer than we wait
        ReadOnly,     // no right to write the database file or its folder
        Damaged,      // not a database, or a damaged one
        Unreachable,  // the file or the server cannot be opened
        WriteRefused, // the disk refused to write a file: full, or over a quota or size limit
        KeyTaken,     // a key another workstation took at the same moment
        Stale         // the row a window shows is gone or changed elsewhere: the window must read again
    };

    explicit StoreError(const QString &message, const QString &detail = QString(), Kind kind = Kind::Other)
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail), m_kind(kind)
    {
    }

    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    Kind kind() const { return m_kind; }
    // The message, and the store's own text on a line below it when there is one.
    QString fullText() const { return m_detail.isEmpty() ? m_message : m_message + u'\n' + m_detail; }

private:
    QString m_message;
    QString m_detail;
    Kind m_kind;
};
