#include "databasefile.h"

#include "database.h"
#include "schema.h"
#include "storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

namespace DatabaseFile {

namespace {

Opened failed(const StoreError &error)
{
    const auto status =
        error.kind() == StoreError::Kind::Busy ? Opened::Status::Busy : Opened::Status::Unusable;
    return Opened::failure(status, error.message(), error.detail());
}

// A row written and rolled back: it needs the rights to write the file and to make the rollback
// journal beside it. It must really change a page: SQLite skips writing a row rewritten with the
// same bytes, and such a probe passed a folder where no journal can be made.
void probeWriting(Database &db)
{
    Transaction transaction(db);
    db.exec(QStringLiteral("insert into meta (Name, Value) values (?, ?)"),
            {QStringLiteral("write probe"), QStringLiteral("rolled back")});
}

} // namespace

Opened::Opened() = default;
Opened::Opened(Opened &&) noexcept = default;
Opened::~Opened() = default;

Opened Opened::ready(std::unique_ptr<Database> db)
{
    Opened result;
    result.status = Status::Ready;
    result.db = std::move(db);
    return result;
}

Opened Opened::failure(Status status, const QString &problem, const QString &detail)
{
    Opened result;
    result.status = status;
    result.problem = problem;
    result.detail = detail;
    return result;
}

QString fileName()
{
    return QStringLiteral("korvena.db");
}

QString pathIn(const QString &databaseDir)
{
    return QDir(databaseDir).filePath(fileName());
}

Opened open(const QString &databaseDir, int busyTimeoutMs)
{
    const QString path = pathIn(databaseDir);
    if (databaseDir.isEmpty() || !QFileInfo(path).isFile())
        return Opened::failure(Opened::Status::Missing, QString());
    try {
        std::unique_ptr<Database> db = Database::openSqlite(path, Database::Access::ReadWrite, false, busyTimeoutMs);
        const QString problem = Schema::problem(*db);
        if (!problem.isEmpty())
            return Opened::failure(Opened::Status::Unusable, problem);
        probeWriting(*db);
        Schema::migrate(*db);
        return Opened::ready(std::move(db));
    } catch (const StoreError &error) {
        return failed(error);
    }
}

bool isUsable(const QString &databaseDir, int busyTimeoutMs)
{
    const QString path = pathIn(databaseDir);
    if (!QFileInfo(path).isFile())
        return false;
    try {
        auto db = Database::openSqlite(path, Database::Access::ReadWrite, false, busyTimeoutMs);
        return Schema::problem(*db).isEmpty();
    } catch (const StoreError &error) {
        // A file that is no database is not ours; a database that is busy or out of reach is
        // the right one, and the user is told what keeps it.
        if (error.kind() == StoreError::Kind::Damaged)
            return false;
        throw;
    }
}

void createEmpty(const QString &databaseDir)
{
    if (!QDir().mkpath(databaseDir))
        throw StoreError(QStringLiteral("Не удалось создать папку базы данных: %1").arg(databaseDir));
    // Made whole under a name of its own, then given the database's name only when no other start
    // made the database meanwhile: a file without its tables would stop every later start, and
    // one that failed is removed without touching anybody's database.
    QTemporaryFile building(QDir(databaseDir).filePath(QStringLiteral("korvena-XXXXXX.new")));
    if (!building.open())
        throw StoreError(QStringLiteral("Не удалось создать файл базы данных в папке %1. Проверьте доступ к папке и "
                                        "место на диске.")
                             .arg(databaseDir),
                         building.errorString());
    building.close();
    try {
        auto db = Database::openSqlite(building.fileName(), Database::Access::ReadWrite, true);
        Schema::create(*db);
    } catch (const StoreError &) {
        QFile::remove(building.fileName() + QStringLiteral("-journal"));
        throw;
    }
    // A temporary file is its owner's alone; the database is made as any new file of the user is,
    // so that a folder shared by a group of workstations stays shared. The owner keeps the right
    // to write it. A share that keeps no such rights (FAT, SMB without them) refuses the change,
    // and its file serves as it is: the result is not a reason to stop.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(building.fileName()).constData(), (0666 & ~mask) | 0600);
    const QString path = pathIn(databaseDir);
    if (building.rename(path)) {
        building.setAutoRemove(false);  // it is the database now
        return;
    }
    if (!QFileInfo::exists(path))
        throw StoreError(QStringLiteral("Не удалось создать файл базы данных %1. Проверьте доступ к папке базы данных.")
                             .arg(path),
                         building.errorString());
}

} // namespace DatabaseFile
