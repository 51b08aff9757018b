#pragma once

#include "inifile.h"
#include "programfolders.h"
#include "reports/templatepaths.h"
#include "runsettings.h"

#include <memory>

class Database;

// What one run of the program works with: its folders, its settings file, the values read at
// start and the open main database.
class AppContext
{
public:
    AppContext(const ProgramFolders &folders, std::unique_ptr<Database> db);
    ~AppContext();

    const ProgramFolders &folders() const { return m_folders; }
    IniFile &ini() { return m_ini; }
    const RunSettings &run() const { return m_run; }
    Database &db() { return *m_db; }
    // The report templates of this run, from [Forms] as read at start (see TemplatePaths).
    TemplatePaths &templatePaths() { return m_templatePaths; }
    // The currency of new estimates, changed by the editor's currency command; written to the
    // settings file at once.
    void setValutaDefault(int valuta);

private:
    ProgramFolders m_folders;
    IniFile m_ini;
    RunSettings m_run;
    TemplatePaths m_templatePaths;
    std::unique_ptr<Database> m_db;
};
