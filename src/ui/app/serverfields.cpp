/*
 * Builds the form for a PostgreSQL server from the given settings, with host, port, database and
 * user in labelled rows and a note about the password, and reads the fields back as
 * ServerSettings. value reflects the fields at the moment it is called.
 */
#include "serverfields.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

ServerFields::ServerFields(const ServerSettings &current, QWidget *parent) : QWidget(parent)
{
    m_host = new QLineEdit(current.host, this);
    m_host->setObjectName(QStringLiteral("edServer"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("edPort"));
    // The port is limited to 1 through 65535; a stored value outside that range is clamped by the
    // spin box when it is set on the next line.
    m_port->setRange(1, 65535);
    m_port->setValue(current.port);
    m_database = new QLineEdit(current.database, this);
    m_database->setObjectName(QStringLiteral("edDatabase"));
    m_user = new QLineEdit(current.user, this);
    m_user->setObjectName(QStringLiteral("edUser"));
    auto *note = new QLabel(QStringLiteral("Пароль не сохраняется: он берётся из файла паролей PostgreSQL "
                                           "(.pgpass) или спрашивается один раз при запуске программы."),
                            this);
    note->setObjectName(QStringLiteral("lblPasswordNote"));
    note->setWordWrap(true);

    auto *layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addRow(QStringLiteral("Сервер"), m_host);
    layout->addRow(QStringLiteral("Порт"), m_port);
    layout->addRow(QStringLiteral("База данных"), m_database);
    layout->addRow(QStringLiteral("Пользователь"), m_user);
    layout->addRow(note);
}

ServerSettings ServerFields::value() const
{
    // Text fields are trimmed, so a host typed as "  db  " comes back as "db", and a host of only
    // spaces comes back empty.
    return {m_host->text().trimmed(), m_port->value(), m_database->text().trimmed(), m_user->text().trimmed()};
}
