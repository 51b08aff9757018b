#include "datagenerator.h"

#include "storage/database.h"
#include "storage/databasefile.h"
#include "storage/storeerror.h"
#include "storage/values.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>

#include <cstdio>
#include <stdexcept>

namespace {

// The row of meta that names the generator version a database was built by.
const auto StampKey = u"bench_data";

bool isFinished(const QString &path, const QString &stamp, const DataGenerator::Check &check)
{
    if (!QFile::exists(path))
        return false;
    try {
        auto db = Database::openSqlite(path, Database::Access::ReadOnly);
        const QString found = SqlValue::toText(
            db->scalar(QStringLiteral("select Value from meta where Name = ?"), {QString::fromUtf16(StampKey)}));
        return found == stamp && (!check || check(*db));
    } catch (const StoreError &) {
        return false;
    }
}

void build(const QString &databaseDir, const QString &stamp, const DataGenerator::Fill &fill)
{
    QElapsedTimer timer;
    timer.start();
    const QString path = DatabaseFile::pathIn(databaseDir);
    std::fprintf(stderr, "bench data: building %s ...\n", qUtf8Printable(path));
    DatabaseFile::createEmpty(databaseDir);
    auto db = Database::openSqlite(path);
    // Only this connection writes, and a database left half-built is thrown away: nothing of it
    // needs to survive a crash. The settings end with the connection.
    db->exec(QStringLiteral("PRAGMA synchronous = OFF"));
    db->exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
    fill(*db);
    db->exec(QStringLiteral("insert into meta (Name, Value) values (?, ?)"), {QString::fromUtf16(StampKey), stamp});
    std::fprintf(stderr, "bench data: built in %.1f s\n", static_cast<double>(timer.elapsed()) / 1000.0);
}

} // namespace

namespace DataGenerator {

Inserter::Inserter(Database &db, const QString &sql) : m_db(db), m_query(db.connection())
{
    if (!m_query.prepare(sql))
        throw StoreError(m_query.lastError().text());
}

void Inserter::run(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, m_db.boundForm(values.at(i)));
    if (!m_query.exec())
        throw StoreError(m_query.lastError().text());
}

QString databasePath(const QString &programDir)
{
    return DatabaseFile::pathIn(QDir(programDir).filePath(QStringLiteral("Base")));
}

QString ensureDatabase(const QString &programDir, const QString &stamp, const Fill &fill, const Check &check)
{
    const QString path = databasePath(programDir);
    if (isFinished(path, stamp, check))
        return programDir;

    // Built aside and moved into place at the end, so an interrupted run leaves no half-filled
    // database to be taken for a finished one.
    const QString partialDir = QDir(programDir).filePath(QStringLiteral("Base.partial"));
    QDir(partialDir).removeRecursively();
    try {
        build(partialDir, stamp, fill);
    } catch (const StoreError &error) {
        throw std::runtime_error("bench data: " + error.message().toStdString());
    }
    if (!QDir().mkpath(QDir(programDir).filePath(QStringLiteral("Base"))))
        throw std::runtime_error("bench data: cannot create the database folder");
    QFile::remove(path);
    if (!QFile::rename(DatabaseFile::pathIn(partialDir), path))
        throw std::runtime_error("bench data: cannot move the database into place");
    QDir(partialDir).removeRecursively();
    return programDir;
}

} // namespace DataGenerator
