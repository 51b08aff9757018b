/*
 * Opens the main database on a server for work. connect first tries without a password and asks
 * the user for one only when the server's answer names a password. contents sorts the schema as
 * empty, ours or foreign. open lays out an empty schema, refuses a foreign one, and checks and
 * migrates ours. Every StoreError along the way is turned into an Opened failure with a status.
 */
#include "serverdatabase.h"

#include "schema.h"
#include "storeerror.h"

#include <QSet>

namespace ServerDatabase {

namespace {

using Opened = DatabaseFile::Opened;

// libpq says so in English or, under a Russian locale, in Russian.
bool wantsPassword(const StoreError &error)
{
    // Only Unreachable errors whose driver detail mentions a password count. The stem "парол"
    // matches the Russian word in all its forms.
    return error.kind() == StoreError::Kind::Unreachable
           && (error.detail().contains(QStringLiteral("password"), Qt::CaseInsensitive)
               || error.detail().contains(QStringLiteral("парол"), Qt::CaseInsensitive));
}

} // namespace

std::unique_ptr<Database> connect(ServerLocation &location, const PasswordPrompt &prompt)
{
    try {
        return Database::openServer(location);
    } catch (const StoreError &error) {
        // The prompt is asked at most once, and never when a password was already given, no prompt
        // exists, or the failure had another cause.
        if (!location.password.isEmpty() || !prompt || !wantsPassword(error))
            throw;
    }
    // The password is tried on a copy and written into location only after openServer succeeds, so
    // a wrong password is not kept.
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
    const QSet<QString> present = Schema::presentTables(db);
    if (present.isEmpty())
        return Contents::Empty;
    // meta alone, or any one main table, is enough to count as ours, even if others are missing;
    // Schema::problem then names what is missing.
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
                // A failed create is forgiven only if the schema now holds the program's tables;
                // those tables then face the same problem check.
                if (contents(*db) != Contents::Ours)
                    throw;
            }
            break;
        case Contents::Foreign:
            return Opened::failure(
                Opened::Status::Unusable,
                QStringLiteral("В базе данных %1 есть таблицы других программ и нет таблиц этой программы. "
                               "Укажите пустую базу данных или базу данных программы.")
                    .arg(location.describe()));
        case Contents::Ours:
            break;
        }
        const QString problem = Schema::problem(*db);
        if (!problem.isEmpty())
            return Opened::failure(Opened::Status::Unusable, problem);
        Schema::migrate(*db);
        return Opened::ready(std::move(db));
    } catch (const StoreError &error) {
        // A server that cannot be reached is like a missing folder.
        const Opened::Status status = error.kind() == StoreError::Kind::Unreachable ? Opened::Status::Missing
                                      : error.kind() == StoreError::Kind::Busy      ? Opened::Status::Busy
                                                                                    : Opened::Status::Unusable;
        return Opened::failure(status, error.message(), error.detail());
    }
}

} // namespace ServerDatabase
