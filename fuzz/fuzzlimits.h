#pragma once

#include "io/sheetlimits.h"

// Limits small enough that every input is read in milliseconds: what the fuzz targets check is
// that the readers stay within whatever limits they are given.
inline SheetLimits fuzzLimits()
{
    SheetLimits limits;
    limits.maxFileBytes = 4 * 1024 * 1024;
    limits.maxEntryBytes = 4 * 1024 * 1024;
    limits.maxTotalBytes = 8 * 1024 * 1024;
    limits.ratioFloorBytes = 256 * 1024;
    limits.maxCells = 50'000;
    return limits;
}
