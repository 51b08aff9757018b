#pragma once

#include <QByteArray>
#include <QString>

#include <locale.h>

struct lxw_workbook;

// The start and the end of writing one workbook through the spreadsheet library.
namespace WorkbookFile {

// Numbers in the workbook written with a decimal point, for as long as the object lives, whatever
// the user's locale. The library formats numbers with the C library, which takes the locale's
// decimal comma, and a comma in a number makes the file unreadable. The setting is this thread's
// alone.
class PointDecimals
{
public:
    PointDecimals();
    ~PointDecimals();
    PointDecimals(const PointDecimals &) = delete;
    PointDecimals &operator=(const PointDecimals &) = delete;

private:
    locale_t m_point;
    locale_t m_before;
};

// A worksheet cell holds at most 32,767 characters.
inline constexpr int CellTextLimit = 32767;

// A cell's text as the library takes it: no longer than a cell holds, without the two characters
// (U+FFFE, U+FFFF) that a workbook's XML cannot carry, and with text that reads as the format's
// escape of a character (_x0041_) kept as typed.
QByteArray cellText(const QString &text);

// A new workbook to be written to the file, its scratch files in the system's temporary folder.
// Throws ReportError when the library cannot start it.
lxw_workbook *create(const QString &path);

// Closes the workbook, which writes its file, and reads every part of that file back. The library
// writes each part to a scratch file first and does not check those writes: with the temporary
// folder full it puts empty or cut parts into the file and reports success. Throws ReportError
// when the file is not written or a part is not whole.
void close(lxw_workbook *workbook, const QString &path);

} // namespace WorkbookFile
