/*
 * Maps what differs between SQLite and PostgreSQL to SQL text, types and error translation. Each
 * Dialect holds only its Kind, and each method branches on it. errorOf turns a QSqlError into a
 * StoreError: the store's own text is kept as the detail, and the native code chooses the user's
 * message and a StoreError::Kind, through sqliteError for SQLite's numeric codes or serverError
 * for PostgreSQL's SQLSTATE strings.
 */
#include "dialect.h"

#include <QSqlError>

namespace {

// SQLite's primary result codes that the user can do something about.
enum SqliteCode { Busy = 5, Locked = 6, ReadOnly = 8, IoError = 10, Corrupt = 11, Full = 13, CantOpen = 14, NotADatabase = 26 };
// The extended code of a write refused because the open file no longer has its name.
constexpr int ReadOnlyDatabaseMoved = ReadOnly | (4 << 8);
// The extended code of a write the disk refused (a full disk or a size limit).
constexpr int IoErrorWrite = IoError | (3 << 8);

StoreError sqliteError(int extendedCode, const QString &detail)
{
    using Kind = StoreError::Kind;
    // This extended code is tested before the switch, which sees only the low byte and would file
    // it with every other read-only refusal: 8 | (4 << 8) is 1032, and 1032 & 0xff is 8.
    if (extendedCode == ReadOnlyDatabaseMoved)
        return StoreError(QStringLiteral("Файл базы данных переименован, перемещен или удален, пока программа работала. "
                                         "Закройте программу, проверьте папку базы данных и запустите программу снова."),
                          detail, Kind::Unreachable);
    // Extended result codes carry the primary code in their low byte.
    switch (extendedCode & 0xff) {
    // Both codes mean another connection holds a lock, so a retry can succeed; DatabaseFile turns
    // Kind::Busy into its Busy status.
    case Busy:
    case Locked:
        return StoreError(QStringLiteral("База данных занята другим рабочим местом. Повторите действие."), detail,
                          Kind::Busy);
    case ReadOnly:
        return StoreError(QStringLiteral("Нет прав на запись в базу данных: файл базы данных или его папка доступны "
                                         "только для чтения. Обратитесь к администратору."),
                          detail, Kind::ReadOnly);
    case Corrupt:
    case NotADatabase:
        return StoreError(QStringLiteral("Файл базы данных поврежден или не является базой данных программы. "
                                         "Восстановите базу данных из резервной копии."),
                          detail, Kind::Damaged);
    case CantOpen:
        return StoreError(QStringLiteral("Нет доступа к файлу базы данных. Проверьте путь к базе данных и доступ к "
                                         "ее папке."),
                          detail, Kind::Unreachable);
    case Full:
        return StoreError(QStringLiteral("Недостаточно места на диске для базы данных. Освободите место и повторите "
                                         "действие."),
                          detail, Kind::WriteRefused);
    // Only the write variant, 10 | (3 << 8) = 778, becomes WriteRefused like a full disk; any
    // other I/O failure gets the same message with Kind::Other.
    case IoError:
        return StoreError(QStringLiteral("Ошибка чтения или записи файла базы данных. Проверьте доступ к папке базы "
                                         "данных и повторите действие."),
                          detail, extendedCode == IoErrorWrite ? Kind::WriteRefused : Kind::Other);
    // Any other code, including the 0 that errorOf passes for a code that is not a number, gets
    // the general message and no kind argument.
    default:
        return StoreError(QStringLiteral("Ошибка базы данных: команда не выполнена, изменения отменены."), detail);
    }
}

// PostgreSQL's SQLSTATE codes, by their class where the class says enough.
StoreError serverError(const QString &state, const QString &detail)
{
    using Kind = StoreError::Kind;
    // 23505 is a unique violation: another workstation inserted the same key first.
    if (state == u"23505")
        return StoreError(QStringLiteral("Запись с этим ключом только что добавлена на другом рабочем месте. "
                                         "Повторите действие."),
                          detail, Kind::KeyTaken);
    // Serialization failure, deadlock and lock not available: as with SQLite's busy codes,
    // repeating the action can succeed.
    if (state == u"40001" || state == u"40P01" || state == u"55P03")
        return StoreError(QStringLiteral("База данных занята другим рабочим местом. Повторите действие."), detail,
                          Kind::Busy);
    // Matched by class: 08 connection exceptions, 57P operator intervention such as a server
    // shutdown, 28 authorization failures; 3D000 names a database the server does not have.
    if (state.startsWith(u"08") || state.startsWith(u"57P") || state.startsWith(u"28") || state == u"3D000")
        return StoreError(QStringLiteral("Нет связи с сервером базы данных. Проверьте сеть и доступ к серверу и "
                                         "повторите действие."),
                          detail, Kind::Unreachable);
    if (state == u"42501" || state == u"25006")
        return StoreError(QStringLiteral("Нет прав на запись в базу данных на сервере. Обратитесь к администратору."),
                          detail, Kind::ReadOnly);
    if (state == u"53100")
        return StoreError(QStringLiteral("На сервере базы данных недостаточно места на диске. Обратитесь к "
                                         "администратору."),
                          detail);
    return StoreError(QStringLiteral("Ошибка базы данных: команда не выполнена, изменения отменены."), detail);
}

} // namespace

