/*
 * Carries out the estimate editor's commands on one estimate's lines, coefficients and header in
 * the database, then shows each committed change in the EstimateModel. Each command opens a
 * Transaction and reads the lines it changes through stored or storedAsShown. storedAsShown also
 * refuses when ReplacedEstimates has counted a replacement since reload. A change in a line's
 * contribution is passed up its ancestors with passUp, and the model is touched only after the
 * commit. reload fills the cached header and the replacement count that later commands check, and
 * commands that take new keys run inside withFreshKeys.
 */
#include "estimatecommands.h"

#include "calculation.h"
#include "estimatemodel.h"
#include "storage/database.h"
#include "storage/keys.h"
#include "storage/replacedestimates.h"
#include "storage/schema.h"
#include "storage/storeerror.h"
#include "storage/values.h"

#include <QSqlQuery>

#include <algorithm>
#include <unordered_map>

namespace {

// A line and every line below it, as the database holds them: "in (...)" of the commands that
// take a whole section ("union" stops also on damaged data whose parents go round in a circle).
// Bound values: the estimate, the line, the estimate.
const QString Subtree = QStringLiteral(
    "with recursive sub(Id) as (select cast(? as integer) union "
    "select c.Id from BContent c join sub on c.ParentD = sub.Id where c.IdSmeta = ?) select Id from sub");

// Binds the five BKoef columns in the order copyContent selects them: key, estimate, line, name
// cut to its field width, then the coefficient as money.
void insertKoefRow(Database &db, const KoefRow &row)
{
    db.exec(QStringLiteral("insert into BKoef (%1) values (?, ?, ?, ?, ?)").arg(Coefficients::columns()),
            {row.id, row.idSmeta, row.idRec, SqlValue::text(row.name, FieldWidth::KoefName),
             SqlValue::money(row.koef)});
}

} // namespace

EstimateCommands::EstimateCommands(Database &db, int smetaId, EstimateModel &model)
    : m_db(db), m_smetaId(smetaId), m_model(model)
{
}

// ---- opening ---------------------------------------------------------------------------------

void EstimateCommands::copyContent(Database &db, int sourceSmetaId, int smetaId)
{
    // Both inserts share one transaction, so a copy gets all of the source's lines and
    // coefficients or none of them.
    Transaction transaction(db);
    // Only IdSmeta is replaced, by the new estimate's Id. Id, ParentD and IdOrder are kept, so the
    // parent links and the order still hold inside the copy.
    db.exec(QStringLiteral("insert into BContent (%1) select cast(? as integer), Id, ParentD, Name, EdIzm, Kol, Price, Tip, Koef, "
                           "KoefOut, IdOrder from BContent where IdSmeta = ?").arg(ContentLine::columns()),
            {smetaId, sourceSmetaId});
    // IdRec is kept as is, and it still matches the copied lines because their keys did not
    // change.
    db.exec(QStringLiteral("insert into BKoef (%1) select Id, cast(? as integer), IdRec, Name, Koef from BKoef where IdSmeta = ?")
                .arg(Coefficients::columns()),
            {smetaId, sourceSmetaId});
    transaction.commit();
}

void EstimateCommands::reloadHeader()
{
    std::optional<EstimateHeader> header = EstimateHeaders::load(m_db, m_smetaId);
    if (!header)
        throw StoreError(EstimateHeaders::deletedElsewhereMessage());
    m_header = *header;
}

void EstimateCommands::reload()
{
    // Taken before the rows: a replacement between the two refuses the next command, never lets
    // it write with rows of before.
    m_replacementsSeen = ReplacedEstimates::count(m_db);
    reloadHeader();
    QList<ContentLine> lines;
    QSqlQuery query = m_db.exec(
        QStringLiteral("select %1 from BContent where IdSmeta = ?").arg(ContentLine::columns()), {m_smetaId});
    while (m_db.next(query))
        lines.append(ContentLine::fromQuery(query));
    // The model is replaced only after reloadHeader has succeeded, so a deleted estimate throws
    // before the window loses its lines.
    m_model.setItems(lines);
}

// ---- totals and header -----------------------------------------------------------------------

