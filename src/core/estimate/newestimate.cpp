#include "newestimate.h"

#include "estimatecommands.h"
#include "presets.h"
#include "storage/database.h"
#include "storage/keys.h"
#include "storage/values.h"

#include <algorithm>

namespace NewEstimate {

int create(Database &db, EstimateHeader header, const NewEstimateSource &source, std::optional<int> proposedNumber)
{
    Transaction transaction(db);
    header.id = Keys::nextEstimateId(db);
    if (proposedNumber && header.nn == proposedNumber)
        header.nn = std::max(*proposedNumber, Keys::nextEstimateNumber(db));
    EstimateHeaders::insert(db, header);
    if (source.presetId != 0)
        Presets::copyInto(db, source.presetId, header.id);
    else if (source.smetaId != 0)
        EstimateCommands::copyContent(db, source.smetaId, header.id);
    else
        insertRoot(db, header.id);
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
