#pragma once

#include "settings/serversettings.h"

#include <QWidget>

class QLineEdit;
class QSpinBox;

// The fields of a PostgreSQL server: host, port, database and user. The password has no field:
// it is never stored.
class ServerFields : public QWidget
{
    Q_OBJECT

public:
    explicit ServerFields(const ServerSettings &current, QWidget *parent = nullptr);

    ServerSettings value() const;
    QLineEdit *hostField() const { return m_host; }
    QLineEdit *databaseField() const { return m_database; }

private:
    QLineEdit *m_host;
    QSpinBox *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
};
