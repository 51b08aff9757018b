#pragma once

#include <QtGlobal>

// How much a spreadsheet may make the reader hold or work through. A file that asks for more is
// refused before the memory is taken: sizes a file claims are checked against these and against
// the file itself, never trusted. The defaults leave room for price lists far larger than any in
// use (a 100,000-row list of five columns takes a quarter of them at most); tests and fuzzing set
// smaller ones.
struct SheetLimits
{
    // The file as read from the disk.
    qint64 maxFileBytes = 64LL * 1024 * 1024;
    // One entry of a zip container once inflated, and all entries read from one file together.
    qint64 maxEntryBytes = 128LL * 1024 * 1024;
    qint64 maxTotalBytes = 256LL * 1024 * 1024;
    // Real sheets inflate to ten or thirty times their compressed size; a zip bomb to thousands.
    // Entries below the floor are too small to matter whatever their ratio.
    qint64 maxCompressionRatio = 200;
    qint64 ratioFloorBytes = 1024 * 1024;
    // Columns of a sheet (the last one of the .xlsx format is XFD), and cells held at once: the
    // block and the rows being read around it.
    int maxColumns = 16384;
    qint64 maxCells = 2'000'000;
};
