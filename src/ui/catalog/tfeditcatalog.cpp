/*
 * Collects a catalog item's name, unit and price in a form and hands them back without storing
 * anything. ShowEditCatalog builds the dialog, places it and runs it modally. Only when the dialog
 * closes with 1 does it copy the three values into the caller's variables, with the price
 * converted to and from its raw unit count. confirm is the only shown path to 1, and it refuses an
 * empty name or an empty price box first.
 */
#include "tfeditcatalog.h"

#include "catalog/picklist.h"
#include "catalog/tfsearch.h"
#include "common/moneyedit.h"
#include "common/picklineedit.h"
#include "common/placement.h"
#include "format/formats.h"
#include "storage/schema.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int HelpTopic = 0;

} // namespace

TfEditCatalog::TfEditCatalog(Database &db, Mode mode, Money price, const QString &edIzm, const QString &name,
                             QWidget *parent)
    : FormDialog(parent, HelpTopic), m_db(db)
{
    setObjectName(QStringLiteral("TfEditCatalog"));
    const bool editing = mode == Edit;
    setWindowTitle(editing ? QStringLiteral("Редактирование") : QStringLiteral("Новая запись"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edName"));
    m_name->setMaxLength(FieldWidth::Name);

    m_edIzm = new PickLineEdit(this);
    m_edIzm->setObjectName(QStringLiteral("edEdIzm"));
    m_edIzm->setMaxLength(FieldWidth::Unit);
    m_edIzm->setToolTip(QStringLiteral("Для выбора из списка нажмите Ctrl+Enter"));
    connect(m_edIzm, &PickLineEdit::pickRequested, this, &TfEditCatalog::pickUnit);

    m_price = new MoneyEdit(Formats::Amount, this);
    m_price->setObjectName(QStringLiteral("edPrice"));
    setLastField(m_price);

    // In Add mode the passed values are dropped, so the boxes open empty even when the caller
    // fills them.
    if (editing) {
        m_name->setText(name);
        m_edIzm->setText(edIzm);
        m_price->setValue(price);
    }

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Название"), m_name);
    form->addRow(QStringLiteral("Ед.измерения"), m_edIzm);
    form->addRow(QStringLiteral("Стоимость"), m_price);

    layOutFields(form, QStringLiteral("Отказаться от изменений"), 420);

    m_name->setFocus();
}

QString TfEditCatalog::name() const
{
    return m_name->text();
}

QString TfEditCatalog::edIzm() const
{
    return m_edIzm->text();
}

std::optional<Money> TfEditCatalog::price() const
{
    return m_price->value();
}

void TfEditCatalog::pickUnit()
{
    // A cancelled pick leaves the unit as it was; a chosen one moves the focus on to the price.
    if (const std::optional<PickedValue> picked = pickFromList(m_db, PickList::Units, this)) {
        m_edIzm->setText(picked->text);
        m_price->setFocus();
    }
}

void TfEditCatalog::confirm()
{
    // The name is checked first, so when both are missing only the name is reported. price() is
    // empty only for a blank box, so a price of 0 passes.
    if (m_name->text().isEmpty())
        refuse(QStringLiteral("Не введено Название."), m_name);
    else if (!price())
        refuse(QStringLiteral("Не введена Стоимость."), m_price);
    else
        done(1);
}

int ShowEditCatalog(QWidget *owner, Database &db, int mode, int x, int y, qint64 &price, QString &edizm, QString &name)
{
    // Every mode other than 0 opens the dialog for editing.
    TfEditCatalog dialog(db, mode == 0 ? TfEditCatalog::Add : TfEditCatalog::Edit, Money::fromUnits(price), edizm,
                         name, owner);
    Placement::place(&dialog, x, y);
    if (dialog.exec() != 1)
        return 2;
    price = dialog.price().value_or(Money()).units();
    edizm = dialog.edIzm();
    name = dialog.name();
    return 1;
}
