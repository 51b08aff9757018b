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

// The database cannot be used: the user is told why, may point the program at another folder, and
// the program ends.
void tellDatabaseUnusable(const QString &text, const ProgramFolders &folders, IniFile &ini, const RunSettings &run)
{
    ShowMess(1, 1, 0, text, QStringLiteral("Ошибка"));
    ShowNetSettings(nullptr, ini, NetSettings{folders.databaseDir, run.refreshOn, run.periodRefresh});
    ShowMess(1, 1, 0, QStringLiteral("Сейчас программа будет закрыта."), QStringLiteral("Сообщение"));
}

QString withDetail(const QString &text, const QString &detail)
{
    return detail.isEmpty() ? text : text + u'\n' + detail;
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

std::unique_ptr<AppContext> openWorkplace(const QString &programDir, const QString &driverName, int busyTimeoutMs)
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

    if (!folders.databaseDirConfigured && !QFileInfo::exists(DatabaseFile::pathIn(folders.databaseDir))) {
        try {
            DatabaseFile::createEmpty(folders.databaseDir);
        } catch (const StoreError &error) {
            showError(error.fullText());
            return nullptr;
        }
    }
    DatabaseFile::Opened opened = DatabaseFile::open(folders.databaseDir, busyTimeoutMs);
    switch (opened.status) {
    case DatabaseFile::Opened::Status::Ready:
        return std::make_unique<AppContext>(folders, std::move(opened.db));
    case DatabaseFile::Opened::Status::Missing:
        tellDatabaseUnusable(QStringLiteral("Нет доступа к базе данных. Проверьте правильность пути к базе данных или "
                                            "наличие доступа к серверу (если работаете в сети)."),
                             folders, ini, run);
        return nullptr;
    case DatabaseFile::Opened::Status::Busy:
        ShowMess(3, 1, 0,
                 withDetail(QStringLiteral("База данных занята другим рабочим местом. Повторите запуск программы "
                                           "позже."),
                            opened.detail),
                 QStringLiteral("Ошибка"));
        return nullptr;
    case DatabaseFile::Opened::Status::Unusable:
        tellDatabaseUnusable(withDetail(QStringLiteral("Работа с базой данных невозможна. ") + opened.problem
                                            + QStringLiteral("\nПапка базы данных: ") + folders.databaseDir,
                                        opened.detail),
                             folders, ini, run);
        return nullptr;
    }
    return nullptr;
}

} // namespace Startup
