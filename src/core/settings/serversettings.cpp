/*
 * Moves the server choice between korvena.ini and ServerSettings, trimming each text field both on
 * reading and on writing.
 */
#include "serversettings.h"

#include "inifile.h"
#include "settingkeys.h"

ServerLocation ServerSettings::location() const
{
    ServerLocation location;
    // Password and schema stay empty here.
    location.host = host.trimmed();
    location.port = port;
    location.database = database.trimmed();
    location.user = user.trimmed();
    return location;
}

ServerSettings ServerSettings::read(const IniFile &ini)
{
    ServerSettings settings;
    settings.host = ini.read(Settings::Server).trimmed();
    const int port = ini.read(Settings::Port);
    // A stored port outside 1 to 65535, such as 0 or 70000, falls back to the default of 5432.
    settings.port = port > 0 && port <= 65535 ? port : Settings::Port.defaultValue;
    settings.database = ini.read(Settings::ServerDatabase).trimmed();
    settings.user = ini.read(Settings::ServerUser).trimmed();
    return settings;
}

void ServerSettings::write(IniFile &ini) const
{
    ini.write(Settings::Server, host.trimmed());
    ini.write(Settings::Port, port);
    ini.write(Settings::ServerDatabase, database.trimmed());
    ini.write(Settings::ServerUser, user.trimmed());
}
