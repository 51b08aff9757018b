/*
 * Builds one printout from the command line and writes it as PDF, with no window. run installs an
 * ErrorStream as the message sink, then checks the report kind, the PDF path and the estimate id,
 * and opens the workplace through Startup. Inside one try block it checks that the estimate
 * exists, fills a ReportObject of the kind with the data from dataOf, loads its template, renders
 * it into a ReportDocument and writes the PDF. Store, report and money errors become one message
 * on standard error and exit status 1.
 */
#include "batchreport.h"

#include "catalog/catalogcommands.h"
#include "catalog/catalogmodel.h"
#include "common/messages.h"
#include "journal/estimateheader.h"
#include "journal/journal.h"
#include "reports/catalogprintout.h"
#include "reports/estimateprintout.h"
#include "reports/journalprintout.h"
#include "reports/reportdocument.h"
#include "reports/reporterror.h"
#include "reports/reportexport.h"
#include "reports/reportkind.h"
#include "reports/reportobject.h"
#include "reports/reportrender.h"
#include "reports/reporttemplates.h"
#include "settings/appcontext.h"
#include "settings/settingkeys.h"
#include "startup.h"
#include "storage/storeerror.h"

#include <QTextStream>

#include <cstdio>

namespace BatchReport {

namespace {

// Messages of start-up (a missing database and the like) go to standard error, not to a window.
class ErrorStream : public MessageSink
{
public:
    // Prints the text and answers 2 to every message, so any question asked during start-up gets
    // the same reply and no window is needed.
    int show(const Message &message) override
    {
        say(message.text);
        return 2;
    }
    static void say(const QString &text)
    {
        // A new stream on stderr for each call; Qt::endl flushes it, so each message appears at
        // once even if the process ends right after.
        QTextStream(stderr) << text << Qt::endl;
    }
};

// Only the first occurrence of name counts: for "--pdf a --pdf b" the result is "a". An absent
// name, or one that is the last argument, gives an empty string.
QString argumentAfter(const QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

// The printout's data as the program would prepare it: an estimate whole, the whole catalog, or
// every estimate of the journal (no filter).
ReportData dataOf(AppContext &context, int kind, int estimateId)
{
    IniFile &ini = context.ini();
    // Every kind other than Smeta, Raschet and Catalog lands here as a journal printout; run has
    // already refused unknown kinds and Oplata and Rashod.
    switch (kind) {
    case ReportKinds::Smeta:
    case ReportKinds::Raschet: {
        EstimatePrintout::Options options;
        options.kind = kind == ReportKinds::Smeta ? EstimatePrintout::Smeta : EstimatePrintout::Raschet;
        // The tree and sum-in-words options come from korvena.ini, so the PDF matches what the
        // program's own print would give.
        options.isTree = ini.read(Settings::EditPrintTree);
        options.sumInWords = ini.read(Settings::EditSumPropis);
        return EstimatePrintout::build(context.db(), estimateId, options);
    }
    case ReportKinds::Catalog: {
        CatalogModel catalog;
        CatalogCommands(context.db(), catalog).reload();
        return CatalogPrintout::build(catalog, std::nullopt, ini.read(Settings::CatalogPrintTree));
    }
    default: {
        QList<int> all;
        for (const JournalRow &row : Journal::load(context.db()))
            all.append(row.header.id);
        return JournalPrintout::build(context.db(), kind, all, QString());
    }
    }
}

// Prints the text to stderr and gives exit status 1, so each check in run can end with return
// fail(...).
int fail(const QString &text)
{
    ErrorStream::say(text);
    return 1;
}

} // namespace

bool isRequested(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--report"));
}

int run(const QStringList &arguments)
{
    // The sink is installed first so that messages from Startup::openWorkplace also go to stderr.
    // It points to a local, so it is valid only while run lasts.
    ErrorStream errors;
    Messages::setSink(&errors);
    bool numberOk = false;
    // toInt fails on a missing or non-numeric value and leaves numberOk false, so both "--report
    // x" and no --report at all reach the unknown-kind message.
    const int kind = argumentAfter(arguments, QStringLiteral("--report")).toInt(&numberOk);
    const QString pdf = argumentAfter(arguments, QStringLiteral("--pdf"));
    if (!numberOk || !ReportKind::find(kind) || kind == ReportKinds::Oplata || kind == ReportKinds::Rashod)
        return fail(QStringLiteral("Неизвестный вид отчета: %1. Допустимы 1, 2, 3, 6, 7, 8 и 9.")
                        .arg(argumentAfter(arguments, QStringLiteral("--report"))));
    if (pdf.isEmpty())
        return fail(QStringLiteral("Не указан файл PDF: добавьте --pdf ФАЙЛ."));
    // A missing or non-numeric --estimate gives 0. That is accepted for the catalog and journal
    // kinds and refused below for kinds 1 and 2.
    const int estimateId = argumentAfter(arguments, QStringLiteral("--estimate")).toInt();
    if ((kind == ReportKinds::Smeta || kind == ReportKinds::Raschet) && estimateId <= 0)
        return fail(QStringLiteral("Для отчета %1 укажите смету: --estimate Id.").arg(kind));

    // openWorkplace has already told the reason through the sink, so only the exit status is left
    // to give.
    std::unique_ptr<AppContext> context = Startup::openWorkplace(Startup::programDir(arguments));
    if (!context)
        return 1;
    try {
        // An id given with a catalog or journal kind is still checked for existence, although
        // dataOf uses it only for estimates.
        if (estimateId > 0 && !EstimateHeaders::load(context->db(), estimateId))
            return fail(QStringLiteral("Смета с Id %1 не найдена.").arg(estimateId));
        ReportObject report = ReportObject::ofKind(kind);
        // The data is filled before the template is loaded; rendering then combines the template's
        // text with that data.
        report.data() = dataOf(*context, kind, estimateId);
        LoadReportTemplate(report, kind, context->templatePaths());
        ReportDocument document(renderReport(report.templateText(), report.data()), ReportDocument::defaultPageLayout(),
                                report.pageFooter());
        ReportExport::writePdf(document, pdf);
    } catch (const StoreError &error) {
        return fail(error.fullText());
    } catch (const ReportError &error) {
        // With a detail the message becomes two lines, the message first and then the detail.
        return fail(error.detail().isEmpty() ? error.message() : error.message() + u'\n' + error.detail());
    } catch (const MoneyError &error) {
        return fail(error.message());
    }
    return 0;
}

} // namespace BatchReport
