#pragma once

#include "common/messages.h"
#include "storage/database.h"

#include <QList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class AppContext;

// A real, empty database in a temporary program folder, as a fresh installation has it.
class TestDatabase
{
public:
    TestDatabase();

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
    // The program's view of this installation, on a connection of its own, as at start.
    std::unique_ptr<AppContext> context() const;

private:
    QTemporaryDir m_dir;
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
