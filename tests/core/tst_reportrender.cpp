#include "estimate/calculation.h"
#include "reports/amountinwords.h"
#include "reports/reportdata.h"
#include "reports/reportdocument.h"
#include "reports/reporterror.h"
#include "reports/reportexport.h"
#include "reports/reportrender.h"
#include "filesizelimit.h"
#include "russiannumbers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QtMath>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// An estimate printout in small: a title, a table whose header repeats on every page, shaded
// section rows indented by their level, item rows, the total and the total in words.
const QString EstimateTemplate = QStringLiteral(R"(<html><body>
<p align="center"><b>Смета # {{Номер}} / {{Дата}}</b></p>
<table border="1" cellspacing="0" cellpadding="2" width="100%">
<thead><tr><th>N/n</th><th>Наименование</th><th>Кол-во</th><th>Сумма</th></tr></thead>
{{#Список}}
{{#Раздел}}<tr bgcolor="#D7D7FF"><td></td><td style="padding-left: {{Отступ}}px"><b>{{Название}}</b></td><td></td><td>{{Сумма}}</td></tr>{{/Раздел}}
{{^Раздел}}<tr><td>{{N}}</td><td style="padding-left: {{Отступ}}px">{{Название}}</td><td>{{Количество}}</td><td>{{Сумма}}</td></tr>{{/Раздел}}
{{/Список}}
</table>
<p>Итого по смете {{Итого}}</p>
<p>Сумма прописью: {{СуммаПрописью}}</p>
</body></html>)");

ReportRow sectionRow(const QString &name, const QString &sum, int level)
{
    ReportRow row;
    row.setFlag(QStringLiteral("Раздел"), true);
    row.setText(QStringLiteral("Название"), name);
    row.setText(QStringLiteral("Сумма"), sum);
    row.setIndent(level, true);
    return row;
}

ReportRow itemRow(int number, const QString &name, const QString &quantity, const QString &sum, int level)
{
    ReportRow row;
    row.setFlag(QStringLiteral("Раздел"), false);
    row.setText(QStringLiteral("N"), QString::number(number));
    row.setText(QStringLiteral("Название"), name);
    row.setText(QStringLiteral("Количество"), quantity);
    row.setText(QStringLiteral("Сумма"), sum);
    row.setIndent(level, true);
    return row;
}

// An estimate of `items` work lines under one section, 1000 rubles in all, 10 % off.
ReportData estimateData(int items)
{
    ReportData data;
    data.setText(QStringLiteral("Номер"), QStringLiteral("17"));
    data.setText(QStringLiteral("Дата"), QStringLiteral("12.03.2009"));
    data.setText(QStringLiteral("Итого"), QStringLiteral("900.00"));
    data.setFlag(QStringLiteral("IsTree"), true);
    data.setText(QStringLiteral("СуммаПрописью"),
                 estimateAmountInWords(Calculation::estimateTotal(Money::fromInt(1000), Money::fromInt(1), Money::fromInt(10)), 1));
    ReportDataset list({QStringLiteral("N"), QStringLiteral("Название"), QStringLiteral("Количество"),
                        QStringLiteral("Сумма")});
    list.append(sectionRow(QStringLiteral("Отделочные работы"), QStringLiteral("1000.00"), 2));
    for (int i = 1; i <= items; ++i) {
        list.append(itemRow(i, QStringLiteral("Работа номер %1 <Ø20> & «муфта»").arg(i), QStringLiteral("2.5"),
                            i == items ? QStringLiteral("-5.00") : QStringLiteral("1234.50"), 3));
    }
    data.setDataset(QStringLiteral("Список"), list);
    return data;
}

// The output of one of the document readers the tests check exports with.
QString readBack(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestReportRender : public QObject
{
    Q_OBJECT

private slots:
    // Variables at the top, rows inside their dataset's section, flags choosing sections, rows
    // nested in a row, and values escaped for HTML with their Cyrillic kept.
    void rendersVariablesDatasetsAndFlags()
    {
        ReportData data;
        data.setText(QStringLiteral("Заказчик"), QStringLiteral("ООО «Ромашка» & сыновья <опт>"));
        data.setText(QStringLiteral("Критерии отбора"), QStringLiteral("За весь период"));
        data.setFlag(QStringLiteral("IsTree"), true);
        data.setText(QStringLiteral("Итого"), QStringLiteral("999"));
        ReportDataset lines({QStringLiteral("Название"), QStringLiteral("Итого")});
        lines.declareNested(QStringLiteral("Коэффициенты"), {QStringLiteral("Название"), QStringLiteral("Значение")});
        ReportRow work;
        work.setText(QStringLiteral("Название"), QStringLiteral("Штукатурка"));
        work.setText(QStringLiteral("Итого"), QStringLiteral("10.00"));
        ReportRow winter;
        winter.setText(QStringLiteral("Название"), QStringLiteral("Зимний"));
        winter.setText(QStringLiteral("Значение"), QStringLiteral("1.2"));
        work.addNested(QStringLiteral("Коэффициенты"), winter);
        lines.append(work);
        ReportRow section;   // sets no "Итого": it must not show the report's total instead
        section.setText(QStringLiteral("Название"), QStringLiteral("Раздел 1"));
        lines.append(section);
        data.setDataset(QStringLiteral("Список"), lines);
        data.setDataset(QStringLiteral("Пусто"), ReportDataset({QStringLiteral("Название")}));

        const QString html = renderReport(
            QStringLiteral("<p>{{Заказчик}}|{{{Заказчик}}}|{{Критерии отбора}}</p>"
                           "{{#Список}}[{{Название}}:{{Итого}}{{#Коэффициенты}}({{Название}}={{Значение}}){{/Коэффициенты}}"
                           "{{#IsTree}}+{{/IsTree}}]{{/Список}}"
                           "{{#Пусто}}{{Название}}{{/Пусто}}{{^Пусто}}нет строк{{/Пусто}}"
                           "{{^IsTree}}плоско{{/IsTree}}"),
            data);
        QCOMPARE(html, QStringLiteral("<p>ООО «Ромашка» &amp; сыновья &lt;опт&gt;|ООО «Ромашка» & сыновья <опт>|За весь период</p>"
                                      "[Штукатурка:10.00(Зимний=1.2)+][Раздел 1:+]нет строк"));
    }

    void indentOfTreeRows()
    {
        ReportRow row;
        row.setIndent(3, true);
        QCOMPARE(std::get<QString>(row.values().value(ReportRow::indentField())), QStringLiteral("32"));
        QCOMPARE(std::get<QString>(row.values().value(ReportRow::levelField())), QStringLiteral("3"));
        row.setIndent(3, false);
        QCOMPARE(std::get<QString>(row.values().value(ReportRow::indentField())), QStringLiteral("0"));
    }

    // Every fault of a template reaches the user with its line and column (in characters), and
    // no half-made report.
    void templateFaults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("says");
        const auto row = [](const char *caption, const char16_t *text, int line, int column, const char16_t *says) {
            QTest::newRow(caption) << QString::fromUtf16(text) << line << column << QString::fromUtf16(says);
        };
        row("section never closed", u"<p>\n{{#Список}}\n<td>{{Название}}</td>", 2, 1, u"раздел «Список» не закрыт");
        row("closing tag alone", u"abc {{/Список}}", 1, 5, u"без открывающего");
        row("closed by another name", u"{{#Список}}\n  {{#Раздел}}x{{/Список}}", 2, 15, u"закрыт тегом {{/Список}}");
        row("tag never closed", u"<b>Итого {{Итого</b>", 1, 10, u"тег не закрыт");
        row("unknown variable after Cyrillic", u"<p>Сумма: {{Итог}}</p>", 1, 11, u"«Итог» нет среди данных");
        row("unknown field in a section", u"{{#Список}}{{Цена}}{{/Список}}", 1, 12, u"«Цена» нет среди данных");
        row("field outside its section", u"\n\n   {{Название}}", 3, 4, u"«Название» нет среди данных");
        row("unknown section", u"{{#Строки}}{{/Строки}}", 1, 1, u"«Строки» нет среди данных");
        row("flag shown as a value", u"{{IsTree}}", 1, 1, u"признак");
        row("dataset shown as a value", u"{{Список}}", 1, 1, u"набор строк");
        row("name with a dot", u"{{#Список}}{{Ед.изм.}}{{/Список}}", 1, 12, u"есть точка");
        row("partial", u"{{>шапка}}", 1, 1, u"вставка другого шаблона");
        row("empty tag", u"x{{ }}", 1, 2, u"нет имени");
        row("bad delimiter change", u"{{=<% =}}", 1, 1, u"смена разделителей");
        row("unknown name after a delimiter change", u"{{=<% %>=}}\n<p><%Итог%></p>", 2, 4, u"«Итог» нет");
        row("unknown name in triple braces", u"{{{Итог}}}", 1, 1, u"«Итог» нет");
        row("dot outside a text section", u"{{.}}", 1, 1, u"{{.}}");
        // The 65th of 20,000 nested sections: each opening tag takes 10 columns.
        QTest::newRow("sections nested too deep")
            << QStringLiteral("{{#Номер}}").repeated(20000) + QStringLiteral("{{/Номер}}").repeated(20000) << 1
            << 64 * 10 + 1 << QStringLiteral("вложены друг в друга");
    }
    void templateFaults()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, says);
        try {
            renderReport(text, estimateData(1));
            QFAIL("the template was accepted");
        } catch (const ReportError &error) {
            QCOMPARE(error.line(), line);
            QCOMPARE(error.column(), column);
            QVERIFY2(error.message().contains(says), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("строка %1, столбец %2").arg(line).arg(column)),
                     qPrintable(error.message()));
        }
    }

    // A report of many pages: the PDF has the pages of the layout, each with the table's header
    // and its footer, and its text, Cyrillic and escaped characters included, reads back.
    void pdfOfSeveralPages()
    {
        const ReportDocument document(renderReport(EstimateTemplate, estimateData(120)));
        QVERIFY(document.pageCount() >= 3);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("смета.pdf"));
        ReportExport::writePdf(document, path);

        const QString text = readBack(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                                    QStringLiteral("-")});
        QStringList pages = text.split(u'\f');
        if (pages.last().trimmed().isEmpty())
            pages.removeLast();
        QCOMPARE(pages.size(), document.pageCount());
        for (int page = 0; page < pages.size(); ++page) {
            QVERIFY2(pages[page].contains(QStringLiteral("Наименование")), qPrintable(QString::number(page)));
            QVERIFY2(pages[page].contains(QStringLiteral("Страница %1").arg(page + 1)), qPrintable(pages[page]));
        }
        QVERIFY(pages.first().contains(QStringLiteral("Смета # 17 / 12.03.2009")));
        QVERIFY(text.contains(QStringLiteral("Работа номер 1 <Ø20> & «муфта»")));
        QVERIFY(text.contains(QStringLiteral("Работа номер 120 <Ø20> & «муфта»")));
        QVERIFY(pages.last().contains(QStringLiteral("Сумма прописью: Девятьсот рублей 00 копеек")));
    }

    // A row is never split across two pages, and no text of another page hides in a page's text:
    // every row, a long name of several lines included, reads back whole on one page and once
    // only, and every page after the first repeats the header. A page break asked for starts a
    // page.
    void rowsStayWholeOnTheirPage()
    {
        QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\" "
                                      "style=\"border-collapse: collapse\"><thead><tr><th>N/n</th><th width=\"30%\">"
                                      "Наименование</th><th>Сумма</th></tr></thead>");
        const int rows = 150;
        for (int row = 1; row <= rows; ++row) {
            const QString name = row % 3 == 0 ? QStringLiteral("начало %1 длинного наименования работы, которое "
                                                               "занимает несколько строк в ячейке, конец %1")
                                              : QStringLiteral("начало %1 конец %1");
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3.00</td></tr>")
                        .arg(QString::number(row), name.arg(row), QString::number(row * 10));
        }
        html += QStringLiteral("</table><p style=\"page-break-before: always\">Отдельный лист</p>");
        const ReportDocument document(html);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rows.pdf"));
        ReportExport::writePdf(document, path);
        QStringList pages =
            readBack(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")})
                .split(u'\f');
        if (pages.last().trimmed().isEmpty())
            pages.removeLast();
        QCOMPARE(pages.size(), document.pageCount());
        QVERIFY(pages.size() >= 4);
        const QString all = pages.join(u'\n');
        for (int row = 1; row <= rows; ++row) {
            const QRegularExpression start(QStringLiteral("начало %1\\b").arg(row));
            const QRegularExpression end(QStringLiteral("конец %1\\b").arg(row));
            QCOMPARE(all.count(end), 1);
            const auto onPage = std::find_if(pages.cbegin(), pages.cend(), [&](const QString &page) {
                return page.contains(end);
            });
            QVERIFY2(onPage->contains(start), qPrintable(QStringLiteral("row %1 is split").arg(row)));
        }
        for (const QString &page : std::as_const(pages).sliced(0, pages.size() - 1))
            QVERIFY2(page.contains(u"Наименование"), qPrintable(page));
        QCOMPARE(pages.last().trimmed(), QStringLiteral("Отдельный лист\n\nСтраница %1").arg(pages.size()));
    }

    // Each page shows only its own share: the rows of the page before do not run into the top
    // margin, nor the rows of the page after into the bottom one.
    void pagesStayInsideTheirMargins()
    {
        const ReportDocument document(renderReport(EstimateTemplate, estimateData(120)));
        QImage image(document.pageSize().toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            document.paintPage(painter, 1);
        }
        const int margin = qFloor(15 / 25.4 * ReportDocument::Dpi) - 1;
        const auto blankRows = [&image](int from, int to) {
            for (int y = from; y < to; ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixel(x, y) != qRgb(255, 255, 255))
                        return false;
                }
            }
            return true;
        };
        QVERIFY(blankRows(0, margin));
        QVERIFY(blankRows(image.height() - margin, image.height()));
        QVERIFY(!blankRows(margin, image.height() - margin));
    }

    void landscapePages()
    {
        const ReportDocument portrait(QStringLiteral("<p>x</p>"));
        const ReportDocument landscape(QStringLiteral("<p>x</p>"), ReportDocument::defaultPageLayout(QPageLayout::Landscape));
        QVERIFY(portrait.pageSize().height() > portrait.pageSize().width());
        QCOMPARE(landscape.pageSize(), portrait.pageSize().transposed());
        QCOMPARE(landscape.pageCount(), 1);
    }

    // The Word document reads back with its paragraphs and its table's text, and carries the
    // shading of the section rows and the header row repeated on every page.
    void rtfReadsBack()
    {
        const ReportDocument document(renderReport(EstimateTemplate, estimateData(3)));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("смета.rtf"));
        ReportExport::writeRtf(document, path);

        // This reader's plain-text output knows only ASCII; its HTML output writes every other
        // character as an entity, which the HTML reader decodes.
        const QString html = readBack(QStringLiteral("unrtf"), {QStringLiteral("--html"), path});
        QVERIFY2(html.contains(QStringLiteral("<table")), qPrintable(html));
        QVERIFY(html.contains(QRegularExpression(QStringLiteral("<b>[^<]*&#1053;"))));   // "Наименование" in bold
        QTextDocument decoded;
        decoded.setHtml(html);
        const QString text = decoded.toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Смета # 17 / 12.03.2009")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Отделочные работы")));
        QVERIFY(text.contains(QStringLiteral("Работа номер 3 <Ø20> & «муфта»")));
        QVERIFY(text.contains(QStringLiteral("1234.50")));
        QVERIFY(text.contains(QStringLiteral("Сумма прописью: Девятьсот рублей 00 копеек")));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        QVERIFY(rtf.contains("\\red215\\green215\\blue255;"));
        QCOMPARE(rtf.count("\\clcbpat"), 4);   // the section row's four cells
        QCOMPARE(rtf.count("\\trhdr"), 1);
    }

    // The workbook has the report's paragraphs and table rows as cells, with the numbers of the
    // report as numbers: a reader told to write numbers with three decimals shows them so, while
    // text keeps its own form.
    // Also under a Russian user's C library, whose decimal comma a workbook cannot hold.
    void xlsxReadsBackWithNumbers_data()
    {
        QTest::addColumn<bool>("russianNumbers");
        QTest::newRow("C") << false;
        QTest::newRow("ru_RU") << true;
    }
    void xlsxReadsBackWithNumbers()
    {
        QFETCH(bool, russianNumbers);
        ReportData data = estimateData(2);
        ReportDataset codes({QStringLiteral("Код")});
        ReportRow code;
        code.setText(QStringLiteral("Код"), QStringLiteral("007"));
        codes.append(code);
        data.setDataset(QStringLiteral("Коды"), codes);
        const ReportDocument document(
            renderReport(EstimateTemplate + QStringLiteral("<table>{{#Коды}}<tr><td>{{Код}}</td></tr>{{/Коды}}</table>"), data));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("смета.xlsx"));
        {
            std::optional<RussianNumbers> numbers;
            if (russianNumbers) {
                numbers.emplace();
                QVERIFY2(numbers->isActive(), numbers->error().constData());
            }
            ReportExport::writeXlsx(document, path);
        }

        const QString csv = readBack(QStringLiteral("xlsx2csv"), {QStringLiteral("--floatformat"), QStringLiteral("%.3f"), path});
        const QStringList lines = csv.split(u'\n', Qt::SkipEmptyParts);
        // The reader writes every row as wide as the widest.
        QCOMPARE(lines.value(0), QStringLiteral("Смета # 17 / 12.03.2009,,,"));
        QCOMPARE(lines.value(1), QStringLiteral("N/n,Наименование,Кол-во,Сумма"));
        QCOMPARE(lines.value(2), QStringLiteral(",Отделочные работы,,1000.000"));
        QCOMPARE(lines.value(3), QStringLiteral("1,Работа номер 1 <Ø20> & «муфта»,2.500,1234.500"));
        QCOMPARE(lines.value(4), QStringLiteral("2,Работа номер 2 <Ø20> & «муфта»,2.500,-5.000"));
        QCOMPARE(lines.value(5), QStringLiteral("Итого по смете 900.00,,,"));
        QCOMPARE(lines.value(6), QStringLiteral("Сумма прописью: Девятьсот рублей 00 копеек,,,"));
        QCOMPARE(lines.value(7), QStringLiteral("007,,,"));
    }

    void jpegOnePerPage()
    {
        QTemporaryDir dir;
        const ReportDocument several(renderReport(EstimateTemplate, estimateData(120)));
        const QStringList written = ReportExport::writeJpeg(several, dir.filePath(QStringLiteral("смета.jpg")), 50);
        QCOMPARE(written.size(), several.pageCount());
        for (int page = 0; page < written.size(); ++page) {
            QCOMPARE(written[page], dir.filePath(QStringLiteral("смета_%1.jpg").arg(page + 1)));
            const QImage image(written[page]);
            QCOMPARE(image.size(), (several.pageSize() * 50 / ReportDocument::Dpi).toSize());
        }

        const ReportDocument single(QStringLiteral("<p>Одна страница</p>"));
        const QString path = dir.filePath(QStringLiteral("одна"));
        QCOMPARE(ReportExport::writeJpeg(single, path, 50), QStringList{path});
        QVERIFY(!QImage(path).isNull());
        QCOMPARE(QDir(dir.path()).count(), uint(written.size() + 1 + 2));   // with "." and ".."
    }

    void jpegNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one page") << QStringLiteral("/t/смета.jpg") << 1 << QStringList{QStringLiteral("/t/смета.jpg")};
        QTest::newRow("before the extension")
            << QStringLiteral("/t/смета.jpg") << 2 << QStringList{QStringLiteral("/t/смета_1.jpg"), QStringLiteral("/t/смета_2.jpg")};
        QTest::newRow("no extension") << QStringLiteral("/t.d/смета") << 2
                                      << QStringList{QStringLiteral("/t.d/смета_1"), QStringLiteral("/t.d/смета_2")};
        QTest::newRow("hidden file") << QStringLiteral("/t/.jpg") << 2
                                     << QStringList{QStringLiteral("/t/.jpg_1"), QStringLiteral("/t/.jpg_2")};
    }
    void jpegNames()
    {
        QFETCH(QString, path);
        QFETCH(int, pages);
        QFETCH(QStringList, names);
        QCOMPARE(ReportExport::jpegFileNames(path, pages), names);
    }

    // An export to a folder that does not exist says so in Russian with the file's name, and
    // leaves nothing behind.
    void exportFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("pdf") << 0;
        QTest::newRow("jpeg") << 1;
        QTest::newRow("xlsx") << 2;
        QTest::newRow("rtf") << 3;
    }
    void exportFailures()
    {
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("нет такой папки/отчет"));
        const ReportDocument document(QStringLiteral("<p>Отчет</p>"));
        try {
            switch (kind) {
            case 0: ReportExport::writePdf(document, path); break;
            case 1: ReportExport::writeJpeg(document, path); break;
            case 2: ReportExport::writeXlsx(document, path); break;
            default: ReportExport::writeRtf(document, path); break;
            }
            QFAIL("the export reported success");
        } catch (const ReportError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("Не удалось записать файл")), qPrintable(error.message()));
            QVERIFY(error.message().contains(QDir::toNativeSeparators(path)));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // An export the disk cannot take whole is refused with the system's reason, and the file of
    // that name from before stays as it was: with a text long enough to be written past the file
    // buffer, where a full disk shows only as a short count, and with one short enough to stay in
    // the buffer until the file is put in place.
    void fullDiskKeepsTheOlderFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("limit");
        const QString fileTooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
        QTest::newRow("pdf") << 0 << fileTooLarge << 12000 << 20000;
        // The spreadsheet library's scratch files fill the disk first, and it does not notice.
        QTest::newRow("xlsx") << 2 << QStringLiteral("записана не полностью") << 12000 << 20000;
        QTest::newRow("rtf") << 3 << fileTooLarge << 12000 << 20000;
        // Short enough to stay in the file buffer until the file is put in place.
        QTest::newRow("pdf within the file buffer") << 0 << fileTooLarge << 200 << 4096;
        QTest::newRow("rtf within the file buffer") << 3 << fileTooLarge << 600 << 2048;
        QTest::newRow("jpeg within the file buffer") << 1 << fileTooLarge << 1 << 2048;
    }
    void fullDiskKeepsTheOlderFile()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QFETCH(int, words);
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("отчет"));
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly) && older.write("older") == 5);
        older.close();
        QString text;
        for (int i = 0; i < words; ++i)
            text += QString::number(i * 7919 % 10007) + u' ';   // little that a compressor can shorten
        const ReportDocument document(QStringLiteral("<p>%1</p>").arg(text));
        try {
            const FileSizeLimit fullDisk{rlim_t(limit)};
            switch (kind) {
            case 0: ReportExport::writePdf(document, path); break;
            case 1: ReportExport::writeJpeg(document, path, 40); break;
            case 2: ReportExport::writeXlsx(document, path); break;
            default: ReportExport::writeRtf(document, path); break;
            }
            QFAIL("the export reported success");
        } catch (const ReportError &error) {
            QVERIFY2(error.detail().contains(reason), qPrintable(error.detail()));
        }
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older"));
    }
};

QTEST_MAIN(TestReportRender)
#include "tst_reportrender.moc"
