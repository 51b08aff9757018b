#pragma once

#include "common/messages.h"
#include "storage/database.h"

#include <QList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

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
    // The root line of an estimate with a total before discount.
    void setRootTotal(int estimateId, const QString &total);
    void addPayment(int estimateId, const QDate &date, const QString &amount);
    void addExpense(int estimateId, const QDate &date, const QString &amount);
    int count(const QString &table);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};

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
