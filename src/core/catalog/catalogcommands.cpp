/*
 * Carries out each catalog change against both the database and the catalog model. A command takes
 * the row from the model with shown(), then opens a transaction and re-reads the row with
 * storedAsShown(), which refuses unless the stored kind and name still match. It then writes,
 * commits, and only after the commit updates the model, so a throw leaves the model untouched.
 * Commands that create rows run inside m_db.withFreshKeys and take their keys from
 * Keys::nextCatalogIds.
 */
#include "catalogcommands.h"

#include "catalogmodel.h"
#include "storage/database.h"
#include "storage/keys.h"
#include "storage/schema.h"
#include "storage/storeerror.h"
#include "storage/values.h"

#include <QSqlQuery>

#include <optional>

CatalogCommands::CatalogCommands(Database &db, CatalogModel &model) : m_db(db), m_model(model)
{
}

void CatalogCommands::reload()
{
    // Replaces the model's rows in one setItems call, not row by row.
    QList<CatalogRow> rows;
    QSqlQuery query = m_db.exec(QStringLiteral("select %1 from Catalog").arg(CatalogRow::columns()));
    while (m_db.next(query))
        rows.append(CatalogRow::fromQuery(query));
    m_model.setItems(rows);
}

namespace {

StoreError goneElsewhere(const CatalogRow &shown)
{
    // The message is chosen by whether the row the user chose was a section.
    return StoreError(LineKind::isSection(shown.tip)
                          ? QStringLiteral("Раздел каталога не найден: возможно, его удалили или изменили на другом "
                                           "компьютере. Обновите каталог (F5).")
                          : QStringLiteral("Запись каталога не найдена: возможно, ее удалили или изменили на другом "
                                           "компьютере. Обновите каталог (F5)."));
}

} // namespace

CatalogRow CatalogCommands::storedAsShown(Database &db, const CatalogRow &shown)
{
    // requireSameRow throws when no row came back, so the dereference below runs only with a row
    // present.
    QSqlQuery query = db.exec(QStringLiteral("select %1 from Catalog where Id = ?").arg(CatalogRow::columns()), {shown.id});
    const std::optional<CatalogRow> row = db.next(query) ? std::optional(CatalogRow::fromQuery(query)) : std::nullopt;
    requireSameRow(row ? &*row : nullptr, shown);
    return *row;
}

void CatalogCommands::requireSameRow(const CatalogRow *row, const CatalogRow &chosen)
{
    // Only kind and name are compared, so an item whose unit or price was changed elsewhere still
    // passes.
    if (!row || row->tip != chosen.tip || row->name != chosen.name)
        throw goneElsewhere(chosen);
}

void CatalogCommands::requireSection(Database &db, const CatalogRow &shown)
{
    if (!LineKind::isSection(storedAsShown(db, shown).tip))
        throw goneElsewhere(shown);
}

CatalogRow CatalogCommands::shown(int id) const
{
    // The copy comes from the model, not the database; an Id the window does not show is refused
    // before any query.
    if (const CatalogRow *row = m_model.item(id))
        return *row;
    throw StoreError(QStringLiteral("Запись каталога не найдена. Обновите каталог (F5)."));
}

void CatalogCommands::keepParent(CatalogRow &row) const
{
    // These commands change no parent; a move made elsewhere shows after the next refresh.
    if (const CatalogRow *shown = m_model.item(row.id))
        row.parentD = shown->parentD;
}

void CatalogCommands::insertRow(const CatalogRow &row)
{
    using namespace SqlValue;
    // The six placeholders follow the column order of CatalogRow::columns(); texts are cut to the
    // field widths again when bound.
    m_db.exec(QStringLiteral("insert into Catalog (%1) values (?, ?, ?, ?, ?, ?)").arg(CatalogRow::columns()),
              {row.id, row.parentD, text(row.name, FieldWidth::Name), text(row.edIzm, FieldWidth::Unit),
               money(row.price), row.tip});
}

int CatalogCommands::addSection(int parentId, const QString &name, int tip)
{
    return m_db.withFreshKeys([&] {
        Transaction transaction(m_db);
        // The parent is checked against the database before a key is taken, so a vanished or
        // non-section parent adds nothing.
        requireSection(m_db, shown(parentId));
        CatalogRow row;
        row.id = Keys::nextCatalogIds(m_db);
        row.parentD = parentId;
        row.name = name.left(FieldWidth::Name);
        row.tip = tip;
        insertRow(row);
        transaction.commit();
        m_model.insertItem(row);
        return row.id;
    });
}

