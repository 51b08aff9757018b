#include "newestimate.h"

#include "estimatecommands.h"
#include "storage/database.h"
#include "storage/keys.h"
#include "storage/storeerror.h"
#include "storage/values.h"

#include <algorithm>

namespace NewEstimate {

namespace {

// The estimate or template to copy, as the database holds it now: another workstation may have
// deleted it while the header dialog was open, and a copy of nothing is an estimate without even
// its root line.
void requireSource(Database &db, const NewEstimateSource &source)
{
    if (source.preset.id != 0 && !Presets::isAsShown(db, source.preset))
        throw StoreError(QStringLiteral("Шаблон не найден: возможно, его удалили или изменили на другом компьютере. "
                                        "Закройте окно и выберите другой шаблон."));
    if (source.smetaId != 0 && db.scalar(QStringLiteral("select count(*) from BSmeta where Id = ?"), {source.smetaId}).toInt() == 0)
        throw StoreError(EstimateHeaders::deletedElsewhereMessage());
}

} // namespace

int create(Database &db, EstimateHeader header, const NewEstimateSource &source, std::optional<int> proposedNumber)
{
    Transaction transaction(db);
    header.id = Keys::nextEstimateId(db);
    if (proposedNumber && header.nn == proposedNumber)
        header.nn = std::max(*proposedNumber, Keys::nextEstimateNumber(db));
    requireSource(db, source);
    EstimateHeaders::insert(db, header);
    if (source.preset.id != 0)
        Presets::copyInto(db, source.preset.id, header.id);
    else if (source.smetaId != 0)
        EstimateCommands::copyContent(db, source.smetaId, header.id);
    else
        insertRoot(db, header.id);
    Keys::recordRowsOfEstimate(db, header.id);  // the copied lines came with their keys
    transaction.commit();
    return header.id;
}

void insertRoot(Database &db, int smetaId)
{
    db.exec(QStringLiteral("insert into BContent (IdSmeta, Id, ParentD, Name, Price, Tip, Koef, KoefOut, IdOrder) "
                           "values (?, 1, 0, ?, ?, 1, ?, ?, 1)"),
            {smetaId, QStringLiteral("Смета"), SqlValue::money(Money()), SqlValue::money(Money::fromInt(1)),
             SqlValue::money(Money::fromInt(1))});
}

} // namespace NewEstimate
