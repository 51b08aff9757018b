/*
 * The payments window. It hands a label to FinanceWindow::open as the planned item, and
 * showPlanned fills it. ShowPayments refuses an estimate that is gone and, for mode 2, prints
 * without ever showing the window.
 */
#include "tfoplata.h"

#include "common/storedestimate.h"
#include "format/formats.h"
#include "settings/appcontext.h"

#include <QLabel>

TfOplata::TfOplata(AppContext &context, int smetaId, QWidget *owner)
    : FinanceWindow(context, Finance::Book::Payments, smetaId, owner), m_planned(new QLabel(this))
{
    setObjectName(QStringLiteral("TfOplata"));
    m_planned->setObjectName(QStringLiteral("lblPlanned"));
    // Must come after the label is created, since open places it in the status bar and the reads
    // fill it.
    open(m_planned);
}

void TfOplata::showPlanned(Money planned)
{
    m_planned->setText(QStringLiteral("  По смете: ") + Formats::Amount(planned));
}

int ShowPayments(QWidget *owner, AppContext &context, int mode, int smetaId)
{
    if (!estimateStillStored(owner, context.db(), smetaId))
        return 2;
    TfOplata window(context, smetaId, owner);
    // The window is still built, reading its rows, so that print runs with the replacement count
    // taken there.
    if (mode == 2) {
        window.print();
        return 2;
    }
    return window.exec();
}
