#pragma once

#include "money/money.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <iterator>
#include <random>

class Database;

// What the data generators of the benchmarks share: the random draws, an insert run row by row,
// and building a program folder's database once so that later runs reuse it for as long as it
// carries the stamp of the generator version that made it.
namespace DataGenerator {

// std::mt19937_64 gives the same sequence everywhere; the ranges are cut by hand because the
// standard distributions may differ between libraries.
class Rng
{
public:
    explicit Rng(std::uint64_t seed) : m_engine(seed) {}

    int between(int low, int high)
    {
        return low + static_cast<int>(m_engine() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template<typename List>
    const auto &pick(const List &list) { return list.at(between(0, static_cast<int>(std::size(list)) - 1)); }
    // An amount with two places after the point (kopecks) between the two bounds, given in hundredths.
    Money hundredths(int low, int high) { return Money::fromUnits(std::int64_t(between(low, high)) * 100); }

private:
    std::mt19937_64 m_engine;
};

// Prepares one insert and runs it row by row with the values bound as parameters. Throws
// StoreError with the store's message.
class Inserter
{
public:
    Inserter(Database &db, const QString &sql);
    void run(const QVariantList &values);

private:
    Database &m_db;
    QSqlQuery m_query;
};

// The database file inside a program folder: Base/korvena.db.
QString databasePath(const QString &programDir);

// Writes the generated data into a new, empty database.
using Fill = std::function<void(Database &db)>;
// Whether a database that carries the right stamp still holds what it was built with.
using Check = std::function<bool(Database &db)>;

// programDir, once its database is there, carries stamp and passes check (when given). Otherwise
// the database is built anew with fill, the stamp written last. Throws std::runtime_error when the
// database cannot be written.
QString ensureDatabase(const QString &programDir, const QString &stamp, const Fill &fill, const Check &check = {});

} // namespace DataGenerator
