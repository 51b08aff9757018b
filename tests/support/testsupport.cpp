/*
 * Supplies databases, message scripting and window driving to the tests. A TestDatabase is either
 * an SQLite file in a temporary folder or a new schema on the PostgreSQL server named by
 * KORVENA_TEST_PG. Every schema made in a run is recorded and dropped by a post routine as the
 * application object goes. TestDatabase adds typical rows, and it can install triggers that make
 * writes fail until allowAgain removes them. ScriptedMessages answers messages from a queue, and
 * whenShown polls for a window that can be worked in before acting on it.
 */
#include "testsupport.h"

#include "money/money.h"
#include "reports/reportdocument.h"
#include "reports/tfreporter.h"
#include "settings/appcontext.h"
#include "storage/databasefile.h"
#include "storage/schema.h"
#include "storage/storeerror.h"
#include "storage/keys.h"
#include "storage/values.h"

#include <QDate>
#include <QTextDocument>
#include <QDir>
#include <QPixmap>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <QCoreApplication>
#include <QUuid>
#include <QWidget>

namespace TestServer {

bool selected()
{
    // The server is used only when KORVENA_TEST_ENGINE is exactly "postgresql".
    return qEnvironmentVariable("KORVENA_TEST_ENGINE") == u"postgresql";
}

namespace {

// The schemas this run created, dropped on a connection of their own as the application object
// goes: later the database drivers are gone.
struct CreatedSchemas
{
    ServerLocation server;
    QStringList names;
};

CreatedSchemas &createdSchemas()
{
    static CreatedSchemas schemas;
    return schemas;
}

// Opens a connection of its own at shutdown and drops each recorded schema with everything in it.
// A storage error produces a warning instead of propagating while the program ends.
void dropCreatedSchemas()
{
    const CreatedSchemas &created = createdSchemas();
    try {
        const std::unique_ptr<Database> db = Database::openServer(created.server);
        db->exec(QStringLiteral("set client_min_messages to warning"));  // no notice for each table
        for (const QString &name : created.names)
            db->exec(QStringLiteral("drop schema if exists %1 cascade").arg(name));
    } catch (const StoreError &error) {
        qWarning("the test schemas stay on the server: %s", qPrintable(error.fullText()));
    }
}

} // namespace

// Splits KORVENA_TEST_PG at its last colon, so "localhost:5432" gives host "localhost" and port
// 5432. If the variable is missing or has no colon, the process exits with 77, which marks the
// test as skipped. The database and user are always "postgres".
ServerLocation mainDatabase()
{
    const QString named = qEnvironmentVariable("KORVENA_TEST_PG");
    const qsizetype colon = named.lastIndexOf(u':');
    if (named.isEmpty() || colon < 0) {
        std::fprintf(stderr, "SKIP: KORVENA_TEST_PG names no PostgreSQL server (scripts/test starts one)\n");
        std::exit(77);
    }
    ServerLocation location;
    location.host = named.left(colon);
    location.port = named.mid(colon + 1).toInt();
    location.database = QStringLiteral("postgres");
    location.user = QStringLiteral("postgres");
    return location;
}

// Names each schema t<pid>_<n>, so parallel test processes and repeated calls in one process do
// not clash; the second schema of process 4321 is t4321_2. The drop routine is registered with the
// first schema only.
ServerLocation newSchema()
{
    static int created = 0;
    ServerLocation location = mainDatabase();
    createdSchemas().server = location;
    location.schema = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++created);
    const std::unique_ptr<Database> db = Database::openServer(createdSchemas().server);
    db->exec(QStringLiteral("create schema %1").arg(location.schema));
    if (createdSchemas().names.isEmpty())
        qAddPostRoutine(dropCreatedSchemas);
    createdSchemas().names.append(location.schema);
    return location;
}

ServerLocation passwordUser(QString &password)
{
    // The password file is pointed at a path that does not exist, so libpq cannot take a password
    // from a file; the password has to come from the connection.
    qputenv("PGPASSFILE", "/nonexistent/korvena-pgpass");
    ServerLocation location = mainDatabase();
    const std::unique_ptr<Database> admin = Database::openServer(location);
    // A duplicate_object error is swallowed, so repeated calls reuse the existing role.
    admin->exec(QStringLiteral("do $$ begin create role %1 login; exception when duplicate_object then null; end $$")
                    .arg(PasswordUser));
    // Each call sets a fresh random password, which replaces the one from any earlier call.
    password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A role's password is no parameter of the statement: the server quotes it itself.
    admin->exec(admin->scalar(QStringLiteral("select format('alter role %1 password %L', ?::text)").arg(PasswordUser),
                              {password})
                    .toString());
    location.user = PasswordUser;
    return location;
}

} // namespace TestServer

TestDatabase::TestDatabase(Store store)
{
    // Only Store::Selected, and only with the server chosen, leads to a new schema with the full
    // schema created in it. Every other case gets an empty SQLite database file in databaseDir.
    if (store == Store::Selected && TestServer::selected()) {
        m_server = TestServer::newSchema();
        m_db = Database::openServer(*m_server);
        Schema::create(*m_db);
        return;
    }
    DatabaseFile::createEmpty(databaseDir());
    m_db = Database::openSqlite(DatabaseFile::pathIn(databaseDir()));
}