const Dialect &Dialect::sqlite()
{
    static const Dialect dialect(Kind::SQLite);
    return dialect;
}

const Dialect &Dialect::postgresql()
{
    static const Dialect dialect(Kind::PostgreSQL);
    return dialect;
}

QString Dialect::driverName() const
{
    return m_kind == Kind::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QStringList Dialect::beginWrite() const
{
    // Callers run the returned statements in order. On the server the lock is keyed on the hash of
    // the current schema, so installations in different schemas of one server do not wait for each
    // other; a transaction-level advisory lock is released by the commit or rollback.
    if (m_kind == Kind::SQLite)
        return {QStringLiteral("BEGIN IMMEDIATE")};
    // A lock held to the end of the transaction; the first number marks it as the program's.
    return {QStringLiteral("BEGIN"), QStringLiteral("SELECT pg_advisory_xact_lock(2009, hashtext(current_schema()))")};
}

// On the server, REPEATABLE READ keeps the snapshot taken at the first statement, and READ ONLY
// refuses any write inside the transaction.
QString Dialect::beginSnapshot() const
{
    // SQLite's read transaction keeps its snapshot from the first read to its end.
    return m_kind == Kind::SQLite ? QStringLiteral("BEGIN")
                                  : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
}

QString Dialect::moneyType() const
{
    return m_kind == Kind::SQLite ? QStringLiteral("INTEGER") : QStringLiteral("NUMERIC(19,4)");
}

QVariant Dialect::boundMoney(Money value) const
{
    // The integer units match the INTEGER column; the server gets the amount as text instead of a
    // floating-point number.
    if (m_kind == Kind::SQLite)
        return QVariant(qlonglong(value.units()));
    return QVariant(value.toString());
}

QString Dialect::tableNamesQuery() const
{
    if (m_kind == Kind::SQLite)
        return QStringLiteral("select name from sqlite_master where type = 'table'");
    return QStringLiteral("select table_name from information_schema.tables where table_schema = current_schema()");
}

QString Dialect::columnNamesQuery() const
{
    if (m_kind == Kind::SQLite)
        return QStringLiteral("select name from pragma_table_info(?)");
    return QStringLiteral("select column_name from information_schema.columns "
                          "where table_schema = current_schema() and table_name = ? order by ordinal_position");
}

StoreError Dialect::errorOf(const QSqlError &error) const
{
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty())
        detail = error.text().trimmed();
    bool isNumber = false;
    // For PostgreSQL the native code is the SQLSTATE text, passed on unparsed; for SQLite a code
    // that does not parse becomes 0.
    const int code = error.nativeErrorCode().toInt(&isNumber);
    if (m_kind == Kind::SQLite)
        return sqliteError(isNumber ? code : 0, detail);
    return serverError(error.nativeErrorCode(), detail);
}
