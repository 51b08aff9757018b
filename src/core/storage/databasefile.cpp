#include "databasefile.h"

#include "database.h"
#include "schema.h"
#include "storeerror.h"

#include <QDir>
#include <QFileInfo>

namespace DatabaseFile {

QString fileName()
{
    return QStringLiteral("korvena.db");
}

QString pathIn(const QString &databaseDir)
{
    return QDir(databaseDir).filePath(fileName());
}

bool isUsable(const QString &databaseDir)
{
    const QString path = pathIn(databaseDir);
    if (!QFileInfo(path).isFile())
        return false;
    try {
        auto db = Database::openSqlite(path, Database::Access::ReadOnly);
        return Schema::hasMainTables(*db);
    } catch (const StoreError &) {
        return false;
    }
}

void createEmpty(const QString &databaseDir)
{
    if (!QDir().mkpath(databaseDir))
        throw StoreError(QStringLiteral("Не удалось создать папку базы данных: %1").arg(databaseDir));
    auto db = Database::openSqlite(pathIn(databaseDir), Database::Access::ReadWrite, true);
    Schema::create(*db);
}

} // namespace DatabaseFile
