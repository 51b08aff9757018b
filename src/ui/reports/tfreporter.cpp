/*
 * Shows a report as pages: prepare renders the report object's template with its data into a
 * ReportDocument and hands it to ReportPreview, which keeps only a pointer to it. Commands are
 * made once in a CommandSet under string names; the menus and the tool bar look them up by those
 * names, so buildCommands must run before buildMenus, and buildMenus before buildToolBar, which
 * uses m_zoomMenu. updateCommands enables printing, exports and paging only while a document with
 * pages exists. A successful print or export sets m_delivered, which PreviewReport turns into its
 * result of 1 or 2; ShowReport loads the chosen template first and stops with 2 when that fails.
 */
#include "tfreporter.h"

#include "common/help.h"
#include "common/icons.h"
#include "common/messages.h"
#include "common/placement.h"
#include "common/tfabout.h"
#include "common/tfsplash.h"
#include "reportdialogs.h"
#include "reporterrors.h"
#include "reportpreview.h"
#include "reports/reportdocument.h"
#include "reports/reporterror.h"
#include "reports/reportexport.h"
#include "reports/reportkind.h"
#include "reports/reportobject.h"
#include "reports/reportrender.h"
#include "reports/reporttemplates.h"
#include "settings/appcontext.h"
#include "tfdesigner.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The help topic F1 opens through Help::showTopic.
constexpr int HelpTopic = 14;
// The fixed zooms in menu order; each gives an action named "bZoom" plus its percent, such as
// "bZoom75", and buildMenus finds them by building the same names.
constexpr int PercentZooms[] = {200, 150, 100, 75, 50, 25};

// The folder the export dialog starts in: the last one the user exported to in this run.
QString lastExportFolder;

// Passes on the list of file names ReportExport::writeJpeg returns; exportTo treats more than one
// name as one picture per page.
QStringList writeJpeg(const ReportDocument &document, const QString &path)
{
    return ReportExport::writeJpeg(document, path);
}

// Adapts a writer that returns nothing to the Export signature: the list holds only the path it
// was given.
QStringList writeOne(void (*write)(const ReportDocument &, const QString &), const ReportDocument &document,
                     const QString &path)
{
    write(document, path);
    return {path};
}

} // namespace

// One export of the window: its command, the filter of the save dialog, the extension it adds to
// a name typed without one (none for images and workbooks: the name is used as typed), and
// whether the written document is opened in its own program afterwards.
struct TfReporter::Export
{
    const char *action;
    QString filter;
    QString extension;
    // Empty for JPEG and Excel, so the save dialog keeps a typed name as it is.
    QString defaultSuffix;
    // Returns the names of the files written; exportTo reports only when there is more than one.
    QStringList (*write)(const ReportDocument &, const QString &);
    // Set only for the Word export, whose file is handed to ReportDialogs::openDocument after
    // writing.
    bool openAfterwards;
};

