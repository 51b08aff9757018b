#pragma once

#include <QString>

#include <stdexcept>

// An archive or a table file that the program refuses to read or could not write. Carries the
// text the user sees (in Russian, with what to do) and, apart from it, the library's own message,
// which the window shows as a detail line.
class ArchiveError : public std::runtime_error
{
public:
    enum class Reason {
        CannotOpen,              // the file cannot be opened or read
        CannotWrite,             // the archive cannot be written
        NotCabinet,              // no cabinet signature
        Damaged,                 // a cabinet whose structure or data is broken or cut short
        UnsupportedCompression,  // LZX, Quantum or an unknown method
        UnsafeName,              // a name that would leave the target folder
        DuplicateName,           // two entries under one name
        TooLarge,                // declared sizes beyond what the file can hold, or a table too large
        NotTable,                // an entry that is neither an SQLite nor a Paradox table
        DamagedTable,            // a table file whose structure or values are broken
        EncryptedTable,          // a Paradox table protected by a password
        NoVersion,               // no "version.txt" as the first entry
        WrongVersion,            // made by another version of the program
        WrongLayout,             // a table file without its table, with other fields or values
        MissingTables,           // the archive lacks the tables the command needs
    };

    ArchiveError(Reason reason, const QString &message, const QString &detail = QString());

    Reason reason() const { return m_reason; }
    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    // The message, and the library's own text on a line below it when there is one.
    QString fullText() const;

private:
    Reason m_reason;
    QString m_message;
    QString m_detail;
};
