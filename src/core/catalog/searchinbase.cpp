#include "searchinbase.h"

#include "storage/database.h"

namespace SearchInBase {

int firstLine(Database &db, int smetaId, const QString &lineName)
{
    // The name is bound, so one with double quotes in it is found like any other.
    return db.scalar(QStringLiteral("select min(Id) from BContent where (IdSmeta = ?) and (Name = ?) and (Tip <> 1)"),
                     {smetaId, lineName})
        .toInt();
}

} // namespace SearchInBase
