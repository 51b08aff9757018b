#include "runsettings.h"

#include "inifile.h"
#include "programfolders.h"
#include "settingkeys.h"
#include "storage/databasefile.h"

#include <QFileInfo>

#include <algorithm>

RunSettings RunSettings::read(const IniFile &ini)
{
    RunSettings settings;
    settings.refreshOn = ini.read(Settings::Refresh);
    settings.periodRefresh = std::clamp(ini.read(Settings::PeriodRefresh), 0, MaxPeriodRefresh);
    const int valuta = ini.read(Settings::ValutaDefault);
    settings.valutaDefault = valuta >= 1 && valuta <= 6 ? valuta : Settings::ValutaDefault.defaultValue;
    return settings;
}

NetSettings::Result NetSettings::save(IniFile &ini) const
{
    if (server.chosen()) {
        // The server is not asked here: it may be down for a while, or want a password, and the
        // next start says what is wrong with it.
        if (server.database.trimmed().isEmpty())
            return Result::NoServerDatabase;
    } else {
        // Kept whole, so that the next start finds it from whichever folder it is made.
        const QString path = ProgramFolders::databaseDirNamed(QFileInfo(ini.fileName()).absolutePath(),
                                                              withTrailingSeparator(pathToDB));
        if (!DatabaseFile::isUsable(path))
            return Result::NoDatabase;
        ini.write(Settings::PathToDB, path);
    }
    server.write(ini);
    ini.write(Settings::Refresh, refresh);
    ini.write(Settings::PeriodRefresh, periodRefresh);
    return Result::Saved;
}
