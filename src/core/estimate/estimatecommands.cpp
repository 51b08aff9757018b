#include "estimatecommands.h"

#include "calculation.h"
#include "estimatemodel.h"
#include "storage/database.h"
#include "storage/keys.h"
#include "storage/storeerror.h"
#include "storage/values.h"

#include <QSqlQuery>

#include <algorithm>
#include <unordered_map>

namespace {

constexpr int NameWidth = 255;
constexpr int UnitWidth = 30;
constexpr int KoefNameWidth = 100;
// Lists of keys go into "in (...)" in pieces of this many bound values.
constexpr qsizetype KeysPerStatement = 500;

QString placeholders(qsizetype count)
{
    QStringList marks(count, QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

void insertKoefRow(Database &db, const KoefRow &row)
{
    db.exec(QStringLiteral("insert into BKoef (%1) values (?, ?, ?, ?, ?)").arg(Coefficients::columns()),
            {row.id, row.idSmeta, row.idRec, SqlValue::text(row.name, KoefNameWidth), SqlValue::money(row.koef)});
}

} // namespace

EstimateCommands::EstimateCommands(Database &db, int smetaId, EstimateModel &model)
    : m_db(db), m_smetaId(smetaId), m_model(model)
{
}

// ---- opening ---------------------------------------------------------------------------------

void EstimateCommands::createRoot(Database &db, int smetaId)
{
    Transaction transaction(db);
    const bool hasRoot =
        db.scalar(QStringLiteral("select count(*) from BContent where IdSmeta = ? and Id = 1"), {smetaId}).toInt() > 0;
    if (!hasRoot) {
        db.exec(QStringLiteral("insert into BContent (IdSmeta, Id, ParentD, Name, Price, Tip, Koef, KoefOut, IdOrder) "
                               "values (?, 1, 0, ?, 0, 1, 1, 1, 1)"),
                {smetaId, QStringLiteral("Смета")});
    }
    transaction.commit();
}

void EstimateCommands::copyContent(Database &db, int sourceSmetaId, int smetaId)
{
    Transaction transaction(db);
    db.exec(QStringLiteral("insert into BContent (%1) select ?, Id, ParentD, Name, EdIzm, Kol, Price, Tip, Koef, "
                           "KoefOut, IdOrder from BContent where IdSmeta = ?").arg(ContentLine::columns()),
            {smetaId, sourceSmetaId});
    db.exec(QStringLiteral("insert into BKoef (%1) select Id, ?, IdRec, Name, Koef from BKoef where IdSmeta = ?")
                .arg(Coefficients::columns()),
            {smetaId, sourceSmetaId});
    transaction.commit();
}

void EstimateCommands::reloadHeader()
{
    m_header = EstimateHeaders::load(m_db, m_smetaId).value_or(EstimateHeader{});
}

void EstimateCommands::reload()
{
    reloadHeader();
    QList<ContentLine> lines;
    QSqlQuery query = m_db.exec(
        QStringLiteral("select %1 from BContent where IdSmeta = ?").arg(ContentLine::columns()), {m_smetaId});
    while (query.next())
        lines.append(ContentLine::fromQuery(query));
    m_model.setLines(lines);
}

// ---- totals and header -----------------------------------------------------------------------

Money EstimateCommands::totalBeforeDiscount() const
{
    const ContentLine *root = m_model.line(1);
    return root ? root->koef * root->price.value_or(Money()) : Money();
}

Money EstimateCommands::totalAfterDiscount() const
{
    return Calculation::afterDiscount(totalBeforeDiscount(), m_header.skidka);
}

void EstimateCommands::setDiscount(const std::optional<Money> &percent)
{
    m_db.exec(QStringLiteral("update BSmeta set Skidka = ? where Id = ?"), {SqlValue::money(percent), m_smetaId});
    m_header.skidka = percent;
}

void EstimateCommands::setVat(const std::optional<Money> &percent)
{
    m_db.exec(QStringLiteral("update BSmeta set NDS = ? where Id = ?"), {SqlValue::money(percent), m_smetaId});
    m_header.nds = percent;
}

void EstimateCommands::setValuta(int valuta)
{
    m_db.exec(QStringLiteral("update BSmeta set Valuta = ? where Id = ?"), {valuta, m_smetaId});
    m_header.valuta = valuta;
}

// ---- the walk up the tree --------------------------------------------------------------------

const ContentLine &EstimateCommands::lineOf(int id) const
{
    const ContentLine *line = m_model.line(id);
    if (!line)
        throw StoreError(QStringLiteral("Строка %1 не найдена в смете.").arg(id));
    return *line;
}

QList<ContentLine> EstimateCommands::passUp(int startParentId, Money newSum, Money oldSum) const
{
    QList<ContentLine> changed;
    Money delta = newSum - oldSum;
    for (int p = startParentId; p != 0 && !delta.isZero();) {
        const ContentLine *found = m_model.line(p);
        if (!found)
            break;
        ContentLine ancestor = *found;
        if (LineKind::isSection(ancestor.tip)) {
            const Money price = ancestor.price.value_or(Money());
            const Money oldContribution = ancestor.koef * price;
            ancestor.price = price + delta;
            delta = ancestor.koef * *ancestor.price - oldContribution;
            changed.append(ancestor);
        }
        p = ancestor.parentD;
    }
    return changed;
}

void EstimateCommands::writePrices(const QList<ContentLine> &lines)
{
    for (const ContentLine &line : lines) {
        m_db.exec(QStringLiteral("update BContent set Price = ? where (IdSmeta = ?) and (Id = ?)"),
                  {SqlValue::money(line.price), m_smetaId, line.id});
    }
}

void EstimateCommands::showPrices(const QList<ContentLine> &lines)
{
    // Only the new totals: other fields of the model's lines may have changed since the walk.
    for (const ContentLine &changed : lines) {
        ContentLine line = lineOf(changed.id);
        line.price = changed.price;
        m_model.updateLine(line);
    }
}

void EstimateCommands::insertRow(const ContentLine &line)
{
    using namespace SqlValue;
    m_db.exec(QStringLiteral("insert into BContent (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(ContentLine::columns()),
              {line.idSmeta, line.id, line.parentD, text(line.name, NameWidth), text(line.edIzm, UnitWidth),
               money(line.kol), money(line.price), line.tip, money(line.koef), money(line.koefOut), line.idOrder});
}

void EstimateCommands::deleteRows(const QString &table, const QString &keyColumn, const QList<int> &ids)
{
    // Table and column names come from this file only.
    for (qsizetype from = 0; from < ids.size(); from += KeysPerStatement) {
        const QList<int> part = ids.mid(from, KeysPerStatement);
        QVariantList values{m_smetaId};
        for (int id : part)
            values.append(id);
        m_db.exec(QStringLiteral("delete from %1 where (IdSmeta = ?) and %2 in (%3)")
                      .arg(table, keyColumn, placeholders(part.size())),
                  values);
    }
}

// ---- adding, editing, deleting ---------------------------------------------------------------

int EstimateCommands::addSection(int currentId, const QString &name, int tip)
{
    const ContentLine &current = lineOf(currentId);
    Transaction transaction(m_db);
    ContentLine section;
    section.idSmeta = m_smetaId;
    section.id = Keys::nextContentId(m_db, m_smetaId);
    section.parentD = current.id;
    section.name = name.left(NameWidth);
    section.price = Money();
    section.tip = tip;
    section.koefOut = current.koef * current.koefOut;
    section.idOrder = section.id;
    insertRow(section);
    transaction.commit();
    m_model.insertLine(section);
    return section.id;
}

int EstimateCommands::addWork(int currentId, const WorkValues &values)
{
    const ContentLine &current = lineOf(currentId);
    const bool inSection = current.tip == LineKind::Works;
    Transaction transaction(m_db);
    ContentLine work;
    work.idSmeta = m_smetaId;
    work.id = Keys::nextContentId(m_db, m_smetaId);
    work.parentD = inSection ? current.id : current.parentD;
    work.name = values.name.left(NameWidth);
    work.edIzm = values.edIzm.left(UnitWidth);
    work.kol = values.kol;
    work.price = values.price;
    work.tip = LineKind::Work;
    work.koefOut = inSection ? current.koef * current.koefOut : current.koefOut;
    work.idOrder = work.id;
    const QList<ContentLine> ancestors = passUp(work.parentD, work.contribution(), Money());
    insertRow(work);
    writePrices(ancestors);
    transaction.commit();
    m_model.insertLine(work);
    showPrices(ancestors);
    return work.id;
}

void EstimateCommands::editSection(int id, const QString &name)
{
    ContentLine section = lineOf(id);
    section.name = name.left(NameWidth);
    m_db.exec(QStringLiteral("update BContent set Name = ? where (IdSmeta = ?) and (Id = ?)"),
              {SqlValue::text(section.name, NameWidth), m_smetaId, id});
    m_model.updateLine(section);
}

void EstimateCommands::editWork(int id, const WorkValues &values)
{
    const ContentLine &before = lineOf(id);
    ContentLine work = before;
    work.name = values.name.left(NameWidth);
    work.edIzm = values.edIzm.left(UnitWidth);
    work.kol = values.kol;
    work.price = values.price;
    const QList<ContentLine> ancestors = passUp(work.parentD, work.contribution(), before.contribution());
    Transaction transaction(m_db);
    m_db.exec(QStringLiteral("update BContent set Name = ?, EdIzm = ?, Kol = ?, Price = ? where (IdSmeta = ?) and (Id = ?)"),
              {SqlValue::text(work.name, NameWidth), SqlValue::text(work.edIzm, UnitWidth), SqlValue::money(work.kol),
               SqlValue::money(work.price), m_smetaId, id});
    writePrices(ancestors);
    transaction.commit();
    m_model.updateLine(work);
    showPrices(ancestors);
}

void EstimateCommands::setPrice(int id, Money price)
{
    const ContentLine &work = lineOf(id);
    editWork(id, WorkValues{work.name, work.edIzm, work.kol.value_or(Money()), price});
}

int EstimateCommands::deleteLine(int id)
{
    const ContentLine line = lineOf(id);
    const int neighbour = m_model.neighbourOf(id);
    const QList<int> ids = m_model.subtreeOf(id);
    const QList<ContentLine> ancestors = passUp(line.parentD, Money(), line.contribution());
    Transaction transaction(m_db);
    deleteRows(QStringLiteral("BKoef"), QStringLiteral("IdRec"), ids);
    deleteRows(QStringLiteral("BContent"), QStringLiteral("Id"), ids);
    writePrices(ancestors);
    transaction.commit();
    m_model.removeLine(id);
    showPrices(ancestors);
    // When the neighbour went too, the cursor goes to the root line.
    return m_model.line(neighbour) ? neighbour : 1;
}

// ---- the line clipboard ----------------------------------------------------------------------

void EstimateCommands::fillClipboard(int id)
{
    const ContentLine &line = lineOf(id);
    LineClipboard clipboard;
    clipboard.lineId = line.id;
    clipboard.name = line.name;
    clipboard.edIzm = line.edIzm;
    clipboard.kol = line.kol;
    clipboard.price = line.price;
    clipboard.koef = line.koef;
    clipboard.koefRows = Coefficients::ofLine(m_db, m_smetaId, id);
    m_clipboard = clipboard;
}

void EstimateCommands::copy(int id)
{
    fillClipboard(id);
}

int EstimateCommands::cut(int id)
{
    fillClipboard(id);
    return deleteLine(id);
}

int EstimateCommands::paste(int currentId)
{
    if (m_clipboard.isEmpty())
        return currentId;
    const ContentLine &current = lineOf(currentId);
    const ContentLine &parent = lineOf(current.parentD);
    Transaction transaction(m_db);
    ContentLine work;
    work.idSmeta = m_smetaId;
    work.id = Keys::nextContentId(m_db, m_smetaId);
    work.parentD = parent.id;
    work.name = m_clipboard.name;
    work.edIzm = m_clipboard.edIzm;
    work.kol = m_clipboard.kol;
    work.price = m_clipboard.price;
    work.tip = LineKind::Work;
    work.koef = m_clipboard.koef;
    work.koefOut = parent.koef * parent.koefOut;
    work.idOrder = current.idOrder + 1;
    m_db.exec(QStringLiteral("update BContent set IdOrder = IdOrder + 2 where (IdSmeta = ?) and (IdOrder > ?)"),
              {m_smetaId, current.idOrder});
    insertRow(work);
    // The copies of the coefficients take the next free keys of the estimate, one after another,
    // in the order of the copied ones.
    int key = Keys::nextKoefId(m_db, m_smetaId);
    for (KoefRow row : m_clipboard.koefRows) {
        row.id = key++;
        row.idSmeta = m_smetaId;
        row.idRec = work.id;
        insertKoefRow(m_db, row);
    }
    const QList<ContentLine> ancestors = passUp(work.parentD, work.contribution(), Money());
    writePrices(ancestors);
    transaction.commit();
    m_model.shiftOrdersAfter(current.idOrder, 2);
    m_model.insertLine(work);
    showPrices(ancestors);
    return work.id;
}

// ---- order -----------------------------------------------------------------------------------

bool EstimateCommands::swapOrder(int id, int siblingId)
{
    if (siblingId == 0)
        return false;
    ContentLine line = lineOf(id);
    ContentLine sibling = lineOf(siblingId);
    std::swap(line.idOrder, sibling.idOrder);
    Transaction transaction(m_db);
    const QString update = QStringLiteral("update BContent set IdOrder = ? where (IdSmeta = ?) and (Id = ?)");
    m_db.exec(update, {line.idOrder, m_smetaId, line.id});
    m_db.exec(update, {sibling.idOrder, m_smetaId, sibling.id});
    transaction.commit();
    m_model.updateLine(line);
    m_model.updateLine(sibling);
    return true;
}

bool EstimateCommands::moveUp(int id)
{
    return swapOrder(id, m_model.previousSibling(id));
}

bool EstimateCommands::moveDown(int id)
{
    return swapOrder(id, m_model.nextSibling(id));
}

// ---- coefficients ----------------------------------------------------------------------------

QList<KoefRow> EstimateCommands::coefficients(int lineId)
{
    return Coefficients::ofLine(m_db, m_smetaId, lineId);
}

int EstimateCommands::nextKoefId()
{
    return Keys::nextKoefId(m_db, m_smetaId);
}

bool EstimateCommands::saveCoefficient(const KoefRow &row)
{
    QList<KoefRow> rows = coefficients(row.idRec);
    rows.removeIf([&row](const KoefRow &r) { return r.id == row.id; });
    const auto at = std::find_if(rows.begin(), rows.end(), [&row](const KoefRow &r) { return r.id > row.id; });
    rows.insert(at, row);
    return applyCoefficients(row.idRec, rows, [this, &row] {
        m_db.exec(QStringLiteral("delete from BKoef where (Id = ?) and (IdSmeta = ?)"), {row.id, m_smetaId});
        insertKoefRow(m_db, row);
    });
}

bool EstimateCommands::removeCoefficient(int lineId, int koefId)
{
    QList<KoefRow> rows = coefficients(lineId);
    rows.removeIf([koefId](const KoefRow &r) { return r.id == koefId; });
    return applyCoefficients(lineId, rows, [this, koefId] {
        m_db.exec(QStringLiteral("delete from BKoef where (Id = ?) and (IdSmeta = ?)"), {koefId, m_smetaId});
    });
}

bool EstimateCommands::applyCoefficients(int lineId, const QList<KoefRow> &rows, const std::function<void()> &writeRows)
{
    const ContentLine before = lineOf(lineId);
    ContentLine line = before;
    line.koef = Coefficients::product(rows);
    if (line.koef.isZero())
        return false;
    const QList<ContentLine> below = LineKind::isSection(line.tip) ? withKoefOutBelow(line) : QList<ContentLine>();
    const QList<ContentLine> ancestors = passUp(line.parentD, line.contribution(), before.contribution());
    Transaction transaction(m_db);
    writeRows();
    m_db.exec(QStringLiteral("update BContent set Koef = ? where (IdSmeta = ?) and (Id = ?)"),
              {SqlValue::money(line.koef), m_smetaId, lineId});
    writeKoefOut(line, below);
    writePrices(ancestors);
    transaction.commit();
    m_model.updateLine(line);
    m_model.updateLines(below);
    showPrices(ancestors);
    return true;
}

QList<ContentLine> EstimateCommands::withKoefOutBelow(const ContentLine &changed) const
{
    std::unordered_map<int, ContentLine> updated{{changed.id, changed}};
    QList<ContentLine> below;
    const QList<int> ids = m_model.subtreeOf(changed.id);
    for (qsizetype i = 1; i < ids.size(); ++i) {  // the subtree comes parents first
        ContentLine line = *m_model.line(ids.at(i));
        const ContentLine &parent = updated.at(line.parentD);
        line.koefOut = parent.koef * parent.koefOut;
        updated[line.id] = line;
        below.append(line);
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
    if (below.isEmpty())
        return;
    writeChildrenOf(changed);
    for (const ContentLine &line : below)
        writeChildrenOf(line);
}