int CatalogCommands::addItem(int parentId, const CatalogItemValues &values)
{
    return m_db.withFreshKeys([&] {
        Transaction transaction(m_db);
        requireSection(m_db, shown(parentId));
        CatalogRow row;
        row.id = Keys::nextCatalogIds(m_db);
        row.parentD = parentId;
        row.name = values.name.left(FieldWidth::Name);
        row.edIzm = values.edIzm.left(FieldWidth::Unit);
        row.price = values.price;
        // Rows added through addItem always get the kind LineKind::Work.
        row.tip = LineKind::Work;
        insertRow(row);
        transaction.commit();
        m_model.insertItem(row);
        return row.id;
    });
}

void CatalogCommands::renameSection(int id, const QString &name)
{
    Transaction transaction(m_db);
    // The row is re-read, so the model receives the stored values with only the name changed; only
    // the Name column is written.
    CatalogRow row = storedAsShown(m_db, shown(id));
    row.name = name.left(FieldWidth::Name);
    keepParent(row);
    m_db.exec(QStringLiteral("update Catalog set Name = ? where Id = ?"), {SqlValue::text(row.name, FieldWidth::Name), id});
    transaction.commit();
    m_model.updateItem(row);
}

void CatalogCommands::editItem(int id, const CatalogItemValues &values)
{
    Transaction transaction(m_db);
    CatalogRow row = storedAsShown(m_db, shown(id));
    row.name = values.name.left(FieldWidth::Name);
    row.edIzm = values.edIzm.left(FieldWidth::Unit);
    row.price = values.price;
    keepParent(row);
    m_db.exec(QStringLiteral("update Catalog set Name = ?, EdIzm = ?, Price = ? where Id = ?"),
              {SqlValue::text(row.name, FieldWidth::Name), SqlValue::text(row.edIzm, FieldWidth::Unit),
               SqlValue::money(row.price), id});
    transaction.commit();
    m_model.updateItem(row);
}

int CatalogCommands::copyItem(int id)
{
    return m_db.withFreshKeys([&] {
        Transaction transaction(m_db);
        // Unit, price, kind and the stored parent are copied from the database row, and only the
        // key is new.
        CatalogRow row = storedAsShown(m_db, shown(id));
        row.id = Keys::nextCatalogIds(m_db);
        insertRow(row);
        transaction.commit();
        m_model.insertItem(row);
        return row.id;
    });
}

namespace {

// A row and every row below it, as the database holds them ("union" stops also on damaged data
// whose parents go round in a circle). Bound value: the row.
const QString Subtree = QStringLiteral(
    "with recursive sub(Id) as (select cast(? as integer) union select c.Id from Catalog c join sub on c.ParentD = sub.Id) "
    "select Id from sub");

} // namespace

void CatalogCommands::remove(int id)
{
    Transaction transaction(m_db);
    storedAsShown(m_db, shown(id));
    // Deletes the row and every row below it as stored now, so rows moved under it elsewhere go
    // too.
    m_db.exec(QStringLiteral("delete from Catalog where Id in (%1)").arg(Subtree), {id});
    transaction.commit();
    m_model.removeItem(id);
}

CatalogCommands::MoveResult CatalogCommands::move(int id, int targetId, bool droppedOnSectionTree)
{
    const CatalogRow *dragged = m_model.item(id);
    const CatalogRow *target = m_model.item(targetId);
    // These checks use only the model: the row with Id 1 is never moved, and a target inside the
    // dragged row's subtree is refused.
    if (!dragged || !target || id == 1 || m_model.isWithin(targetId, id))
        return MoveResult::Nothing;
    // Items go only under sections of kind Works, and sections only under Root or Sections. An
    // item dropped on a Sections row in the tree gives OnlySectionsThere.
    if (dragged->isItem() && target->tip != LineKind::Works)
        return droppedOnSectionTree ? MoveResult::OnlySectionsThere : MoveResult::OnlySubsectionsThere;
    if (!dragged->isItem() && target->tip != LineKind::Root && target->tip != LineKind::Sections)
        return MoveResult::OnlyItemsThere;
    if (dragged->parentD == targetId)
        return MoveResult::Nothing;
    Transaction transaction(m_db);
    // Both rows as the database holds them now: either may be gone, or be another row under a
    // reused key.
    requireSection(m_db, *target);
    CatalogRow row = storedAsShown(m_db, *dragged);
    // Below the dragged row as the database holds it now (another workstation may have moved rows).
    if (m_db.scalar(QStringLiteral("select count(*) from (%1) below where Id = ?").arg(Subtree), {id, targetId}).toInt() > 0)
        return MoveResult::Nothing;
    // The stored row gets the new parent, and the model shows it after the commit.
    row.parentD = targetId;
    m_db.exec(QStringLiteral("update Catalog set ParentD = ? where Id = ?"), {targetId, id});
    transaction.commit();
    m_model.updateItem(row);
    return MoveResult::Moved;
}
