#pragma once

#include <QString>

#include <stdexcept>

// A spreadsheet that cannot be imported. Carries the message the user sees (in Russian, with what
// to do) and a detail line: the library's own words or the exact fault found in the file.
class SheetError : public std::runtime_error
{
public:
    enum class Kind {
        Unreadable,     // the file cannot be opened or read
        Unsupported,    // a file type, version or protection the import does not read
        WrongContent,   // the content is not what the file's extension says
        Damaged,        // the structure is broken or contradicts itself
        TooLarge,       // it asks for more than the limits allow
        EmptyFirstCell, // the top-left cell is empty: there is no block with titles to read
    };

    SheetError(Kind kind, const QString &message, const QString &detail = QString());

    static SheetError unreadable(const QString &detail);
    static SheetError unsupported(const QString &message, const QString &detail = QString());
    // formatName as the user knows the format: "Excel (.xlsx)".
    static SheetError wrongContent(const QString &formatName, const QString &detail = QString());
    static SheetError damaged(const QString &detail);
    static SheetError tooLarge(const QString &detail);
    static SheetError emptyFirstCell();
    static SheetError passwordProtected();
    static SheetError excel95();

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    // The message with the detail on a line of its own, as a window shows it.
    QString fullText() const;

private:
    Kind m_kind;
    QString m_message;
    QString m_detail;
};
