#pragma once

#include "serversettings.h"

#include <QString>

class IniFile;

// The longest period of the automatic refresh, in seconds: a day.
inline constexpr int MaxPeriodRefresh = 24 * 60 * 60;

// Values read from korvena.ini at start that hold for the whole run.
struct RunSettings
{
    bool refreshOn = false;
    int periodRefresh = 60;  // seconds, 0 to a day (a stored value beyond is taken to the nearest end)
    int valutaDefault = 1;   // currency of a new estimate, 1 to 6

    static RunSettings read(const IniFile &ini);
};

// The network settings: where the database lies (a folder, or a server when one is chosen) and
// how often lists re-read themselves.
struct NetSettings
{
    QString pathToDB;
    bool refresh = false;
    int periodRefresh = 60;
    ServerSettings server;

    // Writes the keys of [NetWork], the path with a separator at its end. Refuses, writing
    // nothing, a folder that holds no usable database, or a server without a database name.
    enum class Result { Saved, NoDatabase, NoServerDatabase };
    Result save(IniFile &ini) const;
};
