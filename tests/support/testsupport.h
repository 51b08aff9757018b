#pragma once

#include "common/messages.h"
#include "storage/database.h"

#include <QList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class AppContext;

// The PostgreSQL server of a test run. scripts/test starts a throwaway one and names it in
// KORVENA_TEST_PG as "host:port" (user postgres, no password). A test program run with
// KORVENA_TEST_ENGINE=postgresql keeps every TestDatabase in a schema of its own on that server.
namespace TestServer {
// True when this run keeps its databases on the server.
bool selected();
// The server's main database, as user postgres; a run without a server ends the program as
// skipped (exit code 77).
ServerLocation mainDatabase();
// The server's main database with a new, empty schema of its own, dropped at the end of the run.
ServerLocation newSchema();
// The one user the test server asks for a password (scripts/testserver).
inline const QString PasswordUser = QStringLiteral("korvena_password");
// The server's main database as that user, made on the first call, with a new password that
// `password` receives. The password file of whoever runs the tests is kept out of it.
ServerLocation passwordUser(QString &password);
} // namespace TestServer

// Skips the rest of a test when the database is on a server: for what only a database file has.
#define SKIP_ON_SERVER(why)                  \
    do {                                     \
        if (TestServer::selected())          \
            QSKIP(why);                      \
    } while (false)

// A real, empty database in a temporary program folder, as a fresh installation has it; in a
// schema of its own on the test server when the run asks for one.
class TestDatabase
{
public:
    enum class Store { Selected, File };
    explicit TestDatabase(Store store = Store::Selected);
    bool onServer() const { return m_server.has_value(); }
    // A new connection to this database, as another workstation opens it.
    std::unique_ptr<Database> connect() const;
    // Where this database is, in a form a child process takes on its command line ...
    QString address() const;
    // ... and opens with this.
    static std::unique_ptr<Database> connectTo(const QString &address);

    Database &db() { return *m_db; }
    QString programDir() const { return m_dir.path(); }
    QString databaseDir() const;

    // A header row with the given date, number and fields; returns its key.
    int addEstimate(const QDate &date, int number, const QString &customer = QString(),
                    const QString &contractor = QString());
    // The root line of an estimate with its Price and Koef: a total before discount of their
    // product.
    void setRootTotal(int estimateId, const QString &price, const QString &koef = QStringLiteral("1"));
    void addPayment(int estimateId, const QDate &date, const QString &amount);
    void addExpense(int estimateId, const QDate &date, const QString &amount);
    int count(const QString &table);
    // The first column of a query's rows, joined by commas.
    QString column(const QString &sql);
    // Makes the store itself refuse `event` ("insert", "update" or "update of <field>") on the
    // table, for rows where `condition` holds (a condition on `new`; empty: every row): a command
    // that fails halfway.
    void refuse(const QString &table, const QString &event, const QString &condition = QString());
    // Takes every such refusal away again.
    void allowAgain();
    // The program's view of this installation, on a connection of its own, as at start.
    std::unique_ptr<AppContext> context() const;

private:
    QTemporaryDir m_dir;
    std::optional<ServerLocation> m_server;
    QList<std::pair<QString, QString>> m_refusals;  // trigger, table
    std::unique_ptr<Database> m_db;
};

#include <QWidget>

// A child widget by its object name; a missing one ends the test program at once.
template<typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Types text into a widget one character at a time (Cyrillic included).
void typeText(QWidget *widget, const QString &text);

// Ends a dialog as a user would, by `how`: "enter" (Enter in the field), "esc" (Esc in the field),
// "button" (its cancel button actCancel) or "close" (the close box).
void leaveDialog(QWidget *dialog, QWidget *field, const QString &how);

// Runs the action on the top-level widget with the given object name as soon as it is shown and
// active: for driving modal dialogs opened by the code under test. A modal dialog the action
// leaves open is cancelled afterwards. When the widget has not appeared after 5 seconds the test
// program ends with a failure.
void whenShown(const QString &objectName, std::function<void(QWidget *)> action);

// Records every message and answers as the test says (by default 1).
class ScriptedMessages : public MessageSink
{
public:
    ScriptedMessages();
    ~ScriptedMessages() override;

    int show(const Message &message) override;

    QList<Message> shown;
    QList<int> answers;            // taken from the front; 1 when none is left
    std::function<void()> onShow;  // runs while the "dialog" is up

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
};

// The text of the pages the report host shows when it opens next, then the host is closed: what
// a print command put on paper.
void readReportWhenShown(QString &text);
