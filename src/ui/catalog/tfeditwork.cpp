/*
 * Edits one line of work or material: name, unit, quantity and price, with a bold total recomputed
 * whenever either number is edited. The name box can fill the name, unit and price from the
 * catalog window of the run. It does this either through the catalog's chooser or by looking up
 * the typed name and opening the chooser on that item. ShowEditWork converts the raw unit counts
 * to Money and back, and can open the chooser as soon as the dialog's event loop starts. It writes
 * all four values back only when confirm closes with 1.
 */
#include "tfeditwork.h"

#include "catalog/picklist.h"
#include "catalog/tfsearch.h"
#include "common/icons.h"
#include "common/messages.h"
#include "common/moneyedit.h"
#include "common/picklineedit.h"
#include "common/placement.h"
#include "format/formats.h"
#include "storage/schema.h"
#include "storage/storeerror.h"
#include "tfcatalog.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int HelpTopic = 0;

// Zero is shown as an empty box, so a line with no quantity or price opens blank rather than
// showing 0.
std::optional<Money> unlessZero(Money value)
{
    return value.isZero() ? std::nullopt : std::optional<Money>(value);
}

} // namespace

TfEditWork::TfEditWork(Database &db, Mode mode, Money price, Money kol, const QString &edIzm, const QString &name,
                       QWidget *parent)
    : FormDialog(parent, HelpTopic), m_db(db)
{
    setObjectName(QStringLiteral("TfEditWork"));
    setWindowTitle(mode == Add ? QStringLiteral("Добавить работу/материал") : QStringLiteral("Редактирование"));

    m_name = addNameBox(name);
    m_edIzm = addUnitBox(edIzm);
    m_kol = new MoneyEdit(Formats::QuantityEntry, this);
    m_kol->setObjectName(QStringLiteral("edKol"));
    m_kol->setValue(unlessZero(kol));
    m_price = new MoneyEdit(Formats::Amount, this);
    m_price->setObjectName(QStringLiteral("edPrice"));
    m_price->setValue(unlessZero(price));
    setLastField(m_price);
    // Both number boxes feed the same total through their valueEdited signal.
    for (MoneyEdit *box : {m_kol, m_price})
        connect(box, &MoneyEdit::valueEdited, this, &TfEditWork::updateTotal);
    m_total = addTotalLabel();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Название"), m_name);
    form->addRow(QStringLiteral("Ед.измерения"), m_edIzm);
    form->addRow(QStringLiteral("Количество"), m_kol);
    form->addRow(QStringLiteral("Стоимость"), m_price);
    form->addRow(QStringLiteral("Итого:"), m_total);

    layOutFields(form, QStringLiteral("Отказаться от ввода"), 460);

    updateTotal();
    m_name->setFocus();
}

PickLineEdit *TfEditWork::addNameBox(const QString &name)
{
    auto *box = new PickLineEdit(this);
    box->setObjectName(QStringLiteral("edName"));
    box->setMaxLength(FieldWidth::Name);
    box->setToolTip(QStringLiteral("Для выбора из каталога нажмите Ctrl+Enter"));
    // Both buttons of the name box belong to the price catalog: its list button (and Ctrl+Enter)
    // chooses a line from it, the second one searches it for the typed name. Without a catalog
    // window both stay disabled.
    const bool hasCatalog = TfCatalog::current() != nullptr;
    box->listButton()->setToolTip(QStringLiteral("Выбрать из каталога (Ctrl+Enter)"));
    box->listButton()->setEnabled(hasCatalog);
    connect(box, &PickLineEdit::pickRequested, this, [this] { chooseFromCatalog(0); });
    m_searchCatalog = box->addAction(Icons::get(QStringLiteral("edit-find"), QStyle::SP_FileDialogContentsView),
                                     QLineEdit::TrailingPosition);
    m_searchCatalog->setObjectName(QStringLiteral("btnSearchCatalog"));
    m_searchCatalog->setToolTip(QStringLiteral("Поиск в каталоге"));
    m_searchCatalog->setEnabled(hasCatalog);
    connect(m_searchCatalog, &QAction::triggered, this, &TfEditWork::searchCatalog);
    // Searching needs something to search for.
    box->setText(name);
    m_searchCatalog->setVisible(!name.isEmpty());
    // Using the action as context ties the connection to it; text set by chooseFromCatalog toggles
    // the button as well.
    connect(box, &QLineEdit::textChanged, m_searchCatalog,
            [search = m_searchCatalog](const QString &text) { search->setVisible(!text.isEmpty()); });
    return box;
}

