#pragma once

#include <QString>

#include <functional>

// Told what a long archive command is doing, one short line at a time ("Таблица BContent"), so a
// window can show it. It may be empty.
using ArchiveProgress = std::function<void(const QString &line)>;

// Calls progress when there is one.
inline void report(const ArchiveProgress &progress, const QString &line)
{
    if (progress)
        progress(line);
}