// Joins the first column of every result row with commas, for example "1,2,3"; no rows give an
// empty string.
QString TestDatabase::column(const QString &sql)
{
    QStringList values;
    QSqlQuery query = m_db->exec(sql);
    while (query.next())
        values.append(query.value(0).toString());
    return values.join(u',');
}

// Trigger names refuse1, refuse2 and so on are unique within the process and recorded for
// allowAgain. On SQLite the condition becomes a WHEN clause and the trigger raises an abort. On
// the server, a plpgsql function of the same name raises an exception when the condition holds.
// The condition text is inserted as it is, so it must suit the engine in use.
void TestDatabase::refuse(const QString &table, const QString &event, const QString &condition)
{
    static int made = 0;
    const QString name = QStringLiteral("refuse%1").arg(++made);
    m_refusals.append({name, table});
    if (!onServer()) {
        const QString when = condition.isEmpty() ? QString() : QStringLiteral(" when ") + condition;
        m_db->exec(QStringLiteral("create trigger %1 before %2 on %3%4 begin select raise(abort, 'отказ хранилища'); end")
                       .arg(name, event, table, when));
        return;
    }
    m_db->exec(QStringLiteral("create function %1() returns trigger language plpgsql as $$ begin "
                              "if %2 then raise exception 'отказ хранилища'; end if; return new; end $$")
                   .arg(name, condition.isEmpty() ? QStringLiteral("true") : condition));
    m_db->exec(QStringLiteral("create trigger %1 before %2 on %3 for each row execute function %1()").arg(name, event, table));
}

// A schema on the run's server is named "postgresql:<schema>".
static const QString ServerPrefix = QStringLiteral("postgresql:");

// A server schema is given as "postgresql:<schema>" and a file as its path; connectTo reads both
// forms back.
QString TestDatabase::address() const
{
    return m_server ? ServerPrefix + m_server->schema : DatabaseFile::pathIn(databaseDir());
}

std::unique_ptr<Database> TestDatabase::connectTo(const QString &address)
{
    if (!address.startsWith(ServerPrefix))
        return Database::openSqlite(address);
    ServerLocation location = TestServer::mainDatabase();
    location.schema = address.mid(ServerPrefix.size());
    return Database::openServer(location);
}

// Drops every trigger made by refuse. The server needs the table named in the statement, and
// SQLite does not.
void TestDatabase::allowAgain()
{
    for (const auto &[trigger, table] : std::as_const(m_refusals))
        m_db->exec(onServer() ? QStringLiteral("drop trigger %1 on %2").arg(trigger, table)
                              : QStringLiteral("drop trigger %1").arg(trigger));
    m_refusals.clear();
}

std::unique_ptr<Database> TestDatabase::connect() const
{
    return m_server ? Database::openServer(*m_server) : Database::openSqlite(DatabaseFile::pathIn(databaseDir()));
}

QString TestDatabase::databaseDir() const
{
    // The trailing slash is part of the folder name that DatabaseFile receives.
    return QDir(m_dir.path()).filePath(QStringLiteral("Base")) + u'/';
}

int TestDatabase::addEstimate(const QDate &date, int number, const QString &customer, const QString &contractor)
{
    // The id comes from Keys, the currency is always 1, and both texts go through SqlValue::text
    // with a width of 255.
    const int id = Keys::nextEstimateId(*m_db);
    m_db->exec(QStringLiteral("insert into BSmeta (Id, Nn, DateD, Customer, Contractor, Valuta) values (?, ?, ?, ?, ?, 1)"),
               {id, number, SqlValue::date(date), SqlValue::text(customer, 255), SqlValue::text(contractor, 255)});
    return id;
}

void TestDatabase::setRootTotal(int estimateId, const QString &price, const QString &koef)
{
    // Any existing root line (Id 1) is deleted first, so calling this again replaces the total
    // instead of adding a second root.
    m_db->exec(QStringLiteral("delete from BContent where IdSmeta = ? and Id = 1"), {estimateId});
    m_db->exec(QStringLiteral("insert into BContent (IdSmeta, Id, ParentD, Name, Price, Tip, Koef, KoefOut, IdOrder) "
                              "values (?, 1, 0, ?, ?, 1, ?, 1, 1)"),
               {estimateId, QStringLiteral("Смета"), SqlValue::money(Money::parse(price)),
                SqlValue::money(Money::parse(koef))});
}

void TestDatabase::addPayment(int estimateId, const QDate &date, const QString &amount)
{
    // Un is the next number for this estimate's payments according to Keys.
    m_db->exec(QStringLiteral("insert into Oplata (Un, DateD, KodDoc, Summa) values (?, ?, ?, ?)"),
               {Keys::nextPaymentUn(*m_db, estimateId), SqlValue::date(date), estimateId,
                SqlValue::money(Money::parse(amount))});
}

