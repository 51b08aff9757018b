/*
 * Works out the folders of one run from the program folder and the PathToDB key of korvena.ini.
 * resolve first makes the program folder absolute with a separator at its end, so the temporary,
 * private and forms folders are formed by appending a name to it. The database folder is the
 * configured one when the key is not blank, else Base under the program folder.
 */
#include "programfolders.h"

#include "inifile.h"
#include "settingkeys.h"

#include <QDir>

QString withTrailingSeparator(const QString &dir)
{
    // For example, "C:/K" becomes "C:/K/", while "C:/K/" is returned as it is.
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString ProgramFolders::iniFileIn(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("korvena.ini"));
}

QString ProgramFolders::defaultDatabaseDir(const QString &programDir)
{
    return withTrailingSeparator(QDir(programDir).filePath(QStringLiteral("Base")));
}

QString ProgramFolders::databaseDirNamed(const QString &programDir, const QString &configured)
{
    // An absolute path is returned exactly as written, with no separator appended.
    if (QDir::isAbsolutePath(configured))
        return configured;
    // ".." is left to the file system: through a linked program folder it leads elsewhere than
    // the text says.
    return withTrailingSeparator(QDir(programDir).absoluteFilePath(configured));
}

ProgramFolders ProgramFolders::resolve(const QString &programDir, const IniFile &ini)
{
    ProgramFolders folders;
    // Made absolute here so that the folder names built below do not depend on the current folder.
    folders.programDir = withTrailingSeparator(QDir(programDir).absolutePath());
    folders.iniFileName = iniFileIn(programDir);
    // An empty path names no folder (it would mean whatever the current folder is).
    const QString configured = ini.read(Settings::PathToDB).trimmed();
    folders.databaseDirConfigured = !configured.isEmpty();
    folders.databaseDir = folders.databaseDirConfigured ? databaseDirNamed(folders.programDir, configured)
                                                        : defaultDatabaseDir(folders.programDir);
    folders.tempDir = folders.programDir + QStringLiteral("Temp/");
    folders.privDir = folders.programDir + QStringLiteral("PRIV/");
    folders.formsDir = folders.programDir + QStringLiteral("Формы/");
    return folders;
}

void ProgramFolders::createWorkingFolders() const
{
    for (const QString &dir : {tempDir, privDir, formsDir})
        QDir().mkpath(dir);
}
