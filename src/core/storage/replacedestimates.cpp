/*
 * Keeps the count of estimate-table replacements in the meta table as text, read back as a number.
 * Windows compare the count they saw with the current one inside a command's transaction and
 * refuse with a Stale error when it differs.
 */
#include "replacedestimates.h"

#include "database.h"
#include "storeerror.h"

namespace ReplacedEstimates {

namespace {

const QString CountName = QStringLiteral("estimates_replaced");

} // namespace

qint64 count(Database &db)
{
    return db.scalar(QStringLiteral("select Value from meta where Name = ?"), {CountName}).toLongLong();
}

void record(Database &db)
{
    const qint64 next = count(db) + 1;
    // Delete then insert works whether the row exists yet or not: from none (0) it becomes "1".
    db.exec(QStringLiteral("delete from meta where Name = ?"), {CountName});
    db.exec(QStringLiteral("insert into meta (Name, Value) values (?, ?)"), {CountName, QString::number(next)});
}

bool replacedSince(Database &db, qint64 seen)
{
    // Any difference counts, not only a larger count.
    return count(db) != seen;
}

void requireNoneSince(Database &db, qint64 seen, const QString &whatToDo)
{
    if (replacedSince(db, seen))
        throw StoreError(QStringLiteral("Сметы в базе данных заменены на другом компьютере: восстановлена резервная "
                                        "копия или загружена база данных. ")
                             + whatToDo,
                         QString(), StoreError::Kind::Stale);
}

bool concerns(const QString &tableName)
{
    return tableName == u"BSmeta" || tableName == u"BContent" || tableName == u"BKoef";
}

} // namespace ReplacedEstimates