void TestDatabase::addExpense(int estimateId, const QDate &date, const QString &amount)
{
    m_db->exec(QStringLiteral("insert into Rashod (Un, DateD, KodDoc, Summa) values (?, ?, ?, ?)"),
               {Keys::nextExpenseUn(*m_db, estimateId), SqlValue::date(date), estimateId,
                SqlValue::money(Money::parse(amount))});
}

int TestDatabase::count(const QString &table)
{
    // Table names here come from the tests themselves.
    return m_db->scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

std::unique_ptr<AppContext> TestDatabase::context() const
{
    // The settings file and folders are read from programDir, and the context gets a new
    // connection to this database.
    const IniFile ini(ProgramFolders::iniFileIn(programDir()));
    return std::make_unique<AppContext>(ProgramFolders::resolve(programDir(), ini), connect());
}

ScriptedMessages::ScriptedMessages()
{
    // While this object lives, every message goes to it instead of being shown.
    Messages::setSink(this);
}

ScriptedMessages::~ScriptedMessages()
{
    Messages::setSink(nullptr);
}

// Records the message and runs onShow if one is set. It then returns the next queued answer, or 1
// once the queue is empty.
int ScriptedMessages::show(const Message &message)
{
    shown.append(message);
    if (onShow)
        onShow();
    return answers.isEmpty() ? 1 : answers.takeFirst();
}

void typeText(QWidget *widget, const QString &text)
{
    // Each character is sent as its own key event with no key code, so only the text of the event
    // carries the character.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void leaveDialog(QWidget *dialog, QWidget *field, const QString &how)
{
    // How the dialog is left: "enter" and "esc" are keys sent to the field, "button" clicks the
    // child named actCancel, and "close" closes the window. Any other word stops the program.
    if (how == u"enter")
        QTest::keyClick(field, Qt::Key_Return);
    else if (how == u"esc")
        QTest::keyClick(field, Qt::Key_Escape);
    else if (how == u"button")
        QTest::mouseClick(child<QPushButton>(dialog, "actCancel"), Qt::LeftButton);
    else if (how == u"close")
        dialog->close();
    else
        qFatal("no way to leave a dialog called %s", qPrintable(how));
}

namespace {

// The shown window of that name that the user could work in now (none above it is modal).
QWidget *workableWindow(const QString &objectName)
{
    // While a modal widget is active, only that widget can qualify.
    const QWidget *modal = QApplication::activeModalWidget();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == objectName && w->isVisible() && (!modal || modal == w))
            return w;
    }
    return nullptr;
}

} // namespace

// Checks every 20 ms for the window. After more than 250 checks, about 5 seconds, the program
// stops. The timer deletes itself once it has acted or given up.
void whenShown(const QString &objectName, std::function<void(QWidget *)> action)
{
    auto *poll = new QTimer;
    // The counter is shared because the timer lambda holds copies of what it captures.
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, waited, objectName, action] {
        if (workableWindow(objectName)) {
            // Acted upon from the next turn of the event loop: a dialog that has just closed
            // above it first returns from its own loop.
            poll->stop();
            QTimer::singleShot(0, [poll, objectName, action] {
                QWidget *w = workableWindow(objectName);
                if (!w) {
                    // The window went away before the deferred turn ran, so polling resumes.
                    poll->start();
                    return;
                }
                poll->deleteLater();
                if (!QTest::qWaitForWindowActive(w))
                    qWarning("whenShown: %s did not become active", qPrintable(objectName));
                action(w);
                // A modal dialog the action left open (a check in it failed) is cancelled, so
                // the test fails instead of hanging.
                if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isModal() && dialog->isVisible())
                    dialog->reject();
            });
            return;
        }
        if (++*waited > 250) {
            poll->stop();
            poll->deleteLater();
            // A dialog the test drives that never came is a failed test, not a warning.
            qFatal("whenShown: %s never appeared", qPrintable(objectName));
        }
    });
    poll->start(20);
}

// The action writes into `text` by reference, so `text` must outlive the preview.
void readReportWhenShown(QString &text)
{
    whenShown(QStringLiteral("TfReporter"), [&text](QWidget *host) {
        const ReportDocument *pages = static_cast<TfReporter *>(host)->document();
        text = pages ? pages->document().toPlainText() : QString();
        // KORVENA_SHOTS_DIR keeps a picture of each preview at a common screen size, to look at.
        if (const QString shots = qEnvironmentVariable("KORVENA_SHOTS_DIR"); !shots.isEmpty()) {
            static int taken = 0;
            host->showNormal();
            host->resize(1366, 768);
            QTest::qWait(50);
            host->grab().save(QDir(shots).filePath(QStringLiteral("%1-%2.png")
                                                       .arg(QCoreApplication::applicationName())
                                                       .arg(++taken, 2, 10, QLatin1Char('0'))));
        }
        // Escape closes the preview, which lets the code that opened it continue.
        QTest::keyClick(host, Qt::Key_Escape);
    });
}
