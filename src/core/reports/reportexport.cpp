/*
 * Writes a laid-out report out as PDF, JPEG pages, RTF or a workbook. PDF and JPEG output is first
 * produced into an in-memory buffer by writeProduced, then handed with the RTF bytes to writeFile,
 * where a failure reason from writeFileWhole becomes a ReportError. The workbook is left entirely
 * to XlsxReportWriter.
 */
#include "reportexport.h"

#include "format/writewhole.h"
#include "reportdocument.h"
#include "reporterror.h"
#include "rtfwriter.h"
#include "xlsxreportwriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>

#include <functional>

namespace ReportExport {

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    // A returned reason means the write failed, and it becomes the error's detail.
    if (const std::optional<QString> reason = writeFileWhole(path, bytes))
        throw ReportError::fileNotWritten(path, *reason);
}

// Puts the bytes a writer of pages or pictures produces in the file, whole or not at all. Those
// writers take no notice of a short write to a full disk, so they write into memory first.
void writeProduced(const QString &path, const std::function<void(QIODevice &)> &produce)
{
    QBuffer produced;
    produced.open(QIODevice::WriteOnly);
    // If produce throws, nothing reaches writeFile, so the target file is left as it was.
    produce(produced);
    writeFile(path, produced.data());
}

} // namespace

void writePdf(const ReportDocument &document, const QString &path)
{
    writePdfPages(document, path, 0, document.pageCount() - 1);
}

void writePdfPages(const ReportDocument &document, const QString &path, int first, int last)
{
    writeProduced(path, [&](QIODevice &device) {
        QPdfWriter pdf(&device);
        pdf.setCreator(QStringLiteral("Корвена 2009"));
        document.print(pdf, first, last);
    });
}

QStringList jpegFileNames(const QString &path, int pages)
{
    if (pages <= 1)
        return {path};
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Only a dot after the first character splits off an extension: ".jpg" has none, so its pages
    // become ".jpg_1", ".jpg_2".
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    // The path with its file name cut off the end, so the separator and a relative form are kept.
    const QString folder = path.left(path.size() - name.size());
    QStringList names;
    for (int page = 1; page <= pages; ++page)
        names.append(folder + base + u'_' + QString::number(page) + extension);
    return names;
}

QStringList writeJpeg(const ReportDocument &document, const QString &path, int dpi)
{
    const QStringList names = jpegFileNames(path, document.pageCount());
    // Pages are painted in 96-dpi layout pixels and scaled up: at 150 dpi the scale is 1.5625, and
    // an A4 sheet comes to about 1240 by 1754 pixels.
    const qreal scale = dpi / ReportDocument::Dpi;
    const QSize size = (document.pageSize() * scale).toSize();
    for (int page = 0; page < names.size(); ++page) {
        QImage image(size, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        {
            // The painter ends with this scope, before the image is encoded.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.scale(scale, scale);
            document.paintPage(painter, page);
        }
        // Each page's file is written on its own, so a failure on a later page leaves the earlier
        // pages' files written.
        writeProduced(names[page], [&](QIODevice &device) {
            QImageWriter writer(&device, "jpeg");
            writer.setQuality(90);
            if (!writer.write(image))
                throw ReportError::fileNotWritten(names[page], writer.errorString());
        });
    }
    return names;
}

void writeXlsx(const ReportDocument &document, const QString &path)
{
    XlsxReportWriter(document).write(path);
}

void writeRtf(const ReportDocument &document, const QString &path)
{
    writeFile(path, RtfWriter(document).rtf());
}

} // namespace ReportExport
