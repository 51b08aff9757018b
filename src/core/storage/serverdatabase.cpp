#include "serverdatabase.h"

#include "schema.h"
#include "storeerror.h"

#include <QSet>
#include <QSqlQuery>

namespace ServerDatabase {

namespace {

using Opened = DatabaseFile::Opened;

Opened failed(Opened::Status status, const QString &problem, const QString &detail = QString())
{
    Opened result;
    result.status = status;
    result.problem = problem;
    result.detail = detail;
    return result;
}

// libpq says so in English or, under a Russian locale, in Russian.
bool wantsPassword(const StoreError &error)
{
    return error.kind() == StoreError::Kind::Unreachable
           && (error.detail().contains(QStringLiteral("password"), Qt::CaseInsensitive)
               || error.detail().contains(QStringLiteral("парол"), Qt::CaseInsensitive));
}

QSet<QString> tableNames(Database &db)
{
    QSet<QString> names;
    QSqlQuery query = db.exec(db.dialect().tableNamesQuery());
    while (query.next())
        names.insert(query.value(0).toString().toLower());
    return names;
}

} // namespace

std::unique_ptr<Database> connect(ServerLocation &location, const PasswordPrompt &prompt)
{
    try {
        return Database::openServer(location);
    } catch (const StoreError &error) {
        if (!location.password.isEmpty() || !prompt || !wantsPassword(error))
            throw;
    }
    ServerLocation withPassword = location;
    withPassword.password = prompt(location);
    if (withPassword.password.isEmpty())
        throw StoreError(QStringLiteral("Сервер базы данных %1 требует пароль, а он не введён.").arg(location.describe()),
                         QString(), StoreError::Kind::Unreachable);
    std::unique_ptr<Database> db = Database::openServer(withPassword);
    location.password = withPassword.password;
    return db;
}

Contents contents(Database &db)
{
    const QSet<QString> present = tableNames(db);
    if (present.isEmpty())
        return Contents::Empty;
    if (present.contains(QStringLiteral("meta")))
        return Contents::Ours;
    for (const QString &table : Schema::mainTables()) {
        if (present.contains(table.toLower()))
            return Contents::Ours;
    }
    return Contents::Foreign;
}

Opened open(ServerLocation &location, const PasswordPrompt &prompt)
{
    try {
        std::unique_ptr<Database> db = connect(location, prompt);
        switch (contents(*db)) {
        case Contents::Empty:
            // Its owner made it for the program: the first start lays it out. When another
            // workstation did so at the same moment, its tables serve.
            try {
                Schema::create(*db);
            } catch (const StoreError &) {
                if (contents(*db) != Contents::Ours)
                    throw;
            }
            break;
        case Contents::Foreign:
            return failed(Opened::Status::Unusable,
                          QStringLiteral("В базе данных %1 есть таблицы других программ и нет таблиц этой программы. "
                                         "Укажите пустую базу данных или базу данных программы.")
                              .arg(location.describe()));
        case Contents::Ours:
            break;
        }
        const QString problem = Schema::problem(*db);
        if (!problem.isEmpty())
            return failed(Opened::Status::Unusable, problem);
        Schema::migrate(*db);
        Opened result;
        result.status = Opened::Status::Ready;
        result.db = std::move(db);
        return result;
    } catch (const StoreError &error) {
        switch (error.kind()) {
        case StoreError::Kind::Unreachable: return failed(Opened::Status::Missing, error.message(), error.detail());
        case StoreError::Kind::Busy: return failed(Opened::Status::Busy, error.message(), error.detail());
        default: return failed(Opened::Status::Unusable, error.message(), error.detail());
        }
    }
}

} // namespace ServerDatabase
