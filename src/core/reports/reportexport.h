#pragma once

#include <QString>
#include <QStringList>

class ReportDocument;

// The exports of a report, each from its laid-out pages, each to the file name as the user typed
// it (no extension added). A file that cannot be written throws ReportError and leaves no half
// written file behind.
namespace ReportExport {

// "Документ PDF": one sheet per page; the text stays text.
void writePdf(const ReportDocument &document, const QString &path);
// The same for the pages from `first` to `last` (from 0): printing to a PDF file.
void writePdfPages(const ReportDocument &document, const QString &path, int first, int last);

// "Изображение JPEG": one image per page at `dpi`; the files written, in page order.
QStringList writeJpeg(const ReportDocument &document, const QString &path, int dpi = 150);
// The names of the images of a report of `pages` pages: the name itself for one page, else the
// page number joined before the extension: "смета.jpg" gives "смета_1.jpg", "смета_2.jpg" ...
QStringList jpegFileNames(const QString &path, int pages);

// "Таблица Excel": the report's paragraphs and tables as plain cells of one worksheet, numbers
// as numbers.
void writeXlsx(const ReportDocument &document, const QString &path);

// "Документ Word": an RTF document with the report's paragraphs and tables, bold and shading.
void writeRtf(const ReportDocument &document, const QString &path);

} // namespace ReportExport
