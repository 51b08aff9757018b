/*
 * Members are built in their declared order, so the settings file is open before the run settings
 * and template paths are read from it. setValutaDefault writes the file first, so a failed write
 * throws before m_run changes.
 */
#include "appcontext.h"

#include "settingkeys.h"
#include "storage/database.h"

AppContext::AppContext(const ProgramFolders &folders, std::unique_ptr<Database> db)
    : m_folders(folders), m_ini(folders.iniFileName), m_run(RunSettings::read(m_ini)),
      m_templatePaths(TemplatePaths::read(m_ini)), m_db(std::move(db))
{
}

AppContext::~AppContext() = default;

void AppContext::setValutaDefault(int valuta)
{
    m_ini.write(Settings::ValutaDefault, valuta);
    m_run.valutaDefault = valuta;
}
