/*
 * The expenses window, whose planned amount sits on a status-bar button. editPlanned lends a
 * hidden panel holding a money field to TfTempDialog, stores a changed value through
 * Finance::setPlannedExpenses and recomputes the totals. ShowExpenses mirrors ShowPayments.
 */
#include "tfrashod.h"

#include "common/messages.h"
#include "common/moneyedit.h"
#include "common/placement.h"
#include "common/storedestimate.h"
#include "common/tftempdialog.h"
#include "format/formats.h"
#include "settings/appcontext.h"

#include <QFormLayout>
#include <QPushButton>

TfRashod::TfRashod(AppContext &context, int smetaId, QWidget *owner)
    : FinanceWindow(context, Finance::Book::Expenses, smetaId, owner), m_planned(new QPushButton(this)),
      m_panel(new QWidget(this))
{
    setObjectName(QStringLiteral("TfRashod"));
    m_planned->setObjectName(QStringLiteral("btnPlanned"));
    m_planned->setToolTip(QStringLiteral("Расходы по смете"));
    m_planned->setAutoDefault(false);
    // Reached with Tab and pressed with Space, so the planned amount needs no mouse.
    m_planned->setFocusPolicy(Qt::TabFocus);
    connect(m_planned, &QPushButton::clicked, this, &TfRashod::editPlanned);

    // Kept hidden in this window; lent to the settings host while the amount is edited.
    m_panel->setObjectName(QStringLiteral("pRashod"));
    // The field is parented to the panel, so it travels with the panel into the host.
    m_plannedEdit = new MoneyEdit(Formats::Amount, m_panel);
    m_plannedEdit->setObjectName(QStringLiteral("edRashod"));
    auto *layout = new QFormLayout(m_panel);
    layout->addRow(QStringLiteral("По смете"), m_plannedEdit);
    m_panel->resize(260, 50);
    m_panel->hide();

    open(m_planned);
}

void TfRashod::showPlanned(Money planned)
{
    m_planned->setText(QStringLiteral("По смете: ") + Formats::Amount(planned) + QStringLiteral("  "));
}

void TfRashod::editPlanned()
{
    // Taken from the estimate as last read by calcItog; it is both the field's start value and the
    // value the typed one is compared against.
    const std::optional<Money> stored = estimate().header.rashod;
    m_plannedEdit->setValue(stored);
    TfTempDialog host(this);
    // A static switch, set only while this host runs and reset right after execWith returns.
    TfTempDialog::EnterCloses = true;
    m_plannedEdit->setFocus();
    host.execWith(m_panel, QStringLiteral("Расходы по смете"), Placement::centreOf(this), 40);
    TfTempDialog::EnterCloses = false;
    // A text left unfinished ("-", ",") is no value; only an empty box clears the amount.
    const std::optional<Money> typed = m_plannedEdit->value();
    // An unchanged value causes no write; setChanged runs only when the store did not throw.
    if (m_plannedEdit->hasAcceptableInput() && typed != stored) {
        runReporting([&] {
            Finance::setPlannedExpenses(context().db(), smetaId(), typed, replacementsSeen());
            setChanged();
        });
    }
    // Run whatever the outcome, so the button shows the amount now stored.
    calcItog();
}

int ShowExpenses(QWidget *owner, AppContext &context, int mode, int smetaId)
{
    if (!estimateStillStored(owner, context.db(), smetaId))
        return 2;
    TfRashod window(context, smetaId, owner);
    // Mode 2 prints and returns 2 without showing the window.
    if (mode == 2) {
        window.print();
        return 2;
    }
    return window.exec();
}
