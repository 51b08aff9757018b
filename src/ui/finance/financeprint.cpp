/*
 * Builds the printout data of the payments or expenses inside runReporting, then shows it through
 * ShowReport under that book's report kind. A failed build returns 0 without opening the report
 * host.
 */
#include "financeprint.h"

#include "common/messages.h"
#include "reports/financeprintout.h"
#include "reports/reportobject.h"
#include "reports/tfreporter.h"
#include "settings/appcontext.h"

int printFinance(QWidget *owner, AppContext &context, Finance::Book book, int smetaId)
{
    ReportData data;
    bool built = false;
    runReporting([&] {
        data = FinancePrintout::build(context.db(), book, smetaId);
        built = true;
    });
    // built stays false when FinancePrintout::build threw and runReporting took the error.
    if (!built)
        return 0;
    const int kind = FinancePrintout::kindOf(book);
    ReportObject report = ReportObject::ofKind(kind);
    report.data() = std::move(data);
    return ShowReport(owner, context, report, kind);
}
