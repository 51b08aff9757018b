#pragma once

#include <QString>

#include <stdexcept>

// A statement the store rejected, or a store that cannot be reached. Carries the store's own
// message, which the window running the command shows to the user.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    const QString &message() const { return m_message; }

private:
    QString m_message;
};
