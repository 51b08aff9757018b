#pragma once

#include <QString>

// Estimates for the editor benchmarks: a program folder whose Base/ holds korvena.db with one
// estimate of each size in Sizes. Each is a tree as the editor builds it: the root, a few sections
// of sections, some of them with sections of sections of their own (flats of a block), sections of
// works under those, and the works and materials, some lines and sections with coefficients. The
// deepest lines sit five levels down. The same seed always gives the same database.
namespace EstimateData {

inline constexpr int Sizes[] = {100, 1000, 2000, 10000};

// The key of the estimate with that many lines (one of Sizes); 0 for any other count.
int estimateId(int lines);

// The program folder of the estimates under dataDir (dataDir/editor/), building its database
// first when it is missing or was made by another version of this generator; the database file
// is DataGenerator::databasePath() of it. Throws std::runtime_error when the database cannot be
// written or comes out inconsistent.
QString ensureEstimates(const QString &dataDir);

} // namespace EstimateData