Calculation::EstimateTotal EstimateCommands::total() const
{
    const ContentLine *root = m_model.item(1);
    if (!root)
        return {};
    return Calculation::estimateTotal(root->price.value_or(Money()), root->koef, m_header.skidka);
}

void EstimateCommands::updateHeaderField(const QString &update, const QVariant &value)
{
    Transaction transaction(m_db);
    // The replacement check runs inside the transaction, so a refusal writes nothing.
    ReplacedEstimates::requireNoneSince(m_db, m_replacementsSeen, QStringLiteral("Обновите смету (F5)."));
    // Any count other than one means the BSmeta row is gone, and the throw rolls the transaction
    // back.
    if (m_db.exec(update, {value, m_smetaId}).numRowsAffected() != 1)
        throw StoreError(EstimateHeaders::deletedElsewhereMessage());
    transaction.commit();
}

void EstimateCommands::setDiscount(const std::optional<Money> &percent)
{
    updateHeaderField(QStringLiteral("update BSmeta set Skidka = ? where Id = ?"), SqlValue::money(percent));
    // The cached header changes only after updateHeaderField returns, so a refused update leaves
    // it as it was.
    m_header.skidka = percent;
}

void EstimateCommands::setVat(const std::optional<Money> &percent)
{
    updateHeaderField(QStringLiteral("update BSmeta set NDS = ? where Id = ?"), SqlValue::money(percent));
    m_header.nds = percent;
}

void EstimateCommands::setValuta(int valuta)
{
    updateHeaderField(QStringLiteral("update BSmeta set Valuta = ? where Id = ?"), valuta);
    m_header.valuta = valuta;
}

// ---- the walk up the tree --------------------------------------------------------------------

ContentLine EstimateCommands::stored(int id)
{
    // Both keys are needed because copyContent gives the lines of a copy the same Ids as their
    // source.
    QSqlQuery query = m_db.exec(
        QStringLiteral("select %1 from BContent where (IdSmeta = ?) and (Id = ?)").arg(ContentLine::columns()),
        {m_smetaId, id});
    if (!m_db.next(query))
        throw StoreError(QStringLiteral("Строка сметы не найдена: возможно, ее удалили на другом компьютере. "
                                        "Обновите смету (F5)."));
    return ContentLine::fromQuery(query);
}

ContentLine EstimateCommands::storedAsShown(int id)
{
    // The replacement check comes before the read, so rows of a replaced estimate are never
    // compared or used.
    ReplacedEstimates::requireNoneSince(m_db, m_replacementsSeen, QStringLiteral("Обновите смету (F5)."));
    const ContentLine line = stored(id);
    // Another workstation may have changed the line, or a restored backup brought another back
    // under the key: a line of another kind or name is not the one the user chose.
    if (const ContentLine *shown = m_model.item(id); shown && (shown->tip != line.tip || shown->name != line.name))
        throw StoreError(QStringLiteral("Строка сметы не найдена: возможно, ее удалили или изменили на другом "
                                        "компьютере. Обновите смету (F5)."));
    // A line the model does not show is not compared and is returned as stored.
    return line;
}

QList<ContentLine> EstimateCommands::passUp(int startParentId, Money newSum, Money oldSum)
{
    QList<ContentLine> changed;
    // Worked example: a work's contribution goes from 100 to 150, so delta is 50. Its section has
    // Price 1000 and Koef 1.2, and its Price becomes 1050. The delta passed on is 1.2×1050 −
    // 1.2×1000 = 60, so the next section up gets +60.
    Money delta = newSum - oldSum;
    // The walk ends at a ParentD of 0 or as soon as the delta is zero, since no ancestor further
    // up would change.
    for (int p = startParentId; p != 0 && !delta.isZero();) {
        ContentLine ancestor = stored(p);
        // Ancestors that are not sections keep their Price and pass the delta on unchanged.
        if (LineKind::isSection(ancestor.tip)) {
            const Money price = ancestor.price.value_or(Money());
            const Money oldContribution = ancestor.koef * price;
            ancestor.price = price + delta;
            delta = ancestor.koef * *ancestor.price - oldContribution;
            changed.append(ancestor);
        }
        p = ancestor.parentD;
    }
    // All Prices are written after the walk, inside the caller's transaction, and returned so the
    // caller can update the model after the commit.
    writePrices(changed);
    return changed;
}

