/*
 * Edits one payment or expense row in a modal form and writes it as soon as it is confirmed.
 * editFinanceRow first checks that the estimate is still the one the caller read. It then loads
 * the stored row, or builds a blank one for a new entry, and runDialog opens the book's subclass.
 * confirm validates the fields and saves through Finance, and the saved row's number goes back to
 * the caller's un through savedRow. A stale store error closes the dialog with 2; any other
 * failure leaves it open for another try.
 */
#include "financedialog.h"

#include "common/dateedit.h"
#include "common/messages.h"
#include "common/moneyedit.h"
#include "common/placement.h"
#include "format/formats.h"
#include "storage/schema.h"
#include "storage/storeerror.h"
#include "tfedoplata.h"
#include "tfedrashod.h"

#include <QFormLayout>
#include <QLineEdit>

FinanceDialog::FinanceDialog(Database &db, Finance::Book book, Mode mode, const FinanceRow &row, qint64 replacementsSeen,
                             QWidget *parent)
    : FormDialog(parent, book == Finance::Book::Payments ? 17 : 18), m_db(db), m_book(book), m_mode(mode), m_row(row),
      m_replacementsSeen(replacementsSeen)
{
    if (mode == New)
        setWindowTitle(book == Finance::Book::Payments ? QStringLiteral("Новая оплата") : QStringLiteral("Новый расход"));
    else
        setWindowTitle(QStringLiteral("Редактирование"));

    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("edDate"));
    m_date->setDate(row.dateD);
    m_summa = new MoneyEdit(Formats::Amount, this);
    m_summa->setObjectName(QStringLiteral("edSumma"));
    m_summa->setValue(row.summa);
    m_prim = new QLineEdit(this);
    m_prim->setObjectName(QStringLiteral("edPrim"));
    m_prim->setMaxLength(FieldWidth::Prim);
    m_prim->setText(row.prim);
    setLastField(m_prim);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Дата"), m_date);
    fields->addRow(QStringLiteral("Сумма"), m_summa);
    fields->addRow(QStringLiteral("Описание"), m_prim);
    layOutFields(fields, QStringLiteral("Отказаться от ввода"), 380);
    m_date->setFocus();
}

void FinanceDialog::confirm()
{
    const QDate date = m_date->date();
    // An empty box and an unreadable date get different messages, and the refusal points at the
    // date field.
    if (!date.isValid())
        return refuse(m_date->isBlank() ? QStringLiteral("Не введена Дата.") : DateEdit::invalidText(), m_date);
    const std::optional<Money> summa = m_summa->value();
    if (!summa)
        return refuse(QStringLiteral("Не введена Сумма."), m_summa);
    // Starting from the row as opened keeps its number and estimate key; only date, amount and
    // description are replaced.
    FinanceRow row = m_row;
    row.dateD = date;
    row.summa = summa;
    row.prim = m_prim->text();
    bool saved = false;
    bool stale = false;
    // On a StoreError only its kind is noted and the error is rethrown, so runReporting still
    // handles it and saved stays false.
    runReporting([&] {
        try {
            if (m_mode == New)
                row.un = Finance::add(m_db, m_book, row, m_replacementsSeen);
            else
                Finance::update(m_db, m_book, m_row, row, m_replacementsSeen);
            saved = true;
        } catch (const StoreError &error) {
            stale = error.kind() == StoreError::Kind::Stale;
            throw;
        }
    });
    // A row gone or changed elsewhere cannot be saved from here: the dialog closes, and the list
    // behind it is read again. Any other refusal keeps the typing for another try.
    if (stale)
        return done(2);
    if (!saved)
        return;
    // Kept so that savedRow returns the row as written; for a new row this is where the number
    // assigned by Finance::add becomes visible.
    m_row = row;
    done(1);
}

namespace {

template<typename Dialog>
int runDialog(QWidget *owner, Database &db, FinanceDialog::Mode mode, int x, int y, const FinanceRow &row,
              qint64 replacementsSeen, int &un)
{
    Dialog dialog(db, mode, row, replacementsSeen, owner);
    Placement::place(&dialog, x, y);
    // Any other result, a cancel or the stale close with 2, gives 2 and leaves un as it was.
    if (dialog.exec() != 1)
        return 2;
    un = dialog.savedRow().un;
    return 1;
}

} // namespace

int editFinanceRow(QWidget *owner, Database &db, Finance::Book book, int mode, int x, int y, int &un, int smetaId,
                   qint64 replacementsSeen)
{
    std::optional<FinanceRow> row;
    runReporting([&] {
        Finance::requireEstimateAsRead(db, replacementsSeen);
        if (mode == FinanceDialog::New) {
            // A new row is refused when the estimate's header can no longer be loaded.
            if (!EstimateHeaders::load(db, smetaId))
                throw StoreError(EstimateHeaders::deletedElsewhereMessage());
            // Number 0 until Finance::add assigns one, dated today, with no amount and an empty
            // description.
            row = FinanceRow{0, QDate::currentDate(), smetaId, std::nullopt, QString()};
        } else {
            row = Finance::find(db, book, smetaId, un);
            if (!row)
                throw StoreError(Finance::rowGoneMessage(book));
        }
    });
    // row stays empty only when one of the checks above threw and runReporting took the error, so
    // no dialog opens.
    if (!row)
        return 2;
    // Any mode other than New, not only 1, opens the dialog for editing.
    const auto dialogMode = mode == FinanceDialog::New ? FinanceDialog::New : FinanceDialog::Edit;
    return book == Finance::Book::Payments
        ? runDialog<TfEdOplata>(owner, db, dialogMode, x, y, *row, replacementsSeen, un)
        : runDialog<TfEdRashod>(owner, db, dialogMode, x, y, *row, replacementsSeen, un);
}