PickLineEdit *TfEditWork::addUnitBox(const QString &edIzm)
{
    auto *box = new PickLineEdit(this);
    box->setObjectName(QStringLiteral("edEdIzm"));
    box->setMaxLength(FieldWidth::Unit);
    box->setToolTip(QStringLiteral("Для выбора из списка нажмите Ctrl+Enter"));
    box->setText(edIzm);
    connect(box, &PickLineEdit::pickRequested, this, &TfEditWork::pickUnit);
    return box;
}

QLabel *TfEditWork::addTotalLabel()
{
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblSumma"));
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 3);
    label->setFont(font);
    return label;
}

QString TfEditWork::name() const
{
    return m_name->text();
}

QString TfEditWork::edIzm() const
{
    return m_edIzm->text();
}

// A blank box reads as zero Money, which confirm then refuses.
Money TfEditWork::kol() const
{
    return m_kol->value().value_or(Money());
}

Money TfEditWork::price() const
{
    return m_price->value().value_or(Money());
}

void TfEditWork::pickUnit()
{
    if (const std::optional<PickedValue> picked = pickFromList(m_db, PickList::Units, this)) {
        m_edIzm->setText(picked->text);
        m_kol->setFocus();
    }
}

// itemId 0 opens the chooser without a starting item. The quantity is kept; a catalog row without
// a price sets a zero price, which confirm refuses until one is typed.
void TfEditWork::chooseFromCatalog(int itemId)
{
    TfCatalog *catalog = TfCatalog::current();
    if (!catalog)
        return;
    const std::optional<CatalogRow> chosen = catalog->choose(itemId);
    if (!chosen)
        return;
    m_name->setText(chosen->name);
    m_edIzm->setText(chosen->edIzm);
    m_price->setValue(chosen->price.value_or(Money()));
    updateTotal();
    m_kol->setFocus();
}

void TfEditWork::searchCatalog()
{
    TfCatalog *catalog = TfCatalog::current();
    if (!catalog)
        return;
    // findItem matches the whole name exactly. A hit does not fill the boxes itself but reopens
    // the chooser on that item, so the user still confirms the choice there.
    const std::optional<CatalogRow> found = catalog->findItem(m_name->text());
    if (!found) {
        const QPoint centre = Placement::centreOf(this);
        ShowMess(3, centre.x(), centre.y(), u'<' + m_name->text() + QStringLiteral("> в каталоге не найдено."),
                 QStringLiteral("Ошибка"));
        return;
    }
    chooseFromCatalog(found->id);
}

// For example, a quantity of 2.5 and a price of 120 show a total of 300, formatted like an amount.
void TfEditWork::updateTotal()
{
    // In floating point, as the estimate shows a line's total.
    m_total->setText(Formats::Amount(kol().toDouble() * price().toDouble()));
}

// The fields are checked in the order name, quantity, price, so only the first gap is reported.
void TfEditWork::confirm()
{
    // An empty box counts as 0, and 0 is no quantity or price.
    if (m_name->text().isEmpty())
        refuse(QStringLiteral("Не введено Название."), m_name);
    else if (kol().isZero())
        refuse(QStringLiteral("Не введено Количество."), m_kol);
    else if (price().isZero())
        refuse(QStringLiteral("Не введена Стоимость."), m_price);
    else
        done(1);
}

int ShowEditWork(QWidget *owner, Database &db, int mode, int x, int y, qint64 &price, qint64 &kol, QString &edizm, QString &name,
                 bool openCatalog)
{
    TfEditWork dialog(db, mode == 0 ? TfEditWork::Add : TfEditWork::Edit, Money::fromUnits(price),
                      Money::fromUnits(kol), edizm, name, owner);
    Placement::place(&dialog, x, y);
    // A zero-delay shot runs only after exec() has started the event loop, so the chooser opens
    // over the shown dialog. With the dialog as context, the call is dropped if the dialog is
    // gone.
    if (openCatalog)
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.chooseFromCatalog(0); });
    if (dialog.exec() != 1)
        return 2;
    // price() and kol() already turn a blank box into zero, so no optional is left to unwrap.
    price = dialog.price().units();
    kol = dialog.kol().units();
    edizm = dialog.edIzm();
    name = dialog.name();
    return 1;
}
