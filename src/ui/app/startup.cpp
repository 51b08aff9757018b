/*
 * Turns the program folder into an open database and an AppContext, or tells the user why that
 * fails. openWorkplace reads korvena.ini and resolves the folders and settings, then takes one of
 * two paths: openOnServer for a chosen PostgreSQL server, or the SQLite file in the database
 * folder, which is created first when it is missing at the default place. Both paths end in
 * contextOf, which turns the opening's status into a context or a message. Without a QApplication,
 * as in printing for scripts, messages are still shown, but no settings dialog or password prompt
 * is opened.
 */
#include "startup.h"

#include "archive/scratchfolder.h"
#include "common/messages.h"
#include "settings/appcontext.h"
#include "storage/database.h"
#include "storage/databasefile.h"
#include "storage/serverdatabase.h"
#include "storage/storeerror.h"
#include "serverpassword.h"
#include "tfnet.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

namespace {

// Printing for scripts runs without windows (a QGuiApplication): there nothing is asked, what is
// wrong is only said.
bool windowsShown()
{
    // qobject_cast gives null both for a plain QGuiApplication and when no application exists.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// The database cannot be used: the user is told why, may point the program at another folder, and
// the program ends.
void tellDatabaseUnusable(const QString &text, const ProgramFolders &folders, IniFile &ini, const RunSettings &run)
{
    // The message is shown in either mode; without windows that is all that happens.
    ShowMess(1, 1, 0, text, QStringLiteral("Ошибка"));
    if (!windowsShown())
        return;
    // The dialog starts from the folder, the refresh settings and the server read at start-up.
    // Whatever it saves takes effect only at the next start.
    ShowNetSettings(nullptr, ini,
                    NetSettings{folders.databaseDir, run.refreshOn, run.periodRefresh, ServerSettings::read(ini)});
    ShowMess(1, 1, 0, QStringLiteral("Сейчас программа будет закрыта."), QStringLiteral("Сообщение"));
}

QString withDetail(const QString &text, const QString &detail)
{
    // An empty detail adds no empty line.
    return detail.isEmpty() ? text : text + u'\n' + detail;
}

const QString NoAccess = QStringLiteral("Нет доступа к базе данных. Проверьте правильность пути к базе данных или "
                                      "наличие доступа к серверу (если работаете в сети).");

bool driverAvailable(const QString &driverName)
{
    if (QSqlDatabase::isDriverAvailable(driverName))
        return true;
    ShowMess(3, 0, 0,
             QStringLiteral("Запуск программы невозможен, нет доступа к драйверу базы данных %1. "
                            "Для получения справки обратитесь к разработчику.").arg(driverName),
             QStringLiteral("Ошибка драйвера базы данных"));
    return false;
}

// What the database's opening found, told to the user; the context of the run when it is ready.
// where: the folder or the server, for the message.
std::unique_ptr<AppContext> contextOf(DatabaseFile::Opened opened, const QString &where, const ProgramFolders &folders,
                                      IniFile &ini, const RunSettings &run)
{
    switch (opened.status) {
    case DatabaseFile::Opened::Status::Ready:
        // The opened database is moved into the context, which holds it from then on.
        return std::make_unique<AppContext>(folders, std::move(opened.db));
    case DatabaseFile::Opened::Status::Missing:
        tellDatabaseUnusable(withDetail(NoAccess, opened.detail), folders, ini, run);
        return nullptr;
    // Busy is the one failure that does not go through tellDatabaseUnusable, so no network
    // settings dialog follows it.
    case DatabaseFile::Opened::Status::Busy:
        ShowMess(3, 1, 0,
                 withDetail(QStringLiteral("База данных занята другим рабочим местом. Повторите запуск программы "
                                           "позже."),
                            opened.detail),
                 QStringLiteral("Ошибка"));
        return nullptr;
    case DatabaseFile::Opened::Status::Unusable:
        tellDatabaseUnusable(withDetail(QStringLiteral("Работа с базой данных невозможна. ") + opened.problem + u'\n'
                                            + where,
                                        opened.detail),
                             folders, ini, run);
        return nullptr;
    }
    // Reached only with a status outside the four cases handled above.
    return nullptr;
}

std::unique_ptr<AppContext> openOnServer(const ServerSettings &server, const ProgramFolders &folders, IniFile &ini,
                                         const RunSettings &run)
{
    if (!driverAvailable(Dialect::postgresql().driverName()))
        return nullptr;
    ServerLocation location = server.location();
    // Without windows the prompt is null, so no dialog can open while connecting.
    const ServerDatabase::PasswordPrompt prompt = windowsShown() ? ServerPassword::prompt(nullptr) : nullptr;
    DatabaseFile::Opened opened = ServerDatabase::open(location, prompt);
    // The password is kept only after a successful connection, keyed by the location, so a
    // password that was refused is asked again.
    if (opened.status == DatabaseFile::Opened::Status::Ready)
        ServerPassword::remember(location);
    return contextOf(std::move(opened), QStringLiteral("База данных на сервере: ") + location.describe(), folders, ini,
                     run);
}

} // namespace

namespace Startup {

QString programDir(const QStringList &arguments)
{
    // Only the first --dir counts. A relative folder is made absolute against the current
    // directory: "--dir work" run in /home/u gives /home/u/work.
    const qsizetype at = arguments.indexOf(QStringLiteral("--dir"));
    if (at >= 0 && at + 1 < arguments.size())
        return QDir(arguments.at(at + 1)).absolutePath();
    return QDir::currentPath();
}

QString argumentsProblem(const QStringList &arguments)
{
    static const QStringList withValue = {QStringLiteral("--dir"), QStringLiteral("--report"),
                                          QStringLiteral("--estimate"), QStringLiteral("--pdf")};
    static const QStringList alone = {QStringLiteral("--help"), QStringLiteral("-h")};
    // Index 0 is the program's name and is skipped. Each option in withValue uses up the next
    // argument, which must be non-empty and must not start with "--": "--pdf --estimate 3" is
    // refused at --pdf. A single-dash word such as "-h" after --dir is taken as the folder name.
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        const QString &argument = arguments.at(at);
        if (alone.contains(argument))
            continue;
        if (!withValue.contains(argument))
            return QStringLiteral("Неизвестный параметр «%1». Список параметров: korvena --help").arg(argument);
        if (at + 1 == arguments.size() || arguments.at(at + 1).isEmpty()
            || arguments.at(at + 1).startsWith(QStringLiteral("--")))
            return QStringLiteral("После параметра %1 не указано значение. Список параметров: korvena --help").arg(argument);
        ++at;
    }
    return QString();
}

std::unique_ptr<AppContext> openWorkplace(const QString &programDir, const QString &driverName, int busyTimeoutMs)
{
    // The ini file is read before anything else, because both the folders and the database
    // location come from it.
    IniFile ini(ProgramFolders::iniFileIn(programDir));
    const ProgramFolders folders = ProgramFolders::resolve(programDir, ini);
    const RunSettings run = RunSettings::read(ini);
    const ServerSettings server = ServerSettings::read(ini);
    // A settings file that could not be read may name a database the program did not see: it
    // would open the one at the default place instead, with none of the user's estimates, and
    // overwrite the file with the first setting stored. The user is told instead.
    if (!ini.readProblem().isEmpty()) {
        showError(ini.readProblem()
                  + QStringLiteral("\nИсправьте файл настроек или удалите его (программа создаст новый) и запустите "
                                   "программу снова."));
        return nullptr;
    }

    // The SQLite driver is checked only when no server is chosen; the server path checks the
    // PostgreSQL driver itself.
    if (!server.chosen() && !driverAvailable(driverName))
        return nullptr;
    // Working folders are created, and leftover scratch folders under tempDir removed, before
    // either kind of database is opened.
    folders.createWorkingFolders();
    removeAbandonedScratchFolders(folders.tempDir);
    if (server.chosen())
        return openOnServer(server, folders, ini, run);

    // A database folder named in korvena.ini never gets a new empty database. If the file is
    // missing there, the opening below reports what it finds instead.
    if (!folders.databaseDirConfigured && !QFileInfo::exists(DatabaseFile::pathIn(folders.databaseDir))) {
        try {
            DatabaseFile::createEmpty(folders.databaseDir);
        } catch (const StoreError &error) {
            showError(error.fullText());
            return nullptr;
        }
    }
    return contextOf(DatabaseFile::open(folders.databaseDir, busyTimeoutMs),
                     QStringLiteral("Папка базы данных: ") + folders.databaseDir, folders, ini, run);
}

} // namespace Startup