TfReporter::TfReporter(AppContext &context, ReportObject &report, int kind, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint), m_context(context),
      m_report(report), m_kind(kind), m_actions(this)
{
    setObjectName(QStringLiteral("TfReporter"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    // Application modal: the rest of the program takes no input while the preview is open.
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(640, 400);

    m_preview = new ReportPreview(this);
    m_preview->setObjectName(QStringLiteral("frPreview"));
    // 100 percent matches the zoom action checked in buildCommands.
    m_preview->setZoomPercent(100);

    // Order matters: the menus look commands up by name, and the tool bar below needs the zoom
    // menu that buildMenus makes.
    buildCommands();
    buildMenus();

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("sbStatus"));
    status->setSizeGripEnabled(false);
    m_pageIndicator = new QLabel(status);
    m_pageIndicator->setObjectName(QStringLiteral("lblPage"));
    m_zoomIndicator = new QLabel(status);
    m_zoomIndicator->setObjectName(QStringLiteral("lblZoom"));
    status->addWidget(m_pageIndicator);
    status->addPermanentWidget(m_zoomIndicator);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The menu bar buildMenus made is found again by its object name and set above the tool bar.
    layout->setMenuBar(findChild<QMenuBar *>(QStringLiteral("mnuMain")));
    layout->addWidget(buildToolBar());
    layout->addWidget(m_preview, 1);
    layout->addWidget(status);

    connect(m_preview, &ReportPreview::currentPageChanged, this, &TfReporter::updatePageIndicator);
    // The zoom also goes through updatePageIndicator, since it refreshes the zoom label together
    // with the page label.
    connect(m_preview, &ReportPreview::zoomChanged, this, &TfReporter::updatePageIndicator);
    m_preview->setFocus();
    // No document exists yet, so this disables output and paging until prepare succeeds.
    updateCommands();
}

TfReporter::~TfReporter()
{
    // The preview must not paint a document that is gone.
    m_preview->setDocument(nullptr);
}

// ---- commands, menus and the tool bar -------------------------------------------------------

void TfReporter::buildCommands()
{
    QAction *print = m_actions.add("btnPrint", QStringLiteral("Печать"));
    // The menu names the first key: Ctrl+P, as users look for it; both Enter keys print too.
    print->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    print->setIcon(Icons::get(QStringLiteral("document-print"), QStyle::SP_FileIcon));
    connect(print, &QAction::triggered, this, &TfReporter::print);

    QAction *designer = m_actions.add("btnDesigner", QStringLiteral("Дизайнер"), QKeySequence(Qt::CTRL | Qt::Key_F9));
    designer->setToolTip(QStringLiteral("Редактировать форму в Дизайнере"));
    designer->setStatusTip(designer->toolTip());
    designer->setIcon(Icons::get(QStringLiteral("document-edit"), QStyle::SP_FileDialogDetailedView));
    connect(designer, &QAction::triggered, this, &TfReporter::design);

    QAction *close = m_actions.add("btnClose", QStringLiteral("Закрыть"), Qt::Key_Escape);
    close->setIcon(Icons::get(QStringLiteral("window-close"), QStyle::SP_DialogCloseButton));
    connect(close, &QAction::triggered, this, &QDialog::reject);

    // Static, because each export's lambda below holds a reference to its entry; entries in local
    // storage would be gone by the time a command fires.
    static const Export Exports[] = {
        {"bExportJpeg", QStringLiteral("Рисунок JPEG (*.jpg)"), QStringLiteral("jpg"), QString(), writeJpeg, false},
        {"bExportExcel", QStringLiteral("Таблица Excel (*.xlsx)"), QStringLiteral("xlsx"), QString(),
         [](const ReportDocument &d, const QString &p) { return writeOne(ReportExport::writeXlsx, d, p); }, false},
        {"bExportWord", QStringLiteral("Документ Word (*.rtf)"), QStringLiteral("rtf"), QStringLiteral("rtf"),
         [](const ReportDocument &d, const QString &p) { return writeOne(ReportExport::writeRtf, d, p); }, true},
        {"bExportPdf", QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf"), QStringLiteral("pdf"),
         [](const ReportDocument &d, const QString &p) { return writeOne(ReportExport::writePdf, d, p); }, false},
    };
    const QString exportCaptions[] = {QStringLiteral("Изображение JPEG"), QStringLiteral("Таблица Excel"),
                                      QStringLiteral("Документ Word"), QStringLiteral("Документ PDF")};
    for (std::size_t i = 0; i < std::size(Exports); ++i) {
        const Export &format = Exports[i];
        connect(m_actions.add(format.action, exportCaptions[i]), &QAction::triggered, this,
                [this, &format] { exportTo(format); });
    }

    // A QActionGroup is exclusive by default, so checking one fit or zoom unchecks the others.
    auto *zooms = new QActionGroup(this);
    const auto addZoom = [this, zooms](const char *name, const QString &caption, auto apply) {
        QAction *action = m_actions.add(name, caption);
        action->setCheckable(true);
        zooms->addAction(action);
        connect(action, &QAction::triggered, this, apply);
        return action;
    };
    addZoom("bPageWidth", QStringLiteral("По ширине"), [this] { m_preview->setFit(ReportPreview::Fit::PageWidth); });
    addZoom("bWholePage", QStringLiteral("Страница целиком"),
            [this] { m_preview->setFit(ReportPreview::Fit::WholePage); });
    addZoom("bTwoPages", QStringLiteral("Две страницы"), [this] { m_preview->setFit(ReportPreview::Fit::TwoPages); });
    for (int percent : PercentZooms) {
        const QByteArray name = "bZoom" + QByteArray::number(percent);
        QAction *action = addZoom(name.constData(), QStringLiteral("%1%").arg(percent),
                                  [this, percent] { m_preview->setZoomPercent(percent); });
        // Only 100 percent starts checked, matching the zoom the constructor gives the preview.
        action->setChecked(percent == 100);
    }

    const auto addPaging = [this](const char *name, const QString &caption, Qt::Key key, const char *icon,
                                  QStyle::StandardPixmap fallback, auto pageOf) {
        QAction *action = m_actions.add(name, caption, key);
        action->setIcon(Icons::get(QLatin1String(icon), fallback));
        // The target page is worked out when the command fires, from the preview's current page
        // and page count at that moment.
        connect(action, &QAction::triggered, this, [this, pageOf] { m_preview->goToPage(pageOf(m_preview)); });
    };
    addPaging("bFirstPage", QStringLiteral("Первая страница"), Qt::Key_Home, "go-first", QStyle::SP_MediaSkipBackward,
              [](const ReportPreview *) { return 0; });
    addPaging("bNextPage", QStringLiteral("Следующая страница"), Qt::Key_Right, "go-next", QStyle::SP_ArrowRight,
              [](const ReportPreview *p) { return p->currentPage() + 1; });
    addPaging("bPriorPage", QStringLiteral("Предыдущая страница"), Qt::Key_Left, "go-previous", QStyle::SP_ArrowLeft,
              [](const ReportPreview *p) { return p->currentPage() - 1; });
    addPaging("bLastPage", QStringLiteral("Последняя страница"), Qt::Key_End, "go-last", QStyle::SP_MediaSkipForward,
              [](const ReportPreview *p) { return p->pageCount() - 1; });

    connect(m_actions.add("btnHelp", QStringLiteral("Вызвать справку"), Qt::Key_F1), &QAction::triggered, this,
            [] { Help::showTopic(HelpTopic); });
    connect(m_actions.add("btnAbout", QStringLiteral("О программе..")), &QAction::triggered, this,
            [this] { TfAbout::showModal(this); });
}

void TfReporter::buildMenus()
{
    // Every name looked up here must match a name given in buildCommands.
    const CommandSet &act = m_actions;
    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnuMain"));

    QMenu *actions = menuBar->addMenu(QStringLiteral("Действия"));
    actions->setObjectName(QStringLiteral("mnuActions"));
    actions->addActions({act["btnPrint"], act["btnDesigner"]});
    QMenu *exports = actions->addMenu(QStringLiteral("Экспорт"));
    exports->setObjectName(QStringLiteral("mnuExport"));
    exports->setIcon(Icons::get(QStringLiteral("document-export"), QStyle::SP_DialogSaveButton));
    exports->addActions({act["bExportJpeg"], act["bExportExcel"], act["bExportWord"], act["bExportPdf"]});
    actions->addSeparator();
    actions->addAction(act["btnClose"]);

    m_zoomMenu = menuBar->addMenu(QStringLiteral("Масштаб"));
    m_zoomMenu->setObjectName(QStringLiteral("mnuZoom"));
    m_zoomMenu->addActions({act["bPageWidth"], act["bWholePage"], act["bTwoPages"]});
    m_zoomMenu->addSeparator();
    for (int percent : PercentZooms)
        m_zoomMenu->addAction(act[("bZoom" + QByteArray::number(percent)).constData()]);

    QMenu *paging = menuBar->addMenu(QStringLiteral("Переход"));
    paging->setObjectName(QStringLiteral("mnuGo"));
    paging->addActions({act["bFirstPage"], act["bNextPage"], act["bPriorPage"], act["bLastPage"]});

    QMenu *help = menuBar->addMenu(QStringLiteral("Помощь"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addActions({act["btnHelp"], act["btnAbout"]});
}

QToolBar *TfReporter::buildToolBar()
{
    const CommandSet &act = m_actions;
    auto *bar = new QToolBar(QStringLiteral("Панель"), this);
    bar->setObjectName(QStringLiteral("barTools"));
    bar->setIconSize(QSize(32, 32));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addActions({act["btnPrint"], act["btnDesigner"]});
    bar->addSeparator();

    auto *zoom = new QToolButton(bar);
    zoom->setObjectName(QStringLiteral("btnZoom"));
    zoom->setText(QStringLiteral("Масштаб"));
    zoom->setToolTip(QStringLiteral("Масштаб"));
    zoom->setIcon(Icons::get(QStringLiteral("zoom-fit-best"), QStyle::SP_FileDialogContentsView));
    zoom->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The zoom button only opens m_zoomMenu, so buildMenus must have run first.
    zoom->setMenu(m_zoomMenu);
    zoom->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(zoom);
    bar->addSeparator();
    // Paging is at hand too, in small buttons: the large ones are the window's main commands.
    for (const char *name : {"bFirstPage", "bPriorPage", "bNextPage", "bLastPage"}) {
        auto *button = new QToolButton(bar);
        button->setObjectName(QLatin1String(name) + QStringLiteral("Button"));
        button->setDefaultAction(act[name]);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(22, 22));
        bar->addWidget(button);
    }
    bar->addSeparator();
    bar->addAction(act["btnClose"]);
    return bar;
}

void TfReporter::updateCommands()
{
    // True only for a document with at least one page; the designer, zooms, help and close stay
    // enabled either way.
    const bool pages = m_document && m_document->pageCount() > 0;
    for (const char *name : {"btnPrint", "bExportJpeg", "bExportExcel", "bExportWord", "bExportPdf", "bFirstPage",
                             "bNextPage", "bPriorPage", "bLastPage"})
        m_actions.enable(name, pages);
    updatePageIndicator();
}

void TfReporter::updatePageIndicator()
{
    const int pages = m_preview->pageCount();
    // The preview counts pages from 0 and the label from 1: current page 0 of 3 shows "Страница 1
    // из 3".
    m_pageIndicator->setText(pages > 0 ? QStringLiteral("Страница %1 из %2").arg(m_preview->currentPage() + 1).arg(pages)
                                       : QStringLiteral("Нет страниц"));
    // The zoom is a factor: 0.75 shows as "Масштаб 75%".
    m_zoomIndicator->setText(QStringLiteral("Масштаб %1%").arg(qRound(m_preview->zoom() * 100)));
}

// ---- preparing the report -------------------------------------------------------------------

void TfReporter::prepare()
{
    BusyCursor busy;
    // The preview lets go of the document before it is destroyed, so it never holds a pointer to
    // freed pages.
    m_preview->setDocument(nullptr);
    m_document.reset();
    try {
        // An empty template would give a blank sheet that says nothing of why.
        if (m_report.templateText().trimmed().isEmpty()) {
            throw ReportError(QStringLiteral("Форма отчета пуста: в ней нечего печатать. Откройте Дизайнер (Ctrl+F9) "
                                             "и составьте форму или откройте готовую."));
        }
        // Renders the template with the object's data, on the default page layout with the
        // object's page footer.
        m_document = std::make_unique<ReportDocument>(renderReport(m_report.templateText(), m_report.data()),
                                                      ReportDocument::defaultPageLayout(), m_report.pageFooter());
        // A message left by an earlier failure is cleared once a document renders.
        m_preview->setMessage(QString());
        m_preview->setDocument(m_document.get());
        updateCommands();
    } catch (const ReportError &error) {
        // On failure the preview shows why and the template's file, and the commands are disabled
        // because no document was kept, before the error dialog opens.
        m_preview->setMessage(QStringLiteral("Отчет не построен.\n\n%1\n\nФорма: %2")
                                  .arg(reportErrorText(error), QDir::toNativeSeparators(m_report.fileName())));
        updateCommands();
        showReportError(error, this);
    }
}

// ---- commands -------------------------------------------------------------------------------

void TfReporter::print()
{
    if (!m_document || m_document->pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_document->pageLayout());
    printer.setDocName(windowTitle());
    // Offers all pages, 1 to the page count, as the starting range.
    printer.setFromTo(1, m_document->pageCount());
    // False when the user cancels the printer dialog, and then nothing is printed.
    if (!ReportDialogs::current().setUpPrinter(this, printer, m_document->pageCount()))
        return;
    int first = 0;
    int last = m_document->pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange) {
        // The dialog counts from 1, the document from 0; both ends are clamped into the document.
        // Example with 5 pages: from 3 to 9 gives pages 2 to 4; a "to" below "from" is raised to
        // "from".
        first = std::clamp(printer.fromPage() - 1, 0, last);
        last = std::clamp(printer.toPage() - 1, first, last);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        // Current page: only the page the preview shows.
        first = last = m_preview->currentPage();
    }
    try {
        BusyCursor busy;
        // Printing to a PDF file is written as the export writes it: the print engine writes the
        // file itself and says nothing when the disk fills, leaving a cut file behind.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            ReportExport::writePdfPages(*m_document, printer.outputFileName(), first, last);
        else
            m_document->print(printer, first, last);
        // Set only when printing did not throw, so a cancelled or failed print does not count as
        // delivered.
        m_delivered = true;
    } catch (const ReportError &error) {
        showReportError(error, this);
    }
}

void TfReporter::design()
{
    const QPoint centre = Placement::centreOf(this);
    // Only answer 1 goes on to the designer.
    if (ShowMess(2, centre.x(), centre.y(), QStringLiteral("Редактировать форму в Дизайнере?"),
                 QStringLiteral("Дизайнер"))
        != 1)
        return;
    const ReportKind *kind = ReportKind::find(m_kind);
    {
        // Scoped so the designer is destroyed before the template is remembered and the report
        // rendered again; with an unknown kind its dialogs get an empty start folder.
        TfDesigner designer(m_report, kind ? kind->folder(m_context.folders().formsDir) : QString(), this);
        designer.setWindowState(Qt::WindowMaximized);
        designer.exec();
    }
    runReporting([this] {
        // Runs after the designer has closed, on whatever template it left in the report object.
        RememberDesignedTemplate(m_report, m_kind, m_context.templatePaths(), m_context.ini());
    });
    // Renders again, so the preview shows the template as the designer left it.
    prepare();
}

QString TfReporter::proposedFileName(const QString &extension) const
{
    const ReportKind *kind = ReportKind::find(m_kind);
    // The name is the kind's subfolder, or "Отчет" for an unknown kind, in the last export folder
    // of this run or else the home folder: "Отчет.pdf" in the home folder.
    const QString name = kind ? QString::fromUtf16(kind->subfolder) : QStringLiteral("Отчет");
    const QString folder = lastExportFolder.isEmpty() ? QDir::homePath() : lastExportFolder;
    return QDir(folder).filePath(name + u'.' + extension);
}

bool TfReporter::mayReplacePictures(const QString &path)
{
    QStringList present;
    // Checks the picture names ReportExport gives for this many pages; the chosen path itself is
    // left out.
    for (const QString &name : ReportExport::jpegFileNames(path, m_document->pageCount())) {
        if (name != path && QFileInfo::exists(name))
            present.append(QFileInfo(name).fileName());
    }
    if (present.isEmpty())
        return true;
    const QPoint centre = Placement::centreOf(this);
    // Names the first file found and counts the rest: three files give "«first» и еще 2"; only
    // answer 1 lets the export replace them.
    return ShowMess(2, centre.x(), centre.y(),
                    QStringLiteral("В папке уже есть рисунки страниц с такими именами: «%1»%2. Заменить их?")
                        .arg(present.first(),
                             present.size() > 1 ? QStringLiteral(" и еще %1").arg(present.size() - 1) : QString()),
                    QStringLiteral("Экспорт"))
           == 1;
}

void TfReporter::exportTo(const Export &format)
{
    if (!m_document || m_document->pageCount() == 0)
        return;
    const QString proposed = proposedFileName(format.extension);
    // The save dialog starts in the proposed file's folder with the proposed name.
    const FileRequest request{QStringLiteral("Сохранить как"), QFileInfo(proposed).path(), proposed, format.filter,
                              format.defaultSuffix};
    const QString path = ReportDialogs::current().saveFileName(this, request);
    if (path.isEmpty())
        return;
    // Remembered before the picture question, so a refusal there still keeps the folder for the
    // next export.
    lastExportFolder = QFileInfo(path).absolutePath();
    // Only the JPEG export asks about other page pictures already in the folder.
    if (format.extension == u"jpg" && !mayReplacePictures(path))
        return;
    QStringList written;
    try {
        BusyCursor busy;
        written = format.write(*m_document, path);
        m_delivered = true;
    } catch (const ReportError &error) {
        showReportError(error, this);
        // After a failure nothing is reported as written and nothing is opened.
        return;
    }
    const QPoint centre = Placement::centreOf(this);
    // Several files mean one picture per page; the message names the first and the last.
    if (written.size() > 1) {
        ShowMess(3, centre.x(), centre.y(),
                 QStringLiteral("Страниц в отчете: %1. Каждая сохранена в отдельный рисунок, от «%2» до «%3».")
                     .arg(written.size())
                     .arg(QFileInfo(written.first()).fileName(), QFileInfo(written.last()).fileName()),
                 QStringLiteral("Экспорт"));
    }
    // Only exports marked to open afterwards hand the file to the system, and a failure to open
    // leaves the written file in place.
    if (format.openAfterwards && !ReportDialogs::current().openDocument(path)) {
        ShowMess(1, centre.x(), centre.y(),
                 QStringLiteral("Документ сохранен в файл «%1», но открыть его не удалось: в системе не задана "
                                "программа для таких файлов. Откройте его в текстовом редакторе сами.")
                     .arg(QDir::toNativeSeparators(path)),
                 QStringLiteral("Экспорт"));
    }
}

// ---- entry points ---------------------------------------------------------------------------

int PreviewReport(QWidget *owner, AppContext &context, ReportObject &report, int kind)
{
    TfReporter window(context, report, kind, owner);
    // Maximized and shown before the template is written and the report rendered, so messages from
    // both appear over the window.
    window.setWindowState(Qt::WindowMaximized);
    window.show();
    try {
        // A failure here is reported but the preview still renders.
        WriteDefaultTemplate(report, kind, context.folders().formsDir, context.templatePaths());
    } catch (const ReportError &error) {
        // The report is still shown, from the template the object holds.
        showReportError(error, &window);
    }
    window.prepare();
    window.exec();
    // 1 when anything was printed or exported during the window's life, 2 otherwise.
    return window.delivered() ? 1 : 2;
}

int ShowReport(QWidget *owner, AppContext &context, ReportObject &report, int kind)
{
    try {
        LoadReportTemplate(report, kind, context.templatePaths());
    } catch (const ReportError &error) {
        // Not shown from another template: the host would then write that one over the file the
        // user chose, which is still there.
        const QPoint centre = owner ? Placement::centreOf(owner) : QPoint(0, 0);
        ShowMess(3, centre.x(), centre.y(), reportErrorText(error), QStringLiteral("Ошибка"));
        return 2;
    }
    // Reached only when the chosen template loaded.
    return PreviewReport(owner, context, report, kind);
}