void EstimateCommands::writePrices(const QList<ContentLine> &lines)
{
    for (const ContentLine &line : lines) {
        m_db.exec(QStringLiteral("update BContent set Price = ? where (IdSmeta = ?) and (Id = ?)"),
                  {SqlValue::money(line.price), m_smetaId, line.id});
    }
}

void EstimateCommands::insertRow(const ContentLine &line)
{
    using namespace SqlValue;
    // Eleven values in column order. Texts are cut to their field widths, and kol and price may be
    // empty optionals.
    m_db.exec(QStringLiteral("insert into BContent (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(ContentLine::columns()),
              {line.idSmeta, line.id, line.parentD, text(line.name, FieldWidth::Name), text(line.edIzm, FieldWidth::Unit),
               money(line.kol), money(line.price), line.tip, money(line.koef), money(line.koefOut), line.idOrder});
}

// ---- adding, editing, deleting ---------------------------------------------------------------

int EstimateCommands::addSection(int currentId, const QString &name, int tip)
{
    // Taking the key, inserting and updating the model all run inside withFreshKeys, together with
    // the transaction.
    return m_db.withFreshKeys([&] {
        Transaction transaction(m_db);
        // The current line becomes the parent; its kind is not checked here.
        const ContentLine current = storedAsShown(currentId);
        ContentLine section;
        section.idSmeta = m_smetaId;
        section.id = Keys::nextContentId(m_db, m_smetaId);
        section.parentD = current.id;
        section.name = name.left(FieldWidth::Name);
        // A new section starts with Price zero, so its contribution is zero and nothing is passed
        // up.
        section.price = Money();
        section.tip = tip;
        // KoefOut is the parent's Koef times the parent's own KoefOut. For example, Koef 1.1 under
        // KoefOut 2 gives 2.2.
        section.koefOut = current.koef * current.koefOut;
        // The order starts equal to the new key.
        section.idOrder = section.id;
        insertRow(section);
        transaction.commit();
        // The model sees the line only after the commit, so a failure leaves the window unchanged.
        m_model.insertItem(section);
        return section.id;
    });
}

int EstimateCommands::addWork(int currentId, const WorkValues &values)
{
    return m_db.withFreshKeys([&] {
        Transaction transaction(m_db);
        const ContentLine current = storedAsShown(currentId);
        // With a works section current, the work goes into it. Otherwise the current line is taken
        // as a work, and the new one joins its parent.
        const bool inSection = current.tip == LineKind::Works;
        ContentLine work;
        work.idSmeta = m_smetaId;
        work.id = Keys::nextContentId(m_db, m_smetaId);
        work.parentD = inSection ? current.id : current.parentD;
        work.name = values.name.left(FieldWidth::Name);
        work.edIzm = values.edIzm.left(FieldWidth::Unit);
        work.kol = values.kol;
        work.price = values.price;
        work.tip = LineKind::Work;
        // Next to a work, the sibling's KoefOut is copied, since every child of one section shares
        // its KoefOut.
        work.koefOut = inSection ? current.koef * current.koefOut : current.koefOut;
        work.idOrder = work.id;
        insertRow(work);
        // A new line's whole contribution is passed up as a change from zero.
        const QList<ContentLine> ancestors = passUp(work.parentD, work.contribution(), Money());
        transaction.commit();
        m_model.insertItem(work);
        m_model.updateItems(ancestors);
        return work.id;
    });
}

void EstimateCommands::editSection(int id, const QString &name)
{
    Transaction transaction(m_db);
    ContentLine section = storedAsShown(id);
    section.name = name.left(FieldWidth::Name);
    // Only the name changes, so no total moves and no passUp is needed.
    m_db.exec(QStringLiteral("update BContent set Name = ? where (IdSmeta = ?) and (Id = ?)"),
              {SqlValue::text(section.name, FieldWidth::Name), m_smetaId, id});
    transaction.commit();
    m_model.updateItem(section);
}

void EstimateCommands::editWork(int id, const WorkValues &values)
{
    Transaction transaction(m_db);
    const ContentLine before = storedAsShown(id);
    ContentLine work = before;
    work.name = values.name.left(FieldWidth::Name);
    work.edIzm = values.edIzm.left(FieldWidth::Unit);
    work.kol = values.kol;
    work.price = values.price;
    m_db.exec(QStringLiteral("update BContent set Name = ?, EdIzm = ?, Kol = ?, Price = ? where (IdSmeta = ?) and (Id = ?)"),
              {SqlValue::text(work.name, FieldWidth::Name), SqlValue::text(work.edIzm, FieldWidth::Unit),
               SqlValue::money(work.kol), SqlValue::money(work.price), m_smetaId, id});
    // The ancestors receive the difference between the line's contribution after the edit and
    // before it; Koef is unchanged.
    const QList<ContentLine> ancestors = passUp(work.parentD, work.contribution(), before.contribution());
    transaction.commit();
    m_model.updateItem(work);
    m_model.updateItems(ancestors);
}

void EstimateCommands::setPrice(int id, Money price)
{
    Transaction transaction(m_db);
    const ContentLine before = storedAsShown(id);
    ContentLine work = before;
    work.price = price;
    m_db.exec(QStringLiteral("update BContent set Price = ? where (IdSmeta = ?) and (Id = ?)"),
              {SqlValue::money(work.price), m_smetaId, id});
    // Only the unit price changed, so the delta passed up is the new contribution minus the old
    // one.
    const QList<ContentLine> ancestors = passUp(work.parentD, work.contribution(), before.contribution());
    transaction.commit();
    m_model.updateItem(work);
    m_model.updateItems(ancestors);
}

QList<ContentLine> EstimateCommands::deleteStored(int id)
{
    const ContentLine line = storedAsShown(id);
    // Coefficients are deleted first, while the Subtree query can still find the lines in
    // BContent. After the lines go, it would match nothing. The bound values are the outer
    // estimate, then Subtree's estimate, line and estimate.
    m_db.exec(QStringLiteral("delete from BKoef where (IdSmeta = ?) and IdRec in (%1)").arg(Subtree),
              {m_smetaId, id, m_smetaId});
    m_db.exec(QStringLiteral("delete from BContent where (IdSmeta = ?) and Id in (%1)").arg(Subtree),
              {m_smetaId, id, m_smetaId});
    // The contributions of the lines below are already included in this line's own, so taking off
    // this one line's contribution from its parent upward is enough.
    return passUp(line.parentD, Money(), line.contribution());
}

int EstimateCommands::removeShown(int id, int neighbour, const QList<ContentLine> &ancestors)
{
    m_model.removeItem(id);
    m_model.updateItems(ancestors);
    // When the neighbour went too, the cursor goes to the root line.
    return m_model.item(neighbour) ? neighbour : 1;
}

int EstimateCommands::deleteLine(int id)
{
    // The neighbour is taken before anything is removed, while the model still holds the line.
    const int neighbour = m_model.neighbourOf(id);
    Transaction transaction(m_db);
    const QList<ContentLine> ancestors = deleteStored(id);
    transaction.commit();
    return removeShown(id, neighbour, ancestors);
}

// ---- the line clipboard ----------------------------------------------------------------------

LineClipboard EstimateCommands::clipboardOf(int id)
{
    const ContentLine line = storedAsShown(id);
    LineClipboard clipboard;
    // A non-zero lineId marks the clipboard as filled. The line's kind is not kept, because paste
    // always makes a Work.
    clipboard.lineId = line.id;
    clipboard.name = line.name;
    clipboard.edIzm = line.edIzm;
    clipboard.kol = line.kol;
    clipboard.price = line.price;
    clipboard.koef = line.koef;
    // Read in the caller's transaction, so the rows agree with the Koef copied just above.
    clipboard.koefRows = Coefficients::ofLine(m_db, m_smetaId, id);
    return clipboard;
}

// The line and its coefficients are read in one transaction, so that they agree with each other,
// and a cut line is deleted as it was read.
void EstimateCommands::copy(int id)
{
    Transaction transaction(m_db);
    LineClipboard clipboard = clipboardOf(id);
    transaction.commit();
    // The clipboard is replaced only after the commit, so a failed copy or cut keeps the previous
    // one.
    m_clipboard = std::move(clipboard);
}

int EstimateCommands::cut(int id)
{
    const int neighbour = m_model.neighbourOf(id);
    Transaction transaction(m_db);
    LineClipboard clipboard = clipboardOf(id);
    const QList<ContentLine> ancestors = deleteStored(id);
    transaction.commit();
    m_clipboard = std::move(clipboard);
    return removeShown(id, neighbour, ancestors);
}

int EstimateCommands::paste(int currentId)
{
    return m_db.withFreshKeys([&] {
        // An empty clipboard changes nothing, and the cursor stays where it is.
        if (m_clipboard.isEmpty())
            return currentId;
        Transaction transaction(m_db);
        const ContentLine current = storedAsShown(currentId);
        // The pasted line becomes a sibling of the current line, under that line's stored parent.
        const ContentLine parent = stored(current.parentD);
        ContentLine work;
        work.idSmeta = m_smetaId;
        work.id = Keys::nextContentId(m_db, m_smetaId);
        work.parentD = parent.id;
        work.name = m_clipboard.name;
        work.edIzm = m_clipboard.edIzm;
        work.kol = m_clipboard.kol;
        work.price = m_clipboard.price;
        work.tip = LineKind::Work;
        // Koef travels with its coefficient rows, so the line's Koef stays the product of its
        // rows.
        work.koef = m_clipboard.koef;
        work.koefOut = parent.koef * parent.koefOut;
        // Every later order in the whole estimate moves up by two. With the current order at 5,
        // orders 6 and 7 become 8 and 9, the pasted line takes 6, and 7 stays unused.
        work.idOrder = current.idOrder + 1;
        m_db.exec(QStringLiteral("update BContent set IdOrder = IdOrder + 2 where (IdSmeta = ?) and (IdOrder > ?)"),
                  {m_smetaId, current.idOrder});
        insertRow(work);
        // The copies of the coefficients take the next free keys of the estimate, one after another,
        // in the order of the copied ones.
        int key = m_clipboard.koefRows.isEmpty()
                      ? 0
                      : Keys::nextKoefIds(m_db, m_smetaId, static_cast<int>(m_clipboard.koefRows.size()));
        for (KoefRow row : m_clipboard.koefRows) {
            // The keys run on from the first one nextKoefIds returned: key, key+1, and so on.
            row.id = key++;
            row.idSmeta = m_smetaId;
            row.idRec = work.id;
            insertKoefRow(m_db, row);
        }
        const QList<ContentLine> ancestors = passUp(work.parentD, work.contribution(), Money());
        transaction.commit();
        // The model applies the same +2 shift as the database before the new line is inserted, so
        // their orders match.
        m_model.shiftOrdersAfter(current.idOrder, 2);
        m_model.insertItem(work);
        m_model.updateItems(ancestors);
        return work.id;
    });
}

// ---- order -----------------------------------------------------------------------------------

QList<ContentLine> EstimateCommands::untieOrder(int parentId, int order)
{
    QList<int> tied;
    // Ordered by key, so the tied lines keep the order in which they are shown among themselves.
    QSqlQuery query = m_db.exec(QStringLiteral("select Id from BContent where (IdSmeta = ?) and (ParentD = ?) and "
                                               "(IdOrder = ?) order by Id"),
                                {m_smetaId, parentId, order});
    while (m_db.next(query))
        tied.append(query.value(0).toInt());
    if (tied.size() < 2)
        return {};
    // Making room: if three lines share order 7, every later order moves up by two, and the three
    // take 7, 8 and 9.
    m_db.exec(QStringLiteral("update BContent set IdOrder = IdOrder + ? where (IdSmeta = ?) and (IdOrder > ?)"),
              {tied.size() - 1, m_smetaId, order});
    QList<ContentLine> lines;
    for (qsizetype i = 0; i < tied.size(); ++i) {
        // Each line is read again so the returned copy holds everything now stored, including the
        // new order.
        ContentLine line = stored(tied[i]);
        line.idOrder = order + static_cast<int>(i);
        m_db.exec(QStringLiteral("update BContent set IdOrder = ? where (IdSmeta = ?) and (Id = ?)"),
                  {line.idOrder, m_smetaId, line.id});
        lines.append(line);
    }
    return lines;
}

bool EstimateCommands::move(int id, bool up)
{
    // The sibling comes from the model. A 0 at either end returns false before any transaction
    // opens.
    const int siblingId = up ? m_model.previousSibling(id) : m_model.nextSibling(id);
    if (siblingId == 0)
        return false;
    Transaction transaction(m_db);
    ContentLine line = storedAsShown(id);
    // The sibling is read as stored, without being compared to the window.
    ContentLine sibling = stored(siblingId);
    // Pastes can leave siblings sharing an order, shown by key among themselves. Swapping a
    // shared order would move a line past more than its neighbour, so such siblings first get
    // orders of their own, in the order shown, the later orders making room; the higher order
    // first, so that its room is not moved again.
    struct Untied
    {
        int order;
        QList<ContentLine> lines;
    };
    QList<Untied> untied;
    for (const int order : {std::max(line.idOrder, sibling.idOrder), std::min(line.idOrder, sibling.idOrder)}) {
        // When both lines share one order, the second pass is skipped, so that order is untied
        // only once.
        if (untied.isEmpty() || untied.last().order != order)
            untied.append({order, untieOrder(line.parentD, order)});
    }
    // Untying changed the orders of these two lines or of later lines, so both are read again
    // before swapping.
    if (std::ranges::any_of(untied, [](const Untied &step) { return !step.lines.isEmpty(); })) {
        line = stored(id);
        sibling = stored(siblingId);
    }
    std::swap(line.idOrder, sibling.idOrder);
    const QString update = QStringLiteral("update BContent set IdOrder = ? where (IdSmeta = ?) and (Id = ?)");
    m_db.exec(update, {line.idOrder, m_smetaId, line.id});
    m_db.exec(update, {sibling.idOrder, m_smetaId, sibling.id});
    transaction.commit();
    // The model repeats each shift in the order the database made them, higher order first, so the
    // same lines move.
    for (const Untied &step : std::as_const(untied)) {
        if (step.lines.isEmpty())
            continue;
        m_model.shiftOrdersAfter(step.order, static_cast<int>(step.lines.size()) - 1);
        m_model.updateItems(step.lines);
    }
    m_model.updateItem(line);
    m_model.updateItem(sibling);
    return true;
}

bool EstimateCommands::moveUp(int id)
{
    return move(id, true);
}

bool EstimateCommands::moveDown(int id)
{
    return move(id, false);
}

// ---- coefficients ----------------------------------------------------------------------------

QList<KoefRow> EstimateCommands::coefficients(int lineId)
{
    return Coefficients::ofLine(m_db, m_smetaId, lineId);
}

int EstimateCommands::addCoefficient(KoefRow row)
{
    return m_db.withFreshKeys([&] {
        // The key is taken inside writeRows, so a refused add returns 0 and writes no row.
        row.idSmeta = m_smetaId;
        return recalculateCoefficient(row.idRec, [&] {
            row.id = Keys::nextKoefIds(m_db, m_smetaId);
            insertKoefRow(m_db, row);
        }) ? row.id : 0;
    });
}

int EstimateCommands::editCoefficient(const KoefRow &shown, const KoefRow &edited)
{
    KoefRow row = edited;
    // The key, estimate and line come from the shown row, so an edit cannot move a coefficient to
    // another line.
    row.id = shown.id;
    row.idSmeta = m_smetaId;
    row.idRec = shown.idRec;
    return recalculateCoefficient(row.idRec, [&] {
        // The old row is deleted and the edited one inserted under the same key, both inside
        // recalculateCoefficient's transaction.
        deleteShownCoefficient(shown);
        insertKoefRow(m_db, row);
    }) ? row.id : 0;
}

bool EstimateCommands::removeCoefficient(const KoefRow &shown)
{
    return recalculateCoefficient(shown.idRec, [&] { deleteShownCoefficient(shown); });
}

void EstimateCommands::deleteShownCoefficient(const KoefRow &shown)
{
    // Another workstation may have deleted or renamed it: one of another name is not the one the
    // user chose.
    const QList<KoefRow> rows = coefficients(shown.idRec);
    // Matched by key, then by name.
    const auto stored = std::ranges::find(rows, shown.id, &KoefRow::id);
    if (stored == rows.end() || stored->name != shown.name)
        throw StoreError(QStringLiteral("Коэффициент не найден: возможно, его удалили или изменили на другом "
                                        "компьютере. Обновите смету (F5)."));
    m_db.exec(QStringLiteral("delete from BKoef where (Id = ?) and (IdSmeta = ?) and (IdRec = ?)"),
              {shown.id, m_smetaId, shown.idRec});
}

bool EstimateCommands::recalculateCoefficient(int lineId, const std::function<void()> &writeRows)
{
    Transaction transaction(m_db);
    // The rows are written first, so the product below is taken over the new set of coefficients.
    // A throw from the line check that follows rolls these rows back too.
    writeRows();
    const ContentLine before = storedAsShown(lineId);
    ContentLine line = before;
    // Koef is the product of all the line's coefficients. For example, rows 1.1 and 2 give 2.2.
    line.koef = Coefficients::product(coefficients(lineId));
    if (line.koef.isZero())
        return false;  // the transaction rolls back
    m_db.exec(QStringLiteral("update BContent set Koef = ? where (IdSmeta = ?) and (Id = ?)"),
              {SqlValue::money(line.koef), m_smetaId, lineId});
    // Only a section has lines whose KoefOut depends on this line's Koef.
    const QList<ContentLine> below = LineKind::isSection(line.tip) ? withKoefOutBelow(line) : QList<ContentLine>();
    writeKoefOut(line, below);
    // The change passed up uses the new Koef against the contribution before it.
    const QList<ContentLine> ancestors = passUp(line.parentD, line.contribution(), before.contribution());
    transaction.commit();
    m_model.updateItem(line);
    m_model.updateItems(below);
    m_model.updateItems(ancestors);
    return true;
}

QList<ContentLine> EstimateCommands::withKoefOutBelow(const ContentLine &changed)
{
    // The subtree as the database holds it now: lines another workstation added since the last
    // refresh get their KoefOut too.
    QSqlQuery query = m_db.exec(
        QStringLiteral("select %1 from BContent where (IdSmeta = ?) and Id in (%2) and Id <> ?")
            .arg(ContentLine::columns(), Subtree),
        {m_smetaId, changed.id, m_smetaId, changed.id});
    // The changed line itself is excluded, so the walk starts from it as the first parent.
    std::unordered_map<int, QList<ContentLine>> childrenOf;
    while (m_db.next(query)) {
        const ContentLine line = ContentLine::fromQuery(query);
        childrenOf[line.parentD].append(line);
    }
    // Parents first, each child's KoefOut from its parent's new values.
    QList<ContentLine> below;
    QList<ContentLine> parents{changed};
    // Breadth first over the growing list: each child is handled after its parent has its new
    // KoefOut. Lines whose parent is never reached are left out.
    for (qsizetype next = 0; next < parents.size(); ++next) {
        const ContentLine parent = parents.at(next);
        for (ContentLine child : childrenOf[parent.id]) {
            // Example: a parent with Koef 1.5 and KoefOut 2 gives each child a KoefOut of 3.
            child.koefOut = parent.koef * parent.koefOut;
            below.append(child);
            parents.append(child);
        }
    }
    return below;
}

void EstimateCommands::writeKoefOut(const ContentLine &changed, const QList<ContentLine> &below)
{
    // All children of one section share their KoefOut: one statement per section.
    const QString update = QStringLiteral("update BContent set KoefOut = ? where (IdSmeta = ?) and (ParentD = ?)");
    const auto writeChildrenOf = [&](const ContentLine &section) {
        if (LineKind::isSection(section.tip))
            m_db.exec(update, {SqlValue::money(section.koef * section.koefOut), m_smetaId, section.id});
    };
    // An empty list means a work line, or a section with nothing below it, so there is nothing to
    // write.
    if (below.isEmpty())
        return;
    // The changed section is written first, then every section below it; work lines are skipped,
    // because no line has them as parent.
    writeChildrenOf(changed);
    for (const ContentLine &line : below)
        writeChildrenOf(line);
}
