#pragma once

#include <QString>

// A large journal for the benchmarks: a program folder whose Base/ holds korvena.db with
// 10,000 estimates over two years, a million content lines and 20,000 payments and expenses
// each. The same seed always gives the same database.
namespace BenchData {

inline constexpr int Estimates = 10000;
inline constexpr int ContentRows = 1000000;
inline constexpr int Payments = 20000;
inline constexpr int Expenses = 20000;

// The program folder of the journal under dataDir (dataDir/journal/), building its database
// first when it is missing or was made by another version of this generator; the database file
// is DataGenerator::databasePath() of it. Throws std::runtime_error when the database cannot be
// written.
QString ensureJournal(const QString &dataDir);

} // namespace BenchData
