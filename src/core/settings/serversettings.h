#pragma once

#include "storage/database.h"

#include <QString>

class IniFile;

// The PostgreSQL server chosen in the network settings, as korvena.ini keeps it. No host means the
// database lies in the folder of PathToDB. The password is never part of it: libpq reads the
// user's password file itself, and otherwise the program asks for it once per run.
struct ServerSettings
{
    QString host;
    int port = 5432;
    QString database;
    QString user;

    bool chosen() const { return !host.trimmed().isEmpty(); }
    ServerLocation location() const;

    static ServerSettings read(const IniFile &ini);
    // Writes the four keys; an empty host switches the program back to the folder.
    void write(IniFile &ini) const;
};
