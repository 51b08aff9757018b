#pragma once

#include <QString>

class QPrinter;
class QWidget;

// A file dialog of the report windows: its title, starting folder and name, its one filter
// ("Форма (*.html)") and the extension added to a name typed without one (none when empty).
struct FileRequest
{
    QString title;
    QString directory;
    QString fileName;
    QString filter;
    QString defaultSuffix;
};

// What the report windows ask of the system: file names, a printer, and opening a written
// document in its own program. The program uses Qt's dialogs and the desktop's file
// associations; tests put an implementation of their own in place, as a modal dialog of the
// system cannot be driven by them.
class ReportDialogs
{
public:
    virtual ~ReportDialogs() = default;

    // The file chosen, or empty when the user cancelled.
    virtual QString openFileName(QWidget *parent, const FileRequest &request) = 0;
    // The file chosen, or empty when the user cancelled; asks before replacing a file.
    virtual QString saveFileName(QWidget *parent, const FileRequest &request) = 0;
    // The print dialog over `printer` (pages 1 to pageCount offered); false when cancelled.
    virtual bool setUpPrinter(QWidget *parent, QPrinter &printer, int pageCount) = 0;
    // Opens a written file in the program the desktop associates with it; false when it cannot.
    virtual bool openDocument(const QString &path) = 0;

    // The dialogs in use: the system's unless replaced.
    static ReportDialogs &current();
    // Replaces the dialogs; nullptr restores the system's. The caller keeps ownership.
    static void replace(ReportDialogs *dialogs);
};
