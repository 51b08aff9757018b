#include "startup.h"

#include "common/messages.h"
#include "settings/appcontext.h"
#include "storage/database.h"
#include "storage/databasefile.h"
#include "storage/storeerror.h"
#include "tfnet.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

namespace {

void tellDatabaseMissing(const ProgramFolders &folders, IniFile &ini, const RunSettings &run)
{
    ShowMess(1, 1, 0,
             QStringLiteral("Нет доступа к базе данных. Проверьте правильность пути к базе данных или наличие "
                            "доступа к серверу (если работаете в сети)."),
             QStringLiteral("Ошибка"));
    ShowNetSettings(ini, NetSettings{folders.databaseDir, run.refreshOn, run.periodRefresh});
    ShowMess(1, 1, 0, QStringLiteral("Сейчас программа будет закрыта."), QStringLiteral("Сообщение"));
}

} // namespace

namespace Startup {

QString programDir(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--dir"));
    if (at >= 0 && at + 1 < arguments.size())
        return QDir(arguments.at(at + 1)).absolutePath();
    return QDir::currentPath();
}

std::unique_ptr<AppContext> openWorkplace(const QString &programDir, const QString &driverName)
{
    IniFile ini(ProgramFolders::iniFileIn(programDir));
    const ProgramFolders folders = ProgramFolders::resolve(programDir, ini);
    const RunSettings run = RunSettings::read(ini);

    if (!QSqlDatabase::isDriverAvailable(driverName)) {
        ShowMess(3, 0, 0,
                 QStringLiteral("Запуск программы невозможен, нет доступа к драйверу базы данных %1. "
                                "Для получения справки обратитесь к разработчику.").arg(driverName),
                 QStringLiteral("Ошибка драйвера базы данных"));
        return nullptr;
    }
    folders.createWorkingFolders();

    const QString databaseFile = DatabaseFile::pathIn(folders.databaseDir);
    if (!folders.databaseDirConfigured && !QFileInfo::exists(databaseFile)) {
        try {
            DatabaseFile::createEmpty(folders.databaseDir);
        } catch (const StoreError &error) {
            showError(error.message());
            return nullptr;
        }
    }
    if (!DatabaseFile::isUsable(folders.databaseDir)) {
        tellDatabaseMissing(folders, ini, run);
        return nullptr;
    }
    try {
        return std::make_unique<AppContext>(folders, Database::openSqlite(databaseFile));
    } catch (const StoreError &error) {
        showError(error.message());
        return nullptr;
    }
}

} // namespace Startup
