#include "financeprint.h"

#include "common/messages.h"
#include "reports/financeprintout.h"
#include "settings/appcontext.h"

int printFinance(QWidget *owner, AppContext &context, Finance::Book book, int smetaId)
{
    ReportData data;
    bool built = false;
    runReporting([&] {
        data = FinancePrintout::build(context.db(), book, smetaId);
        built = true;
    });
    if (!built)
        return 0;
    [[maybe_unused]] const int kind = FinancePrintout::kindOf(book);
    [[maybe_unused]] QWidget *previewOwner = owner;
    // REPORT HOST: the preview is called here once the report host is merged:
    //     ReportObject report = LoadReportTemplate(context, kind, data);
    //     return PreviewReport(previewOwner, context, report, kind);
    return 0;
}
