#pragma once

#include <QString>

class Database;

// The search across estimates: which estimates hold a line of a name is Journal::loadHolding;
// this is where the editor opens in one of them.
namespace SearchInBase {

// The first line of that name in the estimate (the smallest key, the root line aside); 0 when
// the estimate holds none any more.
int firstLine(Database &db, int smetaId, const QString &lineName);

} // namespace SearchInBase
