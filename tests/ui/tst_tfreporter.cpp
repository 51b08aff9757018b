/*
 * Drives the report preview window, its designer and the entry points that open them, against a
 * fresh installation that Host builds for each test. ScriptedDialogs stands in for the file, print
 * and desktop dialogs through ReportDialogs::replace, while ScriptedMessages records and answers
 * message boxes, so no real dialog ever blocks a test. Printed and exported files are read back
 * with external programs started by readBack (pdfinfo, pdftotext, xlsx2csv, unrtf); if one of them
 * fails, readBack yields an empty string and the check that uses it fails. openWindow prepares the
 * window the way a printout command does: it writes the default template, shows the window and
 * then calls prepare.
 */
#include "common/help.h"
#include "reports/reportdialogs.h"
#include "reports/reportdocument.h"
#include "reports/reportkind.h"
#include "reports/reportobject.h"
#include "reports/reporttemplates.h"
#include "reports/reportpreview.h"
#include "reports/tfdesigner.h"
#include "reports/tfreporter.h"
#include "settings/appcontext.h"
#include "settings/inifile.h"
#include "settings/settingkeys.h"
#include "filesizelimit.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A list of numbered rows under a title, long enough for a few pages; its header row repeats on
// every page.
const QString SampleTemplate = QStringLiteral(R"(<html><body>
<p align="center"><b>Ведомость № {{Номер}} от {{Дата}}</b></p>
<table border="1" cellspacing="0" cellpadding="3" width="100%">
<thead><tr><th>N</th><th>Наименование</th><th>Кол-во</th><th>Сумма</th></tr></thead>
{{#Список}}<tr><td>{{N}}</td><td>{{Название}}</td><td align="right">{{Количество}}</td><td align="right">{{Сумма}}</td></tr>
{{/Список}}</table>
<p>Итого: {{Итого}}</p>
</body></html>
)");

ReportData sampleData(int rows)
{
    ReportData data;
    data.setText(QStringLiteral("Номер"), QStringLiteral("17"));
    data.setText(QStringLiteral("Дата"), QStringLiteral("12.03.2009"));
    data.setText(QStringLiteral("Итого"), QStringLiteral("12345.00"));
    ReportDataset list({QStringLiteral("N"), QStringLiteral("Название"), QStringLiteral("Количество"),
                        QStringLiteral("Сумма")});
    for (int i = 1; i <= rows; ++i) {
        ReportRow row;
        row.setText(QStringLiteral("N"), QString::number(i));
        // The «» quotes put non-ASCII punctuation into every row, so each output format has to
        // carry it through.
        row.setText(QStringLiteral("Название"), QStringLiteral("Строка %1 «штукатурка»").arg(i));
        row.setText(QStringLiteral("Количество"), QStringLiteral("2.5"));
        row.setText(QStringLiteral("Сумма"), QStringLiteral("%1.50").arg(100 + i));
        list.append(row);
    }
    data.setDataset(QStringLiteral("Список"), list);
    return data;
}

// A fresh installation with a report object of the sample, as a printout command prepares it.
struct Host
{
    // Members are built in declaration order, so base exists before context is taken from it, and
    // the ReportObject comes last.
    TestDatabase base;
    std::unique_ptr<AppContext> context = base.context();
    // The constructor always initialises report itself, so this default initializer is not used by
    // it.
    ReportObject report{SampleTemplate};

    explicit Host(int rows = 120, const QString &templateText = SampleTemplate) : report(templateText)
    {
        report.data() = sampleData(rows);
    }
    // Where the kind's default template lives inside this installation's forms folder. Tests read
    // this file back to see what a save wrote.
    QString defaultFile(int kind = ReportKinds::Smeta) const
    {
        return ReportKind::find(kind)->defaultFile(context->folders().formsDir);
    }
};

// The file and print dialogs and the desktop, answered as the test says.
class ScriptedDialogs : public ReportDialogs
{
public:
    // Construction installs this object as the dialogs in use, and destruction removes it. It must
    // therefore outlive every call it answers, which the tests get by declaring it before the
    // window.
    ScriptedDialogs() { ReportDialogs::replace(this); }
    ~ScriptedDialogs() override { ReportDialogs::replace(nullptr); }

    QString openFileName(QWidget *, const FileRequest &request) override { return answer(request); }
    QString saveFileName(QWidget *, const FileRequest &request) override { return answer(request); }

    // Records the page count offered and counts dialogs opened. An empty printTo returns false, as
    // a cancelled dialog would. Otherwise the printer is switched to PDF output in printTo with
    // the scripted range, and from/to are set only for a page range.
    bool setUpPrinter(QWidget *, QPrinter &printer, int pageCount) override
    {
        offeredPages = pageCount;
        ++printDialogs;
        if (printTo.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        printer.setPrintRange(range);
        if (range == QPrinter::PageRange)
            printer.setFromTo(from, to);
        return true;
    }

    // Each path the program asks the desktop to open is recorded. openSucceeds set to false plays
    // a system with no program for the file.
    bool openDocument(const QString &path) override
    {
        opened.append(path);
        return openSucceeds;
    }

    QList<FileRequest> requests;
    QStringList answers;        // file names from the front; none left: the user cancels
    QString printTo;            // the PDF file a print goes to; empty: the user cancels
    QPrinter::PrintRange range = QPrinter::AllPages;
    int from = 0;
    int to = 0;
    int printDialogs = 0;
    int offeredPages = 0;
    QStringList opened;
    bool openSucceeds = true;

private:
    // Every request is kept for later checks, whether or not it gets an answer. Answers are
    // consumed from the front, so with two queued the first dialog gets the first; an empty queue
    // yields an empty name, read as a cancel.
    QString answer(const FileRequest &request)
    {
        requests.append(request);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// The output of one of the document readers the tests check files with.
QString readBack(const QString &program, const QStringList &arguments)
{
    // The wait is bounded at 60 s. Failing to start, a crash or a non-zero exit code all log the
    // program's stderr and return an empty string, so the caller's content check fails instead of
    // hanging.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString &path)
{
    // Takes the number after "Pages:" in pdfinfo's output. With no match, the empty capture
    // converts to 0.
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(readBack(QStringLiteral("pdfinfo"), {path})).captured(1).toInt();
}

QString readText(const QString &path)
{
    // A file that cannot be opened reads as empty. A before/after comparison therefore still holds
    // when the file never existed.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Replaces the text as a user's paste does: an edit that marks the template changed.
void replaceText(QPlainTextEdit *editor, const QString &text)
{
    QTextCursor cursor(editor->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

QString shownText(const ReportPreview *preview)
{
    // Without a document, as after a template fault, the preview shows no report text and this
    // returns empty.
    return preview->document() ? preview->document()->document().toPlainText() : QString();
}

QStringList captions(const QMenu *menu)
{
    QStringList texts;
    // Separators are skipped, so the lists compared hold only visible captions in menu order.
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    return texts;
}

QMenu *menuOf(QWidget *window, const QString &title)
{
    // Looks up a top-level menu by its visible title on the mnuMain bar. A missing title ends the
    // whole run through qFatal, since nothing under it could be checked.
    for (QAction *action : child<QMenuBar>(window, "mnuMain")->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    qFatal("no menu %s", qPrintable(title));
}

void trigger(QWidget *window, const char *action)
{
    // Finds the action by object name and triggers it as a menu click would, whether or not it is
    // on screen.
    child<QAction>(window, action)->trigger();
}

} // namespace

// Each private slot is one test. Tests needing the preview open it through openWindow and drive it
// directly rather than through the modal entry points, except the last test.
class TestTfReporter : public QObject
{
    Q_OBJECT

    // The window as a printout opens it, shown but not run modally, so that the test drives it.
    std::unique_ptr<TfReporter> openWindow(Host &host, int kind = ReportKinds::Smeta)
    {
        // The kind's default template is written into the forms folder first. Later checks read it
        // back through Host::defaultFile, and the designer tests expect the editor to start from
        // it.
        WriteDefaultTemplate(host.report, kind, host.context->folders().formsDir, host.context->templatePaths());
        auto window = std::make_unique<TfReporter>(*host.context, host.report, kind);
        // A fixed size keeps the paging and zoom geometry the same from run to run.
        window->resize(1000, 700);
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the report window did not become active");
        // prepare comes last, once the window has its size and is shown.
        window->prepare();
        return window;
    }

private slots:
    // Checks the menu captions and their order, the export submenu, the zoom list shared by the
    // Масштаб menu and the tool button, and the actions on the toolbar. Then F1 must open help on
    // the window's own topic and Esc must close the window, with no message shown along the way.
    void menusToolBarAndKeys()
    {
        Host host;
        ScriptedMessages messages;
        auto window = openWindow(host);
        QCOMPARE(window->windowTitle(), QStringLiteral("Предварительный просмотр"));
        QVERIFY(window->isModal());

        QCOMPARE(captions(menuOf(window.get(), QStringLiteral("Действия"))),
                 QStringList({QStringLiteral("Печать"), QStringLiteral("Дизайнер"), QStringLiteral("Экспорт"),
                              QStringLiteral("Закрыть")}));
        QCOMPARE(captions(child<QMenu>(window.get(), "mnuExport")),
                 QStringList({QStringLiteral("Изображение JPEG"), QStringLiteral("Таблица Excel"),
                              QStringLiteral("Документ Word"), QStringLiteral("Документ PDF")}));
        const QStringList zooms{QStringLiteral("По ширине"), QStringLiteral("Страница целиком"),
                                QStringLiteral("Две страницы"), QStringLiteral("200%"), QStringLiteral("150%"),
                                QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"),
                                QStringLiteral("25%")};
        QCOMPARE(captions(menuOf(window.get(), QStringLiteral("Масштаб"))), zooms);
        QCOMPARE(captions(menuOf(window.get(), QStringLiteral("Переход"))),
                 QStringList({QStringLiteral("Первая страница"), QStringLiteral("Следующая страница"),
                              QStringLiteral("Предыдущая страница"), QStringLiteral("Последняя страница")}));
        QCOMPARE(captions(menuOf(window.get(), QStringLiteral("Помощь"))),
                 QStringList({QStringLiteral("Вызвать справку"), QStringLiteral("О программе..")}));

        auto *bar = child<QToolBar>(window.get(), "barTools");
        QCOMPARE(bar->windowTitle(), QStringLiteral("Панель"));
        QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        for (const char *name : {"btnPrint", "btnDesigner", "btnClose"})
            QVERIFY2(bar->actions().contains(child<QAction>(window.get(), name)), name);
        auto *zoom = child<QToolButton>(window.get(), "btnZoom");
        QCOMPARE(zoom->text(), QStringLiteral("Масштаб"));
        QCOMPARE(zoom->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(captions(zoom->menu()), zooms);
        QCOMPARE(child<QAction>(window.get(), "btnDesigner")->toolTip(),
                 QStringLiteral("Редактировать форму в Дизайнере"));

        // F1 opens the window's help topic.
        QTest::keyClick(window->preview(), Qt::Key_F1);
        QWidget *help = nullptr;
        // QTRY_VERIFY re-runs the lambda until a visible top-level widget named HelpWindow exists.
        // A null result means keep waiting, up to QTRY's timeout.
        QTRY_VERIFY((help = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"HelpWindow" && w->isVisible())
                    return w;
            return static_cast<QWidget *>(nullptr);
        }()));
        // Topic 14 must map to a page of its own, not the one for 0, and the help text must begin
        // with the window's title.
        QVERIFY(Help::pageFor(14) != Help::pageFor(0));
        QVERIFY(child<QTextBrowser>(help, "helpBrowser")->toPlainText().startsWith(u"Предварительный просмотр"));
        Help::closeWindow();

        // Esc closes the window.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window->preview(), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QVERIFY(messages.shown.isEmpty());
    }

    void pagingKeys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        // A negative page counts back from the end; with 5 pages, -1 means index 4 and -2 index 3.
        QTest::addColumn<int>("page");   // from 0; -1 for the last
        QTest::newRow("Right") << QList<int>{Qt::Key_Right} << 1;
        QTest::newRow("Right Right Left") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Left} << 1;
        QTest::newRow("End") << QList<int>{Qt::Key_End} << -1;
        QTest::newRow("End Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
        QTest::newRow("Left on the first page") << QList<int>{Qt::Key_Left} << 0;
        QTest::newRow("Right on the last page") << QList<int>{Qt::Key_End, Qt::Key_Right} << -1;
        QTest::newRow("End Left") << QList<int>{Qt::Key_End, Qt::Key_Left} << -2;
    }
    void pagingKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, page);
        Host host;
        auto window = openWindow(host);
        ReportPreview *preview = window->preview();
        const int pages = window->document()->pageCount();
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        for (int key : keys)
            QTest::keyClick(preview, static_cast<Qt::Key>(key));
        // For a negative row value the expected index is pages + page, for example 5 + (-2) = 3;
        // other values are indexes from 0.
        const int expected = page < 0 ? pages + page : page;
        QCOMPARE(preview->currentPage(), expected);
        // The label counts from 1: index 1 of 5 pages reads "Страница 2 из 5".
        QCOMPARE(child<QLabel>(window.get(), "lblPage")->text(),
                 QStringLiteral("Страница %1 из %2").arg(expected + 1).arg(pages));
        // The page shown at the top of the view, unless the view cannot scroll that far.
        if (preview->verticalScrollBar()->value() < preview->verticalScrollBar()->maximum())
            QCOMPARE(preview->pageRect(expected).top(), 16);
    }

    void scrollingFollowsThePageAtTheTop()
    {
        Host host;
        auto window = openWindow(host);
        ReportPreview *preview = window->preview();
        QScrollBar *bar = preview->verticalScrollBar();
        // pageRect is in viewport coordinates, so adding its top to the bar's value scrolls page 1
        // to the top and 40 pixels into it; the current page must then be 1.
        bar->setValue(bar->value() + preview->pageRect(1).top() + 40);
        QCOMPARE(preview->currentPage(), 1);
        // Page Down is the preview's own: it scrolls a screenful.
        const int before = bar->value();
        // Page Down must move the scroll bar rather than step to the next page the way Right does.
        QTest::keyClick(preview, Qt::Key_PageDown);
        QVERIFY(bar->value() > before);
        bar->setValue(bar->maximum());
        // Scrolled to the very bottom, the current page is the last one even if its top never
        // reached the top of the view.
        QCOMPARE(preview->currentPage(), window->document()->pageCount() - 1);
    }

    void zoom_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<int>("percent");   // 0 for the zooms that fit the view
        QTest::newRow("200%") << QByteArray("bZoom200") << 200;
        QTest::newRow("150%") << QByteArray("bZoom150") << 150;
        QTest::newRow("75%") << QByteArray("bZoom75") << 75;
        QTest::newRow("25%") << QByteArray("bZoom25") << 25;
        QTest::newRow("По ширине") << QByteArray("bPageWidth") << 0;
        QTest::newRow("Страница целиком") << QByteArray("bWholePage") << 0;
        QTest::newRow("Две страницы") << QByteArray("bTwoPages") << 0;
    }
    void zoom()
    {
        QFETCH(QByteArray, action);
        QFETCH(int, percent);
        Host host;
        auto window = openWindow(host);
        ReportPreview *preview = window->preview();
        QCOMPARE(qRound(preview->zoom() * 100), 100);   // a page at its size on paper to begin with
        preview->goToPage(1);
        trigger(window.get(), action.constData());
        QVERIFY(child<QAction>(window.get(), action.constData())->isChecked());

        const QSizeF paper = window->document()->pageSize();
        const QRect first = preview->pageRect(0);
        const QSize view = preview->viewport()->size();
        if (percent > 0) {
            QCOMPARE(qRound(preview->zoom() * 100), percent);
            // The first page's width is the paper width scaled and rounded; for example, a width
            // of 800 at 25% must be 200.
            QCOMPARE(first.width(), qRound(paper.width() * percent / 100.0));
        } else if (action == "bPageWidth") {
            // Page width leaves 32 pixels of the viewport's width unused.
            QCOMPARE(first.width(), view.width() - 32);
        } else if (action == "bWholePage") {
            // The whole page fits inside the viewport less 32 pixels each way and reaches that
            // limit in at least one direction.
            QVERIFY(first.width() <= view.width() - 32 && first.height() <= view.height() - 32);
            QVERIFY(first.width() == view.width() - 32 || first.height() == view.height() - 32);
        } else {
            // Two pages share a row, side by side, with the second wholly inside the viewport.
            const QRect second = preview->pageRect(1);
            QCOMPARE(second.top(), first.top());
            QVERIFY(second.left() > first.right());
            QVERIFY(second.right() <= view.width() && second.bottom() <= view.height());
        }
        // The page that was current stays current, and the indicator follows the zoom.
        QCOMPARE(preview->currentPage(), 1);
        QCOMPARE(child<QLabel>(window.get(), "lblZoom")->text(),
                 QStringLiteral("Масштаб %1%").arg(qRound(preview->zoom() * 100)));
        // A fitted zoom follows the window's size.
        if (percent == 0) {
            const qreal before = preview->zoom();
            window->resize(window->width() + 200, window->height() + 200);
            // The zoom is re-fitted through events after the resize, so QTRY waits for it to grow.
            QTRY_VERIFY(preview->zoom() > before);
        }
    }

    void print_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("footers");   // the page numbers printed, in order; empty: all
        QTest::newRow("Enter, every page") << QKeySequence(Qt::Key_Return) << int(QPrinter::AllPages) << 0 << 0
                                           << QList<int>{};
        QTest::newRow("Ctrl+P, pages 2 and 3") << QKeySequence(Qt::CTRL | Qt::Key_P) << int(QPrinter::PageRange) << 2 << 3
                                               << QList<int>{2, 3};
        QTest::newRow("keypad Enter, the current page") << QKeySequence(Qt::Key_Enter) << int(QPrinter::CurrentPage) << 0
                                                        << 0 << QList<int>{2};
    }
    void print()
    {
        QFETCH(QKeySequence, key);
        QFETCH(int, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, footers);
        Host host;
        ScriptedMessages messages;
        ScriptedDialogs dialogs;
        QTemporaryDir out;
        // A Cyrillic file name checks that non-ASCII paths reach the PDF writer intact.
        dialogs.printTo = QDir(out.path()).filePath(QStringLiteral("печать.pdf"));
        dialogs.range = static_cast<QPrinter::PrintRange>(range);
        dialogs.from = from;
        dialogs.to = to;
        auto window = openWindow(host);
        const int pages = window->document()->pageCount();
        QTest::keyClick(window->preview(), Qt::Key_Right);   // page 2 is the current one
        QTest::keySequence(window->preview(), key);
        // Each key opens the print dialog exactly once, and it is offered the full page count
        // whatever range is chosen afterwards.
        QCOMPARE(dialogs.printDialogs, 1);
        QCOMPARE(dialogs.offeredPages, pages);
        QVERIFY(window->delivered());
        // An empty footer list stands for every page, 1 to pages, so one loop checks all three
        // cases.
        if (footers.isEmpty()) {
            for (int page = 1; page <= pages; ++page)
                footers.append(page);
        }
        QCOMPARE(pdfPages(dialogs.printTo), int(footers.size()));
        const QString text = readBack(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), dialogs.printTo,
                                                                    QStringLiteral("-")});
        // pdftotext separates pages with form feeds. Skipping empty parts drops the piece after
        // the final feed, so sheets[i] is the i-th printed sheet and its "Страница N" footer shows
        // which page it was.
        const QStringList sheets = text.split(u'\f', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < footers.size(); ++i) {
            QVERIFY2(sheets.value(i).contains(QStringLiteral("Страница %1").arg(footers[i])), qPrintable(sheets.value(i)));
            QVERIFY(sheets.value(i).contains(u"Наименование"));   // the header row on every sheet
        }
        // The title appears only on page 1 and the last row and total only on the last page, so
        // each is checked only when that page was printed.
        if (footers.first() == 1)
            QVERIFY(text.contains(u"Ведомость № 17 от 12.03.2009"));
        if (footers.last() == pages)
            QVERIFY(text.contains(u"Строка 120 «штукатурка»") && text.contains(u"Итого: 12345.00"));
        QVERIFY(messages.shown.isEmpty());
    }

    // Printing to a PDF file on a full disk says so, and the file of that name from before stays
    // as it was.
    void printToAFileOnAFullDisk()
    {
        Host host;
        ScriptedMessages messages;
        ScriptedDialogs dialogs;
        QTemporaryDir out;
        dialogs.printTo = QDir(out.path()).filePath(QStringLiteral("печать.pdf"));
        QFile older(dialogs.printTo);
        QVERIFY(older.open(QIODevice::WriteOnly) && older.write("older") == 5);
        older.close();
        auto window = openWindow(host);
        {
            // The file size limit lasts only for this scope, so printing runs out of room while
            // the checks after it read files normally.
            const FileSizeLimit fullDisk(4096);
            trigger(window.get(), "btnPrint");
        }
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY2(messages.lastText().contains(QStringLiteral("Не удалось записать файл")), qPrintable(messages.lastText()));
        QVERIFY(!window->delivered());
        // The file from before still holds its five bytes, "older": a failed print must not have
        // truncated or replaced it.
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older"));
    }

    // With printTo empty the print dialog returns false; it opens once and nothing counts as
    // delivered.
    void printCancelled()
    {
        Host host;
        ScriptedDialogs dialogs;
        auto window = openWindow(host);
        trigger(window.get(), "btnPrint");
        QCOMPARE(dialogs.printDialogs, 1);
        QVERIFY(!window->delivered());
    }

    void exports_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        // JPEG and Excel requests carry no default suffix, while Word and PDF ones ask for rtf and
        // pdf.
        QTest::newRow("JPEG") << QByteArray("bExportJpeg") << QStringLiteral("смета.jpg")
                              << QStringLiteral("Рисунок JPEG (*.jpg)") << QString();
        QTest::newRow("Excel") << QByteArray("bExportExcel") << QStringLiteral("смета.xlsx")
                               << QStringLiteral("Таблица Excel (*.xlsx)") << QString();
        QTest::newRow("Word") << QByteArray("bExportWord") << QStringLiteral("смета.rtf")
                              << QStringLiteral("Документ Word (*.rtf)") << QStringLiteral("rtf");
        QTest::newRow("PDF") << QByteArray("bExportPdf") << QStringLiteral("смета.pdf")
                             << QStringLiteral("Документ PDF (*.pdf)") << QStringLiteral("pdf");
    }
    void exports()
    {
        QFETCH(QByteArray, action);
        QFETCH(QString, fileName);
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        Host host;
        ScriptedMessages messages;
        ScriptedDialogs dialogs;
        QTemporaryDir out;
        const QString path = QDir(out.path()).filePath(fileName);
        auto window = openWindow(host);
        const int pages = window->document()->pageCount();

        // Cancelling the dialog writes nothing.
        trigger(window.get(), action.constData());
        // No answers are queued at this point, so the save dialog is cancelled; the folder stays
        // empty and nothing is delivered.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
        QVERIFY(!window->delivered());

        // JPEG export writes one file per page with _N appended. A file already named смета_2.jpg
        // raises one question. Answer 2 leaves the folder holding only that old file, so not even
        // page 1 is written. Clearing shown and dropping that round's request keeps the counts
        // below those of one cancelled and one real export.
        if (action == "bExportJpeg") {
            // A picture of a page's name is there already: kept unless the user agrees.
            const QString older = QDir(out.path()).filePath(QStringLiteral("смета_2.jpg"));
            QFile file(older);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("older");
            file.close();
            messages.answers = {2};
            dialogs.answers = {path};
            trigger(window.get(), action.constData());
            QCOMPARE(messages.shown.size(), 1);
            QVERIFY2(messages.lastText().contains(u"смета_2.jpg"), qPrintable(messages.lastText()));
            QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("смета_2.jpg")});
            QVERIFY(!window->delivered());
            messages.shown.clear();
            dialogs.requests.removeLast();
        }
        dialogs.answers = {path};
        trigger(window.get(), action.constData());
        QCOMPARE(dialogs.requests.size(), 2);
        const FileRequest &request = dialogs.requests.last();
        QCOMPARE(request.title, QStringLiteral("Сохранить как"));
        QCOMPARE(request.filter, filter);
        QCOMPARE(request.defaultSuffix, suffix);
        QVERIFY(window->delivered());

        if (action == "bExportJpeg") {
            const QStringList images = QDir(out.path()).entryList(QDir::Files, QDir::Name);
            // One picture per page. Sorted by name, смета_1.jpg comes first, and it must load as a
            // picture taller than it is wide.
            QCOMPARE(images.size(), pages);
            QCOMPARE(images.first(), QStringLiteral("смета_1.jpg"));
            QImage first(QDir(out.path()).filePath(images.first()));
            QVERIFY(!first.isNull());
            QVERIFY(first.height() > first.width());   // a portrait sheet
            QCOMPARE(messages.shown.size(), 2);   // the question, then that every page went to a file of its own
            QVERIFY(messages.lastText().contains(u"смета_1.jpg") && messages.lastText().contains(QStringLiteral("смета_%1.jpg").arg(pages)));
        } else if (action == "bExportExcel") {
            // xlsx2csv prints the sheet as CSV. Row 120's quantity 2.5 and sum 220.50 come back as
            // the numbers 2.5 and 220.5.
            const QString csv = readBack(QStringLiteral("xlsx2csv"), {path});
            QVERIFY2(csv.contains(u"Строка 120 «штукатурка»,2.5,220.5"), qPrintable(csv.right(300)));
            QVERIFY(messages.shown.isEmpty());
        } else if (action == "bExportWord") {
            // The reader writes Cyrillic as HTML entities, which the HTML reader decodes.
            QTextDocument decoded;
            decoded.setHtml(readBack(QStringLiteral("unrtf"), {QStringLiteral("--html"), path}));
            const QString text = decoded.toPlainText();
            QVERIFY2(text.contains(u"Строка 120 «штукатурка»"), qPrintable(text.right(300)));
            QCOMPARE(dialogs.opened, QStringList{path});   // then opened in its own program
            QVERIFY(messages.shown.isEmpty());
        } else {
            // The PDF holds as many pages as the preview's document, with the total on one of
            // them.
            QCOMPARE(pdfPages(path), pages);
            QVERIFY(readBack(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).contains(u"Итого: 12345.00"));
            QVERIFY(messages.shown.isEmpty());
        }
        // Only the Word export hands its file to the desktop to open.
        if (action != "bExportWord")
            QVERIFY(dialogs.opened.isEmpty());
    }

    void exportFailuresAreSaid()
    {
        Host host;
        ScriptedMessages messages;
        ScriptedDialogs dialogs;
        QTemporaryDir out;
        auto window = openWindow(host);

        // A path inside a folder that does not exist cannot be written. The result is one message
        // of kind 3 and nothing delivered.
        dialogs.answers = {QDir(out.path()).filePath(QStringLiteral("нет такой папки/смета.pdf"))};
        trigger(window.get(), "bExportPdf");
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.last().kind, 3);
        QVERIFY2(messages.lastText().contains(u"Не удалось записать файл"), qPrintable(messages.lastText()));
        QVERIFY(!window->delivered());

        // A Word document is written even where no program opens it, and the user is told so.
        const QString rtf = QDir(out.path()).filePath(QStringLiteral("смета.rtf"));
        dialogs.answers = {rtf};
        dialogs.openSucceeds = false;
        trigger(window.get(), "bExportWord");
        // The RTF file has content even though opening it failed. The second message names it with
        // native separators.
        QVERIFY(QFileInfo(rtf).size() > 0);
        QCOMPARE(messages.shown.size(), 2);
        QVERIFY2(messages.lastText().contains(QDir::toNativeSeparators(rtf)), qPrintable(messages.lastText()));
    }

    void brokenTemplateIsSaidAndMended_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("said");
        QTest::newRow("a section never closed") << QStringLiteral("<p>{{Номер}}</p>\n{{#Список}}<p>{{Название}}</p>\n")
                                                << QStringLiteral("строка 2, столбец 1");
        QTest::newRow("a name the data lacks") << QStringLiteral("<p>{{Номер}} {{Сумма}}</p>")
                                               << QStringLiteral("строка 1, столбец 14: «Сумма» нет");
        QTest::newRow("empty") << QStringLiteral(" \n ") << QStringLiteral("Форма отчета пуста");
    }
    void brokenTemplateIsSaidAndMended()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, said);
        Host host(120, templateText);
        ScriptedMessages messages;
        ScriptedDialogs dialogs;
        auto window = openWindow(host);

        // A broken template yields one message of kind 3 and no document. The preview shows the
        // message's first line together with the default file's path. Printing, exports and paging
        // are disabled, the designer stays available, and Enter opens no print dialog.
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, 3);
        QVERIFY2(messages.lastText().contains(said), qPrintable(messages.lastText()));
        QVERIFY(!window->document());
        QVERIFY(window->preview()->message().contains(messages.lastText().section(u'\n', 0, 0)));
        QVERIFY(window->preview()->message().contains(QDir::toNativeSeparators(host.defaultFile())));
        for (const char *name : {"btnPrint", "bExportJpeg", "bExportExcel", "bExportWord", "bExportPdf", "bNextPage"})
            QVERIFY2(!child<QAction>(window.get(), name)->isEnabled(), name);
        QVERIFY(child<QAction>(window.get(), "btnDesigner")->isEnabled());
        QTest::keyClick(window->preview(), Qt::Key_Return);
        QCOMPARE(dialogs.printDialogs, 0);

        // Mended in the designer, the report is made at once.
        whenShown(QStringLiteral("TfDesigner"), [](QWidget *w) {
            auto *designer = static_cast<TfDesigner *>(w);
            replaceText(designer->editor(), SampleTemplate);
            trigger(designer, "bSave");
            designer->close();
        });
        messages.answers = {1};
        QTest::keyClick(window->preview(), Qt::Key_F9, Qt::ControlModifier);
        QVERIFY(window->document());
        QVERIFY(window->document()->pageCount() >= 3);
        QVERIFY(child<QAction>(window.get(), "btnPrint")->isEnabled());
        QCOMPARE(readText(host.defaultFile()), SampleTemplate);
    }

    void designerCancelledLeavesSettingsUntouched()
    {
        Host host;
        ScriptedMessages messages;
        // The INI file is given a form path and its text captured, so any write the cancelled
        // designer made would show as a difference.
        const QString ini = host.context->folders().iniFileName;
        host.context->ini().write(Settings::FormSmeta, QStringLiteral("/old/form.html"));
        const QString before = readText(ini);
        auto window = openWindow(host);
        // A designer that opened all the same would be closed, and counted.
        bool designerOpened = false;
        // Every 50 ms the timer looks for a visible TfDesigner and closes it with done(0),
        // recording that it opened. A wrongly opened modal designer would otherwise block the test
        // forever.
        QTimer guard;
        connect(&guard, &QTimer::timeout, [&designerOpened] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() == u"TfDesigner" && w->isVisible()) {
                    designerOpened = true;
                    static_cast<QDialog *>(w)->done(0);
                }
            }
        });
        guard.start(50);

        // Answer 2 to the question "Редактировать форму в Дизайнере?" must keep the designer from
        // opening at all.
        messages.answers = {2};
        QTest::keyClick(window->preview(), Qt::Key_F9, Qt::ControlModifier);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, 2);
        QCOMPARE(messages.shown.first().text, QStringLiteral("Редактировать форму в Дизайнере?"));
        QCOMPARE(messages.shown.first().caption, QStringLiteral("Дизайнер"));
        // 150 ms gives the guard three chances to spot a designer.
        QTest::qWait(150);
        QVERIFY(!designerOpened);
        QCOMPARE(readText(ini), before);
        // The path used for the kind is still the default file, not the one written to the INI.
        QCOMPARE(host.context->templatePaths().path(ReportKinds::Smeta), host.defaultFile());
    }

    void designerSaveWritesTheKeyAndPreparesAgain()
    {
        Host host;
        ScriptedMessages messages;
        auto window = openWindow(host);
        const QString edited = QString(SampleTemplate).replace(QStringLiteral("Ведомость"), QStringLiteral("Опись"));
        // Ctrl+S saves and clears the modified flag, so the following Esc closes the designer
        // without asking anything.
        whenShown(QStringLiteral("TfDesigner"), [&](QWidget *w) {
            auto *designer = static_cast<TfDesigner *>(w);
            QCOMPARE(designer->editor()->toPlainText(), SampleTemplate);
            replaceText(designer->editor(), edited);
            QTest::keyClick(designer->editor(), Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!designer->isModified());
            QTest::keyClick(designer->editor(), Qt::Key_Escape);
            QVERIFY(!designer->isVisible());
        });
        messages.answers = {1};
        trigger(window.get(), "btnDesigner");
        QCOMPARE(messages.shown.size(), 1);   // only the question: saved text closes without another

        // The save reaches every place: the default file on disk, the report object's text, the
        // FormSmeta key in the INI file, and the rebuilt preview showing the new title.
        QCOMPARE(readText(host.defaultFile()), edited);
        QCOMPARE(host.report.templateText(), edited);
        QCOMPARE(IniFile(host.context->folders().iniFileName).read(Settings::FormSmeta), host.defaultFile());
        QVERIFY(shownText(window->preview()).contains(u"Опись № 17"));
    }

    // Save As asks through the save dialog titled Сохранить форму, filtered to html and opening in
    // the default file's folder. The chosen file gets the text while the default file keeps the
    // sample, and the report, the kind's path and the INI key all switch to the chosen file.
    void designerSaveAsChoosesAnotherFile()
    {
        Host host;
        ScriptedMessages messages;
        ScriptedDialogs dialogs;
        QTemporaryDir elsewhere;
        const QString chosen = QDir(elsewhere.path()).filePath(QStringLiteral("моя смета.html"));
        dialogs.answers = {chosen};
        auto window = openWindow(host);
        whenShown(QStringLiteral("TfDesigner"), [&](QWidget *w) {
            auto *designer = static_cast<TfDesigner *>(w);
            replaceText(designer->editor(), QStringLiteral("<p>Своя форма {{Итого}}</p>"));
            trigger(designer, "bSaveAs");
            designer->close();
        });
        messages.answers = {1};
        trigger(window.get(), "btnDesigner");

        QCOMPARE(dialogs.requests.size(), 1);
        const FileRequest &request = dialogs.requests.first();
        QCOMPARE(request.title, QStringLiteral("Сохранить форму"));
        QCOMPARE(request.filter, QStringLiteral("Форма (*.html)"));
        QCOMPARE(request.defaultSuffix, QStringLiteral("html"));
        QCOMPARE(QDir(request.directory), QDir(QFileInfo(host.defaultFile()).path()));
        QCOMPARE(readText(chosen), QStringLiteral("<p>Своя форма {{Итого}}</p>"));
        QCOMPARE(readText(host.defaultFile()), SampleTemplate);   // the default file is left as it was
        QCOMPARE(host.report.fileName(), chosen);
        QCOMPARE(host.context->templatePaths().path(ReportKinds::Smeta), chosen);
        QCOMPARE(IniFile(host.context->folders().iniFileName).read(Settings::FormSmeta), chosen);
        QCOMPARE(shownText(window->preview()).trimmed(), QStringLiteral("Своя форма 12345.00"));

        // The next printout of the kind, in this run or the next, takes the chosen file.
        ReportObject next(SampleTemplate);
        // The paths are read from the INI file afresh, as a later run would, rather than from
        // host.context.
        TemplatePaths paths = TemplatePaths::read(IniFile(host.context->folders().iniFileName));
        LoadReportTemplate(next, ReportKinds::Smeta, paths);
        QCOMPARE(next.templateText(), QStringLiteral("<p>Своя форма {{Итого}}</p>"));
    }

    // The designer renders its preview after a pause in typing, so each check after an edit waits
    // with QTRY.
    void designerPreviewFollowsTyping()
    {
        Host host(3);
        ScriptedMessages messages;
        TfDesigner designer(host.report, QString());
        designer.resize(1200, 700);
        designer.show();
        QVERIFY(QTest::qWaitForWindowActive(&designer));
        QVERIFY(shownText(designer.preview()).contains(u"Строка 3 «штукатурка»"));

        replaceText(designer.editor(), QStringLiteral("<p>Проверка ИТОГ</p>"));
        QVERIFY(shownText(designer.preview()).contains(u"Строка 3"));   // not on every keystroke
        QTRY_VERIFY(shownText(designer.preview()).contains(u"Проверка ИТОГ"));

        // A name from the data's list goes in at the cursor.
        QTextCursor cursor = designer.editor()->textCursor();
        // Selects the four letters of ИТОГ. Activating Итого in the data list must then replace
        // the selection with {{Итого}}.
        cursor.setPosition(designer.editor()->toPlainText().indexOf(u"ИТОГ"));
        cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 4);
        designer.editor()->setTextCursor(cursor);
        auto *names = child<QTreeWidget>(&designer, "lstData");
        const QList<QTreeWidgetItem *> total = names->findItems(QStringLiteral("Итого"), Qt::MatchExactly);
        QCOMPARE(total.size(), 1);
        emit names->itemActivated(total.first(), 0);
        QCOMPARE(designer.editor()->toPlainText(), QStringLiteral("<p>Проверка {{Итого}}</p>"));
        QTRY_COMPARE(shownText(designer.preview()).trimmed(), QStringLiteral("Проверка 12345.00"));

        // A fault is shown under the text with its place, the last pages kept, nothing asked.
        replaceText(designer.editor(), QStringLiteral("<p>Проверка</p>\n<p>{{Итог}}</p>"));
        auto *fault = child<QLabel>(&designer, "lblFault");
        QTRY_VERIFY(fault->isVisible());
        QVERIFY2(fault->text().contains(u"строка 2, столбец 4"), qPrintable(fault->text()));
        QVERIFY(fault->text().contains(u"«Итог»"));
        QVERIFY(shownText(designer.preview()).contains(u"Проверка 12345.00"));
        QVERIFY(messages.shown.isEmpty());
        QTest::mouseClick(child<QPushButton>(&designer, "btnGoToFault"), Qt::LeftButton);
        QCOMPARE(designer.editor()->textCursor().blockNumber(), 1);
        QCOMPARE(designer.editor()->textCursor().positionInBlock(), 3);

        // A valid text again hides the fault line and brings the preview up to date.
        replaceText(designer.editor(), QStringLiteral("<p>Снова {{Итого}}</p>"));
        QTRY_VERIFY(!fault->isVisible());
        QCOMPARE(shownText(designer.preview()).trimmed(), QStringLiteral("Снова 12345.00"));
        // Nothing saved: the report object keeps its template.
        QCOMPARE(host.report.templateText(), SampleTemplate);
        // The text was changed, so closing asks first; answer 1 lets the designer close.
        messages.answers = {1};
        designer.close();
    }

    // Closing an unchanged designer asks nothing. With changed text, answer 2 keeps it open after
    // one question of kind 2 under Дизайнер, and answer 1 then lets it close. Neither the report's
    // text nor its untitled state changes.
    void designerAsksBeforeLosingText()
    {
        Host host(3);
        ScriptedMessages messages;
        TfDesigner designer(host.report, QString());
        designer.show();
        QVERIFY(QTest::qWaitForWindowActive(&designer));
        designer.close();   // nothing changed: no question
        QVERIFY(!designer.isVisible());
        QVERIFY(messages.shown.isEmpty());

        designer.show();
        replaceText(designer.editor(), QStringLiteral("<p>черновик</p>"));
        messages.answers = {2};
        QTest::keyClick(designer.editor(), Qt::Key_Escape);
        QVERIFY(designer.isVisible());
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, 2);
        QCOMPARE(messages.shown.first().caption, QStringLiteral("Дизайнер"));
        messages.answers = {1};
        designer.close();
        QVERIFY(!designer.isVisible());
        QCOMPARE(host.report.templateText(), SampleTemplate);
        QVERIFY(host.report.isUntitled());
    }

    void designerOpensAnotherTemplate()
    {
        Host host(3);
        ScriptedMessages messages;
        ScriptedDialogs dialogs;
        QTemporaryDir folder;
        const QString other = QDir(folder.path()).filePath(QStringLiteral("другая.html"));
        {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("<p>Другая форма № {{Номер}}</p>").toUtf8());
        }
        TfDesigner designer(host.report, folder.path());
        designer.show();
        QVERIFY(QTest::qWaitForWindowActive(&designer));
        dialogs.answers = {other};
        // Ctrl+O loads the chosen file into the report object and the editor. The designer counts
        // as unmodified, and the preview shows the new form filled with the sample number 17.
        QTest::keyClick(designer.editor(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.first().title, QStringLiteral("Открыть форму"));
        QCOMPARE(dialogs.requests.first().filter, QStringLiteral("Форма (*.html)"));
        QCOMPARE(dialogs.requests.first().directory, folder.path());
        QCOMPARE(host.report.fileName(), other);
        QCOMPARE(host.report.templateText(), QStringLiteral("<p>Другая форма № {{Номер}}</p>"));
        QCOMPARE(designer.editor()->toPlainText(), host.report.templateText());
        QVERIFY(!designer.isModified());
        QCOMPARE(shownText(designer.preview()).trimmed(), QStringLiteral("Другая форма № 17"));
        QVERIFY(messages.shown.isEmpty());
        designer.close();
    }

    // PreviewReport runs the window modally and maximized. The script prints with Ctrl+P and
    // closes with Esc, and the call then returns 1. The default template is written to the forms
    // folder without the INI file being created.
    void previewReportOnAFreshInstallation()
    {
        Host host;
        ScriptedMessages messages;
        ScriptedDialogs dialogs;
        QTemporaryDir out;
        dialogs.printTo = QDir(out.path()).filePath(QStringLiteral("печать.pdf"));
        bool checked = false;
        // The modal call below blocks until the window closes, so everything done inside the
        // window is scripted here beforehand.
        whenShown(QStringLiteral("TfReporter"), [&](QWidget *w) {
            auto *window = static_cast<TfReporter *>(w);
            QVERIFY(window->windowState() & Qt::WindowMaximized);
            QVERIFY(window->isModal());
            QVERIFY(window->document() && window->document()->pageCount() >= 3);
            QTest::keyClick(window->preview(), Qt::Key_P, Qt::ControlModifier);
            QTest::keyClick(window->preview(), Qt::Key_Escape);
            checked = true;
        });
        QCOMPARE(PreviewReport(nullptr, *host.context, host.report, ReportKinds::Smeta), 1);
        QVERIFY(checked);
        QVERIFY(pdfPages(dialogs.printTo) >= 3);
        QCOMPARE(readText(host.defaultFile()), SampleTemplate);
        QCOMPARE(host.context->templatePaths().path(ReportKinds::Smeta), host.defaultFile());
        QVERIFY(!QFile::exists(host.context->folders().iniFileName));
        QVERIFY(messages.shown.isEmpty());

        // Closed without printing: 2.
        whenShown(QStringLiteral("TfReporter"), [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        // ShowReport closed with Esc before any printing returns 2.
        QCOMPARE(ShowReport(nullptr, *host.context, host.report, ReportKinds::Smeta), 2);
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestTfReporter)
#include "tst_tfreporter.moc"
