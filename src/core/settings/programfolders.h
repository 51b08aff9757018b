#pragma once

#include <QString>

class IniFile;

// The folders of one run, fixed at start from the program folder and korvena.ini. Folder names
// end with a separator.
struct ProgramFolders
{
    QString programDir;
    QString iniFileName;
    QString databaseDir;
    // False when korvena.ini names no database folder: only then may an empty database be
    // created, at the default place.
    bool databaseDirConfigured = false;
    QString tempDir;
    QString privDir;
    QString formsDir;

    static QString iniFileIn(const QString &programDir);
    static QString defaultDatabaseDir(const QString &programDir);
    // The database folder the settings name: a relative one lies under the program folder, as the
    // program is started from there, whatever folder it is started from now.
    static QString databaseDirNamed(const QString &programDir, const QString &configured);
    static ProgramFolders resolve(const QString &programDir, const IniFile &ini);

    // Creates the working, private and forms folders where they are missing. A folder that cannot
    // be made now is not an error here: each command that needs one makes it again and reports
    // its own failure, naming the folder.
    void createWorkingFolders() const;
};

// A folder name as the settings store it: with the separator at its end.
QString withTrailingSeparator(const QString &dir);
