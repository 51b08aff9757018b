#include "appcontext.h"

#include "storage/database.h"

AppContext::AppContext(const ProgramFolders &folders, std::unique_ptr<Database> db)
    : m_folders(folders), m_ini(folders.iniFileName), m_run(RunSettings::read(m_ini)), m_db(std::move(db))
{
}

AppContext::~AppContext() = default;
